#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <deque>
#include <memory>

#include <qcoro/qcorotask.h>

class QTimer;

namespace clientlog {
class ClientLogEntry;
}

namespace velmora {

class GrpcClientLogClient;

// Queues the client's own log records and uploads them in batches to the backend's log service.
// One instance for the process; it survives the logout reset.
class ClientLogSender {
 public:
  static ClientLogSender& instance();

  ClientLogSender();
  ~ClientLogSender();

  // Stores the client and version; the first call also starts the periodic flush.
  void init(std::shared_ptr<GrpcClientLogClient> client, QString appVersion);
  void enqueue(const QString& level, const QString& message, const QVariantMap& data = {});
  QCoro::Task<void> flush();

  static constexpr int kBufferLimit = 2000;
  static constexpr int kBatchSize = 100;
  static constexpr int kFlushIntervalMs = 2000;

  int bufferedCount() const { return static_cast<int>(buffer_.size()); }
  bool isFlushing() const { return flushing_; }
  bool isInitialized() const { return initialized_; }
  QTimer* flushTimer() const { return timer_; }

  // Builds the upload record of one log entry (tags with the zone information included).
  static clientlog::ClientLogEntry buildEntry(const QString& level, const QString& message,
                                              const QVariantMap& data);

 private:
  struct Queued;
  void startFlush();

  std::shared_ptr<GrpcClientLogClient> client_;
  std::deque<std::unique_ptr<Queued>> buffer_;
  QTimer* timer_ = nullptr;
  bool flushing_ = false;
  QString platform_;
  QString appVersion_;
  bool initialized_ = false;
  uint64_t nextSeq_ = 0;
};

}  // namespace velmora
