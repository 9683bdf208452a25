#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>

namespace velmora {

class Sha256Worker;

struct HashingFileStamp {
  qint64 size = 0;
  qint64 modifiedSeconds = 0;
  qint64 modifiedNanoseconds = 0;
  bool operator==(const HashingFileStamp&) const = default;
};

// A file read for upload: hands out the file's bytes as they were when it was opened and hashes
// exactly the bytes handed out, so the hash recorded after an upload is the hash of what was sent.
// A file saved again in place while it is read (its size or modification time changed) ends the
// reading like a file cut short: an upload never sends a mix of two versions. A file replaced by
// a new one (the usual way editors save) is read on as the one opened. The file is read in large blocks
// that are hashed on a thread of their own while the sender takes them piece by piece. The sender
// may start over from the beginning (the hash starts over with it); any other jump is refused.
// When the file cannot be read to the size it had (cut short, read error), reading fails and
// readChannelFinished() is emitted.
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

  // The SHA-256 (lowercase hex) of the bytes handed out, once all size() bytes were handed out
  // from the start in one go; none before that or after a read error. Waits for the hashing.
  std::optional<QString> hashOfBytesRead();

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  void startOver();
  qint64 endEarly();

  QFile file_;
  HashingFileStamp opened_;
  qint64 size_ = 0;
  qint64 handedOut_ = 0;
  QByteArray block_;         // the block being handed out (already queued for hashing)
  qint64 blockHandedOut_ = 0;
  bool failed_ = false;
  std::unique_ptr<Sha256Worker> hasher_;
  std::optional<QString> hash_;
};

}  // namespace velmora
