#pragma once

#include <QString>
#include <QVariantMap>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace clientlog {
class ClientLogEntry;
}

namespace velmora {

namespace platform {
class Clock;
class ClockTimer;
}  // namespace platform

class GrpcClientLogClient;

// Queues the client's own log records and uploads them in batches to the backend's log service.
// One instance for the process; it survives the logout reset. Its transport and timer live from
// `init` to `stop`: the application's shutdown stops it (after one last flush), and the
// application object's destruction does so at the latest, so nothing of it outlives the
// application but the queue.
class ClientLogSender {
 public:
  static ClientLogSender& instance();

  // `clock` drives the periodic flush.
  explicit ClientLogSender(platform::Clock& clock);
  ClientLogSender();
  ~ClientLogSender();

  // Stores the client and version; the first call also starts the periodic flush.
  void init(std::shared_ptr<GrpcClientLogClient> client, QString appVersion);
  void enqueue(const QString& level, const QString& message, const QVariantMap& data = {});
  // Uploads the oldest batch; `deadline` shortens the call's own deadline.
  QCoro::Task<void> flush(std::optional<std::chrono::milliseconds> deadline = std::nullopt);
  // Ends the periodic flush and cancels an upload in flight: it ends before this returns and
  // its entries stay queued, so a last flush can send them.
  void interrupt();
  // Lets go of the transport and the timer (an upload in flight is cancelled first). Records
  // are still queued afterwards; a later `init` starts again.
  void stop();

  static constexpr int kBufferLimit = 2000;
  static constexpr int kBatchSize = 100;
  static constexpr int kFlushIntervalMs = 2000;

  int bufferedCount() const { return static_cast<int>(buffer_.size()); }
  bool isFlushing() const { return flushing_; }
  bool isInitialized() const { return initialized_; }
  // Whether the periodic flush is running.
  bool isFlushScheduled() const;

  // Builds the upload record of one log entry (tags with the zone information included).
  static clientlog::ClientLogEntry buildEntry(const QString& level, const QString& message,
                                              const QVariantMap& data);

 private:
  struct Queued;
  void startFlush();

  platform::Clock* clock_;
  std::shared_ptr<GrpcClientLogClient> client_;
  std::deque<std::unique_ptr<Queued>> buffer_;
  std::unique_ptr<platform::ClockTimer> timer_;
  bool flushing_ = false;
  QString platform_;
  QString appVersion_;
  bool initialized_ = false;
  uint64_t nextSeq_ = 0;
};

}  // namespace velmora
