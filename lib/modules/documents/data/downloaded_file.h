#pragma once

#include <QString>
#include <QtGlobal>

namespace velmora {

// A downloaded body on disk, complete and checked: a hidden file in the folder where it is to
// end up, removed when this goes unless it was moved into place first.
class DownloadedFile {
 public:
  DownloadedFile(QString path, qint64 size, QString sha256);
  ~DownloadedFile();
  DownloadedFile(const DownloadedFile&) = delete;
  DownloadedFile& operator=(const DownloadedFile&) = delete;

  const QString& path() const { return path_; }
  qint64 size() const { return size_; }
  // Lowercase hexadecimal SHA-256 of the bytes.
  const QString& sha256() const { return sha256_; }

  // Moves the file to `target`, replacing a file there in one step. False when that fails (the
  // file stays where it was, still removed when this goes).
  bool replace(const QString& target);
  // Moves the file to `target` only when nothing is there yet (never overwrites, never follows a
  // link placed there).
  bool moveToNew(const QString& target);

  // The name prefix of files still being received; such files are never a working copy.
  static constexpr const char* kPartialPrefix = ".velmora-download-";

 private:
  QString path_;
  qint64 size_ = 0;
  QString sha256_;
  bool placed_ = false;
};

}  // namespace velmora
