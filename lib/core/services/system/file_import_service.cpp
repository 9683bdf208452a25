#include "core/services/system/file_import_service.h"

#include <QFileInfo>
#include <exception>

namespace velmora {

namespace {
std::shared_ptr<NativeFileDialogs>& installed() {
  static std::shared_ptr<NativeFileDialogs> dialogs;
  return dialogs;
}
}  // namespace

void FileImportService::setDialogs(std::shared_ptr<NativeFileDialogs> dialogs) { installed() = std::move(dialogs); }

std::shared_ptr<NativeFileDialogs> FileImportService::dialogs() { return installed(); }

namespace {

// Plain helpers: g++ 12 destroys braced temporaries inside coroutine bodies twice, so the
// coroutines below only call functions and hold named values.
AcceptedTypeGroup makeGroup(const QString& label, const std::optional<QStringList>& extensions) {
  AcceptedTypeGroup group;
  group.label = label;
  group.extensions = extensions;
  return group;
}

PickFilesResult failed(const QString& why) {
  PickFilesResult r;
  r.failure = why;
  return r;
}

PickFilesResult fromOutcome(const FileDialogOutcome& outcome) {
  PickFilesResult r;
  if (outcome.failure) {
    r.failure = outcome.failure;
    return r;
  }
  if (outcome.paths.isEmpty()) return r;  // cancelled: none, never an empty list
  QList<PickedFile> files;
  for (const QString& path : outcome.paths) files.append(PickedFile{path, QFileInfo(path).fileName()});
  r.files = files;
  return r;
}

PickSingleFileResult firstOf(const PickFilesResult& all) {
  PickSingleFileResult r;
  r.failure = all.failure;
  if (all.files && !all.files->isEmpty()) r.file = all.files->first();
  return r;
}

}  // namespace

QCoro::Task<PickFilesResult> FileImportService::pickFiles(std::optional<QStringList> allowedExtensions,
                                                          QString label) {
  const std::shared_ptr<NativeFileDialogs> dialogs = installed();
  if (!dialogs) co_return failed(QStringLiteral("No file dialog available"));
  const AcceptedTypeGroup group = makeGroup(label, allowedExtensions);
  FileDialogOutcome outcome;
  QString error;
  bool threw = false;
  try {
    outcome = co_await dialogs->openFiles(group, true);
  } catch (const std::exception& e) {
    threw = true;
    error = QString::fromUtf8(e.what());
  } catch (...) {
    threw = true;
    error = QStringLiteral("File dialog failed");
  }
  if (threw) co_return failed(error);
  co_return fromOutcome(outcome);
}

QCoro::Task<PickSingleFileResult> FileImportService::pickSingleFile(std::optional<QStringList> allowedExtensions,
                                                                    QString label) {
  const PickFilesResult all = co_await pickFiles(allowedExtensions, label);
  co_return firstOf(all);
}

}  // namespace velmora
