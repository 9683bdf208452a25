#include "modules/documents/sync/hashing_file_device.h"

#include <algorithm>

namespace velmora {

HashingFileDevice::HashingFileDevice(const QString& path) : file_(path) {}

HashingFileDevice::~HashingFileDevice() = default;

bool HashingFileDevice::open(OpenMode mode) {
  if ((mode & QIODevice::ReadWrite) != QIODevice::ReadOnly || isOpen()) return false;
  if (!file_.open(QIODevice::ReadOnly)) return false;
  size_ = file_.size();
  startOver();
  // Unbuffered: the sender's reads go straight to the file, without a copy in between.
  return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void HashingFileDevice::close() {
  file_.close();
  QIODevice::close();
}

bool HashingFileDevice::seek(qint64 pos) {
  if (pos == hashed_) return QIODevice::seek(pos);
  if (pos != 0 || !file_.seek(0)) return false;
  startOver();
  return QIODevice::seek(0);
}

void HashingFileDevice::startOver() {
  hashed_ = 0;
  failed_ = !hasher_.restart();
  hash_.reset();
  if (!failed_ && size_ == 0) finishHash();
}

void HashingFileDevice::finishHash() {
  hash_ = hasher_.finish();
  if (!hash_) failed_ = true;
}

qint64 HashingFileDevice::readData(char* data, qint64 maxSize) {
  if (failed_) return -1;
  const qint64 wanted = std::min(maxSize, size_ - hashed_);
  if (wanted <= 0) return 0;
  const qint64 read = file_.read(data, wanted);
  if (read < 0 || !hasher_.add(data, read)) {
    failed_ = true;
    return -1;
  }
  hashed_ += read;
  if (hashed_ == size_) finishHash();
  return read;
}

qint64 HashingFileDevice::writeData(const char*, qint64) {
  return -1;
}

std::optional<QString> HashingFileDevice::hashOfBytesRead() const {
  if (failed_) return std::nullopt;
  return hash_;
}

}  // namespace velmora
