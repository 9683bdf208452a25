#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcorotask.h>

namespace velmora {

// A file the user chose: full path and file name, passed on unchanged.
struct PickedFile {
  QString path;
  QString name;
  bool operator==(const PickedFile&) const = default;
};

// One group of accepted types for a dialog: its label and the extensions without a dot
// (none: any file).
struct AcceptedTypeGroup {
  QString label;
  std::optional<QStringList> extensions;
  bool operator==(const AcceptedTypeGroup&) const = default;
};

// What a native dialog yields: the chosen items (empty: cancelled) or a failure text.
struct FileDialogOutcome {
  QStringList paths;
  std::optional<QString> failure;
};

// The native file dialogs. The application installs the desktop implementation at start; tests
// install a fake.
class NativeFileDialogs {
 public:
  virtual ~NativeFileDialogs() = default;
  // Open dialog for existing files; several may be chosen when `multiple` is set.
  virtual QCoro::Task<FileDialogOutcome> openFiles(const AcceptedTypeGroup& group, bool multiple) = 0;
  // Save location for a suggested file name; one path or nothing.
  virtual QCoro::Task<FileDialogOutcome> saveFile(const QString& suggestedName,
                                                  const QList<AcceptedTypeGroup>& groups) = 0;
  // A directory, with the given text on the confirm button; one path or nothing.
  virtual QCoro::Task<FileDialogOutcome> directory(const QString& confirmButtonText) = 0;
};

// The outcome of choosing files: the files, a cancel (no files, no failure) or a failure.
struct PickFilesResult {
  std::optional<QList<PickedFile>> files;
  std::optional<QString> failure;
  bool cancelled() const { return !files && !failure; }
};

struct PickSingleFileResult {
  std::optional<PickedFile> file;
  std::optional<QString> failure;
  bool cancelled() const { return !file && !failure; }
};

// The one way the application asks the user for existing files on disk.
class FileImportService {
 public:
  static void setDialogs(std::shared_ptr<NativeFileDialogs> dialogs);
  static std::shared_ptr<NativeFileDialogs> dialogs();

  // Several files may be chosen; none when cancelled, a failure when the dialog failed.
  static QCoro::Task<PickFilesResult> pickFiles(std::optional<QStringList> allowedExtensions = std::nullopt,
                                                QString label = QStringLiteral("Dateien auswählen"));
  // The first chosen file.
  static QCoro::Task<PickSingleFileResult> pickSingleFile(std::optional<QStringList> allowedExtensions,
                                                          QString label);
};

}  // namespace velmora
