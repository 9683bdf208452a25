/*
 * Lets the user pick existing files and save content through native file dialogs that are
 * installed once and read on every call. setDialogs must run before any pick or save, or those
 * calls fail. Saving reduces the suggested name to a base name, asks the save dialog, and rejects
 * a path outside the folder the dialog reported. It then writes through QSaveFile, so a failed
 * write leaves the destination as it was. Picking turns the dialog outcome, or anything it throws,
 * into files, a cancel or a failure.
 */
#include "core/services/system/file_import_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <exception>

namespace velmora {

namespace {
// Function-local static shared by setDialogs, dialogs() and pickFiles; it stays empty until
// setDialogs is called.
std::shared_ptr<NativeFileDialogs>& installed() {
  static std::shared_ptr<NativeFileDialogs> dialogs;
  return dialogs;
}
}  // namespace

void FileImportService::setDialogs(std::shared_ptr<NativeFileDialogs> dialogs) { installed() = std::move(dialogs); }

std::shared_ptr<NativeFileDialogs> FileImportService::dialogs() { return installed(); }

// Example: "a/b\\..report?.pdf" is cut after the last separator to "..report?.pdf", loses "?" to
// give "..report.pdf", collapses ".." to ".report.pdf", and loses the leading dot to give
// "report.pdf".
QString safeSuggestedFileName(const QString& suggestedName) {
  QString name = suggestedName;
  // Only the last path element counts, whichever separator the server used.
  const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  if (cut >= 0) name = name.mid(cut + 1);
  QString kept;
  kept.reserve(name.size());
  for (const QChar c : name) {
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) continue;
    // Such characters are dropped, not replaced, so "a:b" becomes "ab".
    if (QStringLiteral("<>:\"|?*").contains(c)) continue;
    kept.append(c);
  }
  kept = kept.trimmed();
  while (kept.contains(QStringLiteral(".."))) kept.replace(QStringLiteral(".."), QStringLiteral("."));
  // A name made only of dots (or starting with one) would be hidden or name a folder.
  while (kept.startsWith(QLatin1Char('.'))) kept.remove(0, 1);
  // Trimmed again because removing leading dots can expose spaces, as in ". x".
  return kept.trimmed();
}

// Segments are checked on the path as given, before cleanPath folds them away: "/home/u/../x.txt"
// is refused even though it cleans to "/home/x.txt".
bool savePathLiesInChosenFolder(const QString& path, const std::optional<QString>& folder) {
  const QString given = QDir::fromNativeSeparators(path);
  if (given.isEmpty() || !QDir::isAbsolutePath(given)) return false;
  const QStringList segments = given.split(QLatin1Char('/'));
  for (const QString& segment : segments)
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) return false;
  const QString cleaned = QDir::cleanPath(given);
  // The root itself has no file name and is refused.
  if (QFileInfo(cleaned).fileName().isEmpty()) return false;
  // Without a reported folder, any absolute path that passed the checks above is accepted.
  if (!folder || folder->isEmpty()) return true;
  QString inside = QDir::cleanPath(QDir::fromNativeSeparators(*folder));
  // The trailing slash keeps "/data/docs2/a" from counting as inside "/data/docs"; the prefix test
  // is case-sensitive on every platform.
  if (!inside.endsWith(QLatin1Char('/'))) inside += QLatin1Char('/');
  return cleaned.startsWith(inside, Qt::CaseSensitive);
}

SavePathOutsideFolder::SavePathOutsideFolder(const QString& path)
    : std::runtime_error("the chosen path lies outside the chosen folder: " + path.toStdString()) {}

namespace {

// The path the user chose in the save dialog, checked to lie in the folder chosen there; none when
// the dialog was left.
QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName, QString fallbackName,
                                                QList<AcceptedTypeGroup> groups) {
  QString name = safeSuggestedFileName(suggestedName);
  if (name.isEmpty()) name = fallbackName;
  const auto dialogs = FileImportService::dialogs();
  if (!dialogs) throw std::runtime_error("no file dialogs installed");
  auto asking = dialogs->saveFile(name, groups);
  const FileDialogOutcome outcome = co_await std::move(asking);
  // A dialog failure throws instead of yielding none, so callers can tell it from a cancel.
  if (outcome.failure) throw std::runtime_error(outcome.failure->toStdString());
  if (outcome.paths.isEmpty() || outcome.paths.first().isEmpty()) co_return std::nullopt;
  const QString path = outcome.paths.first();
  if (!savePathLiesInChosenFolder(path, outcome.folder)) throw SavePathOutsideFolder(path);
  co_return path;
}

[[noreturn]] void throwNotWritten(const QString& reason) {
  const std::string message = "Die Datei konnte nicht geschrieben werden: " + reason.toStdString();
  throw std::runtime_error(message);
}

}  // namespace

QCoro::Task<std::optional<QString>> saveWithDialog(QByteArray bytes, QString suggestedName, QString fallbackName,
                                                   QList<AcceptedTypeGroup> groups) {
  auto asking = askSavePath(std::move(suggestedName), std::move(fallbackName), std::move(groups));
  const std::optional<QString> path = co_await std::move(asking);
  if (!path) co_return std::nullopt;
  QSaveFile file(*path);
  // Short-circuiting skips the write when open fails and the commit when the write is short; the
  // reason is taken before cancelWriting discards the temporary file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    throwNotWritten(reason);
  }
  co_return path;
}

QCoro::Task<std::optional<QString>> saveFileWithDialog(QString sourcePath, QString suggestedName,
                                                       QString fallbackName,
                                                       QList<AcceptedTypeGroup> groups) {
  auto asking = askSavePath(std::move(suggestedName), std::move(fallbackName), std::move(groups));
  const std::optional<QString> path = co_await std::move(asking);
  if (!path) co_return std::nullopt;
  QFile in(sourcePath);
  QSaveFile file(*path);
  // Copies in blocks of 1 << 20 bytes; an empty read before the end counts as a failure, so the
  // loop cannot spin.
  bool written = in.open(QIODevice::ReadOnly) && file.open(QIODevice::WriteOnly);
  QByteArray block;
  while (written && !in.atEnd()) {
    block = in.read(1 << 20);
    written = !block.isEmpty() && file.write(block) == block.size();
  }
  if (!written || !file.commit()) {
    // The source's error is reported when it has one, otherwise the destination's.
    const QString reason = in.error() != QFileDevice::NoError ? in.errorString() : file.errorString();
    file.cancelWriting();
    throwNotWritten(reason);
  }
  co_return path;
}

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
  // The name is the last path element, so "/tmp/a/b.txt" gives "b.txt".
  for (const QString& path : outcome.paths) files.append(PickedFile{path, QFileInfo(path).fileName()});
  r.files = files;
  return r;
}

// A failure passes through unchanged, and a cancel stays a cancel because file is left unset.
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
  // Missing dialogs yield a failure result here, whereas the save path throws.
  if (!dialogs) co_return failed(QStringLiteral("No file dialog available"));
  const AcceptedTypeGroup group = makeGroup(label, allowedExtensions);
  FileDialogOutcome outcome;
  QString error;
  bool threw = false;
  // Any exception from the dialog becomes a failure text, so pickFiles itself does not throw what
  // the dialog throws.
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
  // The dialog still allows several files; only the first is kept.
  const PickFilesResult all = co_await pickFiles(allowedExtensions, label);
  co_return firstOf(all);
}

}  // namespace velmora
