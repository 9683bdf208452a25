/*
 * Computes SHA-256 through OpenSSL's EVP digest interface. Sha256Hasher owns one digest context.
 * Sha256Worker hands blocks to a thread of its own, which writes each block to an optional file
 * and then hashes it. The caller and that thread share the queue, the byte count and the flags
 * under one mutex, and one condition variable signals both room in the queue and completion. A
 * worker expects add() calls, then a single finish(), and then destruction.
 */
#include "modules/documents/sync/file_hash.h"

#include <openssl/evp.h>

#include <QFile>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

void Sha256Hasher::CtxDeleter::operator()(evp_md_ctx_st* ctx) const {
  EVP_MD_CTX_free(ctx);
}

// If EVP_MD_CTX_new yields null, every later call fails, because each method checks ctx_.
Sha256Hasher::Sha256Hasher() : ctx_(EVP_MD_CTX_new()) {
  restart();
}

Sha256Hasher::~Sha256Hasher() = default;

bool Sha256Hasher::restart() {
  return ctx_ && EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) == 1;
}

bool Sha256Hasher::add(const char* data, qint64 size) {
  if (size < 0) return false;
  return ctx_ && EVP_DigestUpdate(ctx_.get(), data, static_cast<size_t>(size)) == 1;
}

std::optional<QString> Sha256Hasher::finish() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ctx_ || EVP_DigestFinal_ex(ctx_.get(), digest, &length) != 1) return std::nullopt;
  // A SHA-256 digest is 32 bytes long, which makes 64 hexadecimal characters.
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
}

struct Sha256Worker::State {
  State(qint64 limit, std::unique_ptr<QFileDevice> file) : queuedLimit(limit), out(std::move(file)) {}

  // An empty queue is never full, so one block may wait whatever its size. With a 16 MiB limit and
  // 16 MiB queued, add() waits.
  bool full() const { return !queue.empty() && queuedBytes >= queuedLimit; }

  void run() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stop || !queue.empty(); });
      if (stop) return;
      const QByteArray block = std::move(queue.front());
      queue.pop_front();
      busy = true;
      lock.unlock();
      // After a failure, later blocks are still taken from the queue and their bytes are still
      // subtracted, so waiters and finish() still wake. Those blocks are not written or hashed.
      bool done = !failed;
      if (done && out) done = out->write(block) == block.size();
      if (done) done = sha.add(block.constData(), block.size());
      lock.lock();
      // This is read before the subtraction, so the callback fires only on the change from full to
      // not full. For example, 16 of 16 MiB queued drops to 15 MiB.
      const bool wasFull = queuedBytes >= queuedLimit;
      queuedBytes -= block.size();
      busy = false;
      if (!done) failed = true;
      changed.notify_all();
      if (wasFull && !full() && roomCallback) {
        const std::function<void()> callback = roomCallback;
        // The callback runs without the lock, so it can call hasRoom() or add() without
        // deadlocking.
        lock.unlock();
        callback();
        lock.lock();
      }
    }
  }

  const qint64 queuedLimit;
  std::unique_ptr<QFileDevice> out;
  Sha256Hasher sha;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::deque<QByteArray> queue;
  std::function<void()> roomCallback;
  qint64 queuedBytes = 0;
  bool busy = false;
  bool failed = false;
  bool stop = false;
  std::thread thread;  // started once everything it uses exists
};

Sha256Worker::Sha256Worker(qint64 queuedBytes, std::unique_ptr<QFileDevice> out)
    : state_(std::make_unique<State>(queuedBytes, std::move(out))) {
  if (!state_->sha.restart()) state_->failed = true;
  // The raw pointer stays valid because the destructor joins the thread before state_ is freed.
  state_->thread = std::thread([state = state_.get()] { state->run(); });
}

Sha256Worker::~Sha256Worker() {
  {
    std::lock_guard lock(state_->mutex);
    // run() returns at its next wake even when blocks are still queued, and those blocks are
    // dropped.
    state_->stop = true;
  }
  state_->changed.notify_all();
  state_->thread.join();
}

void Sha256Worker::add(QByteArray block) {
  if (block.isEmpty()) return;
  std::unique_lock lock(state_->mutex);
  // One block may always wait, however large: the limit bounds what waits, not a block's size.
  state_->changed.wait(lock, [this] { return !state_->full(); });
  state_->queuedBytes += block.size();
  state_->queue.push_back(std::move(block));
  state_->changed.notify_all();
}

bool Sha256Worker::hasRoom() const {
  std::lock_guard lock(state_->mutex);
  return !state_->full();
}

void Sha256Worker::waitForRoom() const {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [this] { return !state_->full(); });
}

void Sha256Worker::onRoom(std::function<void()> callback) {
  std::lock_guard lock(state_->mutex);
  state_->roomCallback = std::move(callback);
}

std::optional<QString> Sha256Worker::finish() {
  std::unique_lock lock(state_->mutex);
  // A block that has been taken from the queue but is still being written or hashed keeps busy
  // set, so an empty queue alone is not enough here.
  state_->changed.wait(lock, [this] { return state_->queue.empty() && !state_->busy; });
  if (state_->out) {
    if (!state_->out->flush()) state_->failed = true;
    state_->out->close();
  }
  if (state_->failed) return std::nullopt;
  return state_->sha.finish();
}

std::optional<QString> FileHash::sha256OfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  Sha256Hasher hasher;
  if (!hasher.restart()) return std::nullopt;
  constexpr qint64 kBlock = 1 << 20;
  std::vector<char> buffer(kBlock);
  for (;;) {
    const qint64 read = file.read(buffer.data(), kBlock);
    // A read error gives none. A read of zero marks the end of the file.
    if (read < 0) return std::nullopt;
    if (read == 0) break;
    if (!hasher.add(buffer.data(), read)) return std::nullopt;
  }
  return hasher.finish();
}

QString FileHash::sha256(const QByteArray& bytes) {
  Sha256Hasher hasher;
  // Failure gives an empty string here, where sha256OfFile gives none.
  if (!hasher.restart() || !hasher.add(bytes.constData(), bytes.size())) return {};
  return hasher.finish().value_or(QString());
}

}  // namespace velmora
