#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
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

// What a native dialog yields: the chosen items (empty: cancelled) or a failure text; a save
// dialog also tells the folder it showed when the user confirmed.
struct FileDialogOutcome {
  QStringList paths;
  std::optional<QString> failure;
  std::optional<QString> folder;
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

// A name the server suggests for a save dialog, as a base name that is safe to propose: folders,
// "..", leading dots, control characters and characters no file system takes are dropped; blank
// when nothing is left.
QString safeSuggestedFileName(const QString& suggestedName);

// Whether the path a save dialog returned names a file in the folder the user picked: an
// absolute path with no "." or ".." segment, below the dialog's folder when it told one.
bool savePathLiesInChosenFolder(const QString& path, const std::optional<QString>& folder);

// A save dialog's path that lies outside the folder the user picked; nothing was written.
class SavePathOutsideFolder : public std::runtime_error {
 public:
  explicit SavePathOutsideFolder(const QString& path);
};

// Shows the save dialog with the suggested name reduced to a safe base name (`fallbackName`
// when nothing is left of it) and writes the bytes to the chosen path, replacing a file there.
// None when the user cancelled; a failed dialog or write throws std::runtime_error, a path
// outside the chosen folder SavePathOutsideFolder.
QCoro::Task<std::optional<QString>> saveWithDialog(QByteArray bytes, QString suggestedName, QString fallbackName,
                                                   QList<AcceptedTypeGroup> groups);

// The same for content already on disk: the file at `sourcePath` is copied to the chosen path,
// which shows the whole file or nothing (written beside it, then renamed into place).
QCoro::Task<std::optional<QString>> saveFileWithDialog(QString sourcePath, QString suggestedName,
                                                       QString fallbackName, QList<AcceptedTypeGroup> groups);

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
