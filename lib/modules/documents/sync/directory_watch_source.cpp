/*
 * Watches one directory and one file in it through QFileSystemWatcher. Each notification takes a
 * stat signature of the file and compares it with the one before. A file notification, or a
 * directory notification with a changed signature, calls onEvent with the cleaned file path. After
 * every notification the file is added back to the watcher if it exists and is not watched, so a
 * file replaced by a rename is followed.
 */
#include "modules/documents/sync/directory_watch_source.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace velmora {

namespace {

// What tells one version of a file from another without reading it.
struct FileSignature {
  bool exists = false;
  qint64 size = 0;
  // Nanoseconds; on non-Unix platforms only millisecond precision, and ctime and inode stay zero.
  qint64 mtimeNs = 0;
  qint64 ctimeNs = 0;
  quint64 inode = 0;
  bool operator==(const FileSignature&) const = default;
};

FileSignature fileSignatureOf(const QString& path) {
  FileSignature signature;
#ifdef Q_OS_UNIX
  struct stat info {};
  // A failed stat, such as a missing file, leaves the signature all zero, so two missing states
  // compare equal.
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return signature;
  signature.exists = true;
  signature.size = static_cast<qint64>(info.st_size);
  // Example: tv_sec 2 and tv_nsec 500 give 2000000500.
  signature.mtimeNs = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  signature.ctimeNs = static_cast<qint64>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  signature.inode = static_cast<quint64>(info.st_ino);
#else
  const QFileInfo info(path);
  if (!info.exists()) return signature;
  signature.exists = true;
  signature.size = info.size();
  signature.mtimeNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
  return signature;
}

class FileSystemDirectoryWatch final : public DirectoryWatch {
 public:
  FileSystemDirectoryWatch(const QString& directory, const QString& file, DirectoryWatchSource::Handlers handlers)
      : file_(QDir::cleanPath(file)), handlers_(std::move(handlers)), last_(fileSignatureOf(file_)) {
    // Only the directory failing throws; the file failing is reported through onError.
    if (!watcher_.addPath(directory)) {
      throw std::runtime_error("the directory cannot be watched");
    }
    rearmFile();
    // The watcher is the connection context and is destroyed with this object, so the lambdas
    // capturing this end with it.
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &watcher_,
                     [this](const QString& path) { onChange(path); });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_,
                     [this](const QString&) { onChange({}); });
  }

 private:
  void onChange(const QString& changedFile) {
    const FileSignature now = fileSignatureOf(file_);
    // A directory change that leaves the file's signature equal, such as another file in the
    // directory changing, raises no event; a fileChanged signal always does.
    const bool changed = !changedFile.isEmpty() || !(now == last_);
    last_ = now;
    rearmFile();
    if (changed && handlers_.onEvent) handlers_.onEvent(file_);
  }

  // A file replaced by a rename (or deleted and re-created) is a new file: watch that one.
  void rearmFile() {
    // A missing file is not added, and a watched one is not added twice.
    if (!last_.exists || watcher_.files().contains(file_)) return;
    if (!watcher_.addPath(file_) && handlers_.onError) {
      handlers_.onError(QStringLiteral("the file cannot be watched"));
    }
  }

  QString file_;
  DirectoryWatchSource::Handlers handlers_;
  FileSignature last_;
  QFileSystemWatcher watcher_;
};

class FileSystemWatchSource final : public DirectoryWatchSource {
 public:
  bool isSupported() const override { return true; }
  std::unique_ptr<DirectoryWatch> watch(const QString& directory, const QString& file, Handlers handlers) override {
    return std::make_unique<FileSystemDirectoryWatch>(directory, file, std::move(handlers));
  }
};

}  // namespace

std::shared_ptr<DirectoryWatchSource> DirectoryWatchSource::fileSystem() {
  return std::make_shared<FileSystemWatchSource>();
}

}  // namespace velmora
