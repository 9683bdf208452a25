#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "communicator.pb.h"
#include "core/services/grpc/services/live_stream_transport.h"

namespace velmora::platform {
class Clock;
class ClockTimer;
}  // namespace velmora::platform

namespace velmora {

template <typename T>
class UiCompletion;

// The live push stream of the gateway: opens LiveData, keeps it alive with a heartbeat every
// 3 s, restarts it when the echo stays away for more than 7 s, reconnects up to five times
// (after 2, 4, 6, 8 and 10 s) when it ends or fails, publishes the connection status and hands
// every pushed command to the message callback. Lives on the UI thread.
class LiveStreamService : public QObject {
  Q_OBJECT

 public:
  using MessageCallback = std::function<void(communicator::ProtoAction, const communicator::ProtoCommand&)>;

  static constexpr int kHeartbeatIntervalMs = 3000;
  static constexpr int kWatchdogIntervalMs = 1000;
  static constexpr int64_t kEchoTimeoutMicros = 7'000'000;
  static constexpr int kReconnectAttempts = 5;
  static constexpr int kReconnectStepMs = 2000;

  // `clock` gives "now" and the timers (tests drive it virtually); it must outlive the service.
  LiveStreamService(std::shared_ptr<LiveStreamTransport> transport, platform::Clock& clock, MessageCallback onMessage,
                    QObject* parent = nullptr);
  ~LiveStreamService() override;

  // Opens the stream unless it is open, starting or disposed. Throws what a failed start threw.
  QCoro::Task<void> startLiveStream(bool isAppColdStart = false);
  // Queues a command on the stream, or drops it (with a log entry) when there is no open queue.
  void send(const communicator::ProtoCommand& command);
  // Ends everything: sends the inactive signal, closes the stream and both channels.
  void dispose();

  bool isDisposed() const { return disposed_; }
  bool isStopped() const { return stopped_; }
  bool isActive() const { return active_; }
  bool isStarting() const { return starting_; }
  std::optional<int64_t> lastEchoUtcMicros() const { return lastEcho_; }

  // A system message of the stream (heartbeat or inactive) stamped with the given instant.
  static communicator::ProtoCommand systemMessage(communicator::ProtoSystemAction action, int64_t utcMicros);
  // 2026-03-01T08:15:30.250Z, with three more digits when the microseconds are not zero.
  static QString isoTimestamp(int64_t utcMicros);
  // 0:00:07.012000
  static QString formatElapsed(int64_t micros);

 signals:
  // The status channel: each change (and every echo's `connected`); no replay for new listeners.
  void statusChanged(velmora::GatewayConnectionStatus status);
  // The heartbeat channel: one signal per echo.
  void heartbeat();
  // Both channels were closed by dispose().
  void channelsClosed();

 private:
  QCoro::Task<void> handleReconnect();
  QCoro::Task<void> handleError(std::exception_ptr error);
  void handleMessage(const communicator::ProtoCommand& command);
  void handleEnd();
  void startHeartbeat();
  void stopHeartbeat(bool sendInactive = true);
  void startWatchdog();
  void stopWatchdog();
  void watchdogTick();
  void publish(GatewayConnectionStatus status);
  bool halted() const { return disposed_ || stopped_; }
  int64_t nowUtcMicros() const;
  std::unique_ptr<platform::ClockTimer> periodic(int intervalMs, std::function<void()> tick);
  static void retire(std::unique_ptr<platform::ClockTimer>& timer);
  // Completes with true once `ms` passed, or with false when the service ended the wait first
  // (dispose or destruction); after false the caller must not touch the service.
  QCoro::Task<bool> sleep(int ms);
  // Ends every pending sleep at once, so that no coroutine stays suspended on a service that goes.
  void endPendingSleeps();
  void startDetached(bool isAppColdStart);
  void reconnectDetached();

  std::shared_ptr<LiveStreamTransport> transport_;
  platform::Clock* clock_;
  MessageCallback onMessage_;

  bool disposed_ = false;
  bool stopped_ = false;
  bool active_ = false;
  bool starting_ = false;
  bool subscribed_ = false;
  bool channelsOpen_ = true;
  std::unique_ptr<LiveCall> call_;  // the outgoing queue and the response subscription
  std::unique_ptr<platform::ClockTimer> heartbeatTimer_;
  std::unique_ptr<platform::ClockTimer> watchdogTimer_;
  std::optional<int64_t> lastEcho_;
  uint64_t callGeneration_ = 0;  // tells handlers of an older call apart
  std::vector<std::shared_ptr<UiCompletion<bool>>> pendingSleeps_;
};

}  // namespace velmora
