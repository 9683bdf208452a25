#include "modules/documents/sync/hashing_file_device.h"

#include <algorithm>
#include <cstring>

#include "modules/documents/sync/file_hash.h"

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace velmora {

namespace {

// What tells one state of an open file from a later one: its size and modification time (to the
// nanosecond where the system keeps it).
HashingFileStamp stampOf(QFile& file) {
#if defined(Q_OS_LINUX)
  struct stat info {};
  if (::fstat(file.handle(), &info) == 0)
    return {static_cast<qint64>(info.st_size), static_cast<qint64>(info.st_mtim.tv_sec),
            static_cast<qint64>(info.st_mtim.tv_nsec)};
#elif defined(Q_OS_DARWIN)
  struct stat info {};
  if (::fstat(file.handle(), &info) == 0)
    return {static_cast<qint64>(info.st_size), static_cast<qint64>(info.st_mtimespec.tv_sec),
            static_cast<qint64>(info.st_mtimespec.tv_nsec)};
#endif
  return {file.size(), file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch(), 0};
}

// Large blocks: few reads of the file, and the hashing keeps pace on its own thread.
constexpr qint64 kHashingDeviceBlock = 1 << 20;
// Bytes read but not hashed yet, at most (the sender waits beyond that).
constexpr qint64 kHashingDeviceQueued = 16 * kHashingDeviceBlock;

}  // namespace

HashingFileDevice::HashingFileDevice(const QString& path) : file_(path) {}

HashingFileDevice::~HashingFileDevice() = default;

bool HashingFileDevice::open(OpenMode mode) {
  if ((mode & QIODevice::ReadWrite) != QIODevice::ReadOnly || isOpen()) return false;
  if (!file_.open(QIODevice::ReadOnly)) return false;
  opened_ = stampOf(file_);
  size_ = opened_.size;
  startOver();
  // Unbuffered: the sender's reads come straight from the block, without a copy in between.
  return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void HashingFileDevice::close() {
  file_.close();
  QIODevice::close();
}

bool HashingFileDevice::seek(qint64 pos) {
  if (pos == handedOut_) return QIODevice::seek(pos);
  if (pos != 0 || !file_.seek(0)) return false;
  startOver();
  return QIODevice::seek(0);
}

void HashingFileDevice::startOver() {
  hasher_ = std::make_unique<Sha256Worker>(kHashingDeviceQueued);
  handedOut_ = 0;
  block_.clear();
  blockHandedOut_ = 0;
  failed_ = false;
  hash_.reset();
}

qint64 HashingFileDevice::readData(char* data, qint64 maxSize) {
  if (failed_ || !hasher_) return -1;
  if (blockHandedOut_ == block_.size()) {
    const qint64 left = size_ - handedOut_;
    if (left <= 0) return 0;
    QByteArray next(std::min(kHashingDeviceBlock, left), Qt::Uninitialized);
    const qint64 read = file_.read(next.data(), next.size());
    if (read <= 0) return endEarly();  // unreadable, or cut short since it was opened
    // Saved again in place since it was opened: what was read may mix two versions, and no
    // byte of it goes out. Checked after the read, so a block handed out is of the opened state.
    if (stampOf(file_) != opened_) return endEarly();
    next.truncate(read);
    // Hashed as a whole: the hash is only reported once every byte of it was handed out.
    hasher_->add(next);
    block_ = std::move(next);
    blockHandedOut_ = 0;
  }
  const qint64 count = std::min(maxSize, block_.size() - blockHandedOut_);
  std::memcpy(data, block_.constData() + blockHandedOut_, static_cast<size_t>(count));
  blockHandedOut_ += count;
  handedOut_ += count;
  return count;
}

qint64 HashingFileDevice::endEarly() {
  failed_ = true;
  // Less than announced will come: the sender learns it is over instead of waiting for the rest.
  Q_EMIT readChannelFinished();
  return -1;
}

qint64 HashingFileDevice::writeData(const char*, qint64) {
  return -1;
}

std::optional<QString> HashingFileDevice::hashOfBytesRead() {
  if (failed_ || !hasher_ || handedOut_ != size_) return std::nullopt;
  if (!hash_) {
    hash_ = hasher_->finish();
    if (!hash_) failed_ = true;
  }
  return hash_;
}

}  // namespace velmora
