#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>
#include <optional>

#include "modules/documents/sync/file_hash.h"

namespace velmora {

// A file read for upload: hands out the file's bytes (as many as the file had when it was
// opened) and hashes exactly the bytes handed out, so the hash recorded after an upload is the
// hash of what was sent even when the file changes meanwhile. The sender may start over from
// the beginning (the hash starts over with it); any other jump is refused.
class HashingFileDevice : public QIODevice {
 public:
  explicit HashingFileDevice(const QString& path);
  ~HashingFileDevice() override;

  // Read-only; the size is fixed at this point.
  bool open(OpenMode mode) override;
  void close() override;
  bool isSequential() const override { return false; }
  qint64 size() const override { return size_; }
  bool seek(qint64 pos) override;

  // The SHA-256 (lowercase hex) of the bytes handed out, once all size() bytes were read from
  // the start in one go; none before that or after a read error.
  std::optional<QString> hashOfBytesRead() const;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  void startOver();
  void finishHash();

  QFile file_;
  qint64 size_ = 0;
  qint64 hashed_ = 0;
  bool failed_ = false;
  Sha256Hasher hasher_;
  std::optional<QString> hash_;
};

}  // namespace velmora
