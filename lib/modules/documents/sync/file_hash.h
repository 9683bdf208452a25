#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct evp_md_ctx_st;

namespace velmora {

// SHA-256 fed piece by piece (for bytes that are hashed while they pass by).
class Sha256Hasher {
 public:
  Sha256Hasher();
  ~Sha256Hasher();
  Sha256Hasher(const Sha256Hasher&) = delete;
  Sha256Hasher& operator=(const Sha256Hasher&) = delete;

  // Forgets everything added so far; false when the hash cannot be set up.
  bool restart();
  bool add(const char* data, qint64 size);
  // The hash of everything added since the last restart, as lowercase hexadecimal text; add
  // nothing more until the next restart.
  std::optional<QString> finish();

 private:
  struct CtxDeleter {
    void operator()(evp_md_ctx_st* ctx) const;
  };
  std::unique_ptr<evp_md_ctx_st, CtxDeleter> ctx_;
};

// SHA-256 of blocks handed over one after another, hashed in order on a thread of its own (and,
// when it is given a file, written there first): the thread handing them over (the window's, as
// a body arrives or is sent) neither copies, writes nor hashes them. add() waits while more than
// `queuedBytes` are waiting; a thread that must not wait asks hasRoom() first and is told through
// onRoom() when there is room again.
class Sha256Worker {
 public:
  explicit Sha256Worker(qint64 queuedBytes = kDefaultQueuedBytes, std::unique_ptr<QFileDevice> out = nullptr);
  ~Sha256Worker();
  Sha256Worker(const Sha256Worker&) = delete;
  Sha256Worker& operator=(const Sha256Worker&) = delete;

  void add(QByteArray block);
  bool hasRoom() const;
  // Waits until hasRoom().
  void waitForRoom() const;
  // Called on the worker's thread each time a block is done while add() would have waited.
  void onRoom(std::function<void()> callback);
  // The hash of every block added, once they are all hashed and written (the file flushed and
  // closed); this waits for that. None when a block could not be hashed or written. Add nothing
  // more afterwards.
  std::optional<QString> finish();

  static constexpr qint64 kDefaultQueuedBytes = 16LL << 20;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// SHA-256 as lowercase hexadecimal text, as the working copies record it.
class FileHash {
 public:
  // The hash of a file's bytes, read in blocks (the file is never held whole in memory); none
  // when the file cannot be read to its end.
  static std::optional<QString> sha256OfFile(const QString& path);
  static QString sha256(const QByteArray& bytes);
};

}  // namespace velmora
