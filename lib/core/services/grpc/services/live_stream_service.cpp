/*
 * Drives one LiveData call at a time: startLiveStream builds the call options through the
 * transport, opens the call with handlers tagged by a generation number, and starts a heartbeat
 * timer and a watchdog timer. Echoes refresh lastEcho_ and publish connected, and every other
 * pushed command goes to the message callback. An end or an error stops both timers, publishes
 * offline and starts handleReconnect, which retries the start with growing pauses. An
 * unauthenticated error first asks the transport for a token refresh. After every await the code
 * checks that the service still exists and is not halted, and dispose() or the destructor end
 * pending pauses so that no coroutine stays suspended.
 */
#include "core/services/grpc/services/live_stream_service.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include "core/logging/app_logger.h"
#include "core/services/grpc/helper/ui_completion.h"
#include "platform/time/clock.h"

namespace velmora {

namespace {

const QString kSendSource = QStringLiteral("GrpcGatewayServcie/send");
const QString kReconnectSource = QStringLiteral("GrpcGatewayServcie/_handleReconnect");
const QString kDisposeSource = QStringLiteral("GrpcGatewayServcie/dispose");
const QString kStreamSource = QStringLiteral("GrpcGatewayServcie/startLiveStream");

LogArgs systemArgs(const QString& source) {
  LogArgs args;
  args.source = source;
  args.sourceType = LogSourceType::system;
  return args;
}

// A null error leaves args.error untouched; otherwise the exception is rethrown only to read the
// text of its what().
ErrorLogArgs systemErrorArgs(const QString& source, std::exception_ptr error) {
  ErrorLogArgs args;
  args.source = source;
  args.sourceType = LogSourceType::system;
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      args.error = QString::fromUtf8(e.what());
    } catch (...) {
      args.error = QStringLiteral("unknown error");
    }
  }
  return args;
}

// Called with the error a failed call reported; the text is the what() of a std::exception, or a
// fixed fallback for anything else.
QString describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace

// offline breaks out of the switch, so it and any value outside the enumerators get the text at
// the end.
QString gatewayConnectionStatusText(GatewayConnectionStatus status) {
  switch (status) {
    case GatewayConnectionStatus::connecting:
      return QStringLiteral("GatewayConnectionStatus.connecting");
    case GatewayConnectionStatus::connected:
      return QStringLiteral("GatewayConnectionStatus.connected");
    case GatewayConnectionStatus::offline:
      break;
  }
  return QStringLiteral("GatewayConnectionStatus.offline");
}

LiveStreamService::LiveStreamService(std::shared_ptr<LiveStreamTransport> transport,
                                     platform::Clock& clock, MessageCallback onMessage, QObject* parent)
    : QObject(parent), transport_(std::move(transport)), clock_(&clock), onMessage_(std::move(onMessage)) {}

// The clock counts milliseconds, so 1500 ms gives 1 500 000 µs, and every stamp built from it has
// three zero microsecond digits.
int64_t LiveStreamService::nowUtcMicros() const { return clock_->nowMs() * 1000; }

std::unique_ptr<platform::ClockTimer> LiveStreamService::periodic(int intervalMs, std::function<void()> tick) {
  auto timer = clock_->createTimer();
  timer->setSingleShot(false);
  timer->setCallback(std::move(tick));
  timer->start(intervalMs);
  return timer;
}

// Stopping first keeps the timer from firing again. The unique_ptr is left empty so that a new
// timer can be assigned at once, while the timer itself lives on in the queued lambda's capture
// until the event loop has run it.
void LiveStreamService::retire(std::unique_ptr<platform::ClockTimer>& timer) {
  if (!timer) return;
  timer->stop();
  // A timer may be retired from its own tick: it is destroyed once that tick has returned.
  std::shared_ptr<platform::ClockTimer> dropped(std::move(timer));
  QTimer::singleShot(0, [dropped] {});
}

// The completion is also kept in pendingSleeps_, so endPendingSleeps can finish it early with
// false.
QCoro::Task<bool> LiveStreamService::sleep(int ms) {
  auto done = UiCompletion<bool>::create();
  auto timer = clock_->createTimer();  // lives in this frame until the wait ended
  timer->setSingleShot(true);
  timer->setCallback([done] { done->complete(true); });
  timer->start(ms);
  pendingSleeps_.push_back(done);
  const bool elapsed = co_await *done;
  if (!elapsed) {
    // Ended by the service, which may be going: only this frame is touched from here on.
    timer->stop();
    co_return false;
  }
  // Only on true is the service known to still hold this entry, so the entry is removed here.
  std::erase(pendingSleeps_, done);
  retire(timer);  // we resumed inside its tick
  co_return true;
}

// Because the list is taken first, a coroutine resumed inside the loop cannot see or change the
// entries that are still being completed.
void LiveStreamService::endPendingSleeps() {
  // Each waiting coroutine resumes here and finishes, which frees its frame.
  const auto pending = std::exchange(pendingSleeps_, {});
  for (const auto& done : pending) done->complete(false);
}

LiveStreamService::~LiveStreamService() {
  // A reconnect waiting out its pause ends now rather than being left suspended for good.
  stopped_ = true;
  endPendingSleeps();
  // Without dispose() the call is torn down quietly.
  retire(heartbeatTimer_);
  retire(watchdogTimer_);
  // Cancel comes first, so no handler of the call reaches a service that is being destroyed.
  if (call_) {
    call_->cancel();
    call_->closeSend();
  }
}

// Example: 1 500 123 µs gives millis 1500 and micros 123, so the text is
// 1970-01-01T00:00:01.500123Z; for 1 500 000 µs the micros are 0 and the text ends in .500Z.
QString LiveStreamService::isoTimestamp(int64_t utcMicros) {
  const int64_t millis = utcMicros / 1000;
  const int micros = static_cast<int>(utcMicros % 1000);
  QString text = QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  if (micros != 0) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
  return text + QLatin1Char('Z');
}

// Hours are not padded and may go past 23: 3 723 000 500 µs gives 1:02:03.000500.
QString LiveStreamService::formatElapsed(int64_t micros) {
  const int64_t hours = micros / 3'600'000'000LL;
  const int64_t minutes = (micros / 60'000'000LL) % 60;
  const int64_t seconds = (micros / 1'000'000LL) % 60;
  const int64_t fraction = micros % 1'000'000LL;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(hours)
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(seconds, 2, 10, QLatin1Char('0'))
      .arg(fraction, 6, 10, QLatin1Char('0'));
}

// Action and operation stay unspecified. The message is marked only by meta's systemaction, the
// same field handleMessage reads to recognise an echo.
communicator::ProtoCommand LiveStreamService::systemMessage(communicator::ProtoSystemAction action,
                                                            int64_t utcMicros) {
  communicator::ProtoCommand command;
  command.set_action(communicator::GATEWAY_ACTION_UNSPECIFIED);
  command.set_operation(communicator::CRUD_UNSPECIFIED);
  auto* meta = command.mutable_meta();
  meta->set_systemaction(action);
  (*meta->mutable_fields())["timestamp"] = isoTimestamp(utcMicros).toStdString();
  return command;
}

// channelsOpen_ turns false only in dispose(), so after dispose no status reaches listeners.
void LiveStreamService::publish(GatewayConnectionStatus status) {
  if (!channelsOpen_) return;
  emit statusChanged(status);
}

QCoro::Task<void> LiveStreamService::startLiveStream(bool isAppColdStart) {
  // starting_ stays true across the awaits below and makes every other call a no-op until this one
  // ends. Clearing stopped_ lets an earlier stop be undone by a new start.
  if (disposed_ || active_ || starting_) co_return;
  starting_ = true;
  stopped_ = false;
  // self turns null if the service is destroyed during an await; each resume checks it before
  // touching any member.
  QPointer<LiveStreamService> self(this);

  std::exception_ptr failure;
  try {
    if (!transport_->hasStub()) {
      AppLogger::info(QStringLiteral("LiveClient nicht initialisiert – rufe init()..."), systemArgs(kStreamSource));
      co_await transport_->init();
      if (!self) co_return;
      // A dispose during the wait ends the start quietly, without throwing.
      if (halted()) {
        starting_ = false;
        co_return;
      }
    }

    publish(GatewayConnectionStatus::connecting);
    AppLogger::info(QStringLiteral("[GrpcGatewayService] Starte LiveStream"), systemArgs(kStreamSource));

    // Named first: g++ 12 destroys the temporaries of a conditional inside a co_await too early.
    const QString coldStart = isAppColdStart ? QStringLiteral("1") : QStringLiteral("0");
    auto building = transport_->buildLiveOptions(coldStart);
    const GrpcCallOptions options = co_await std::move(building);
    if (!self) co_return;
    if (halted()) {
      starting_ = false;
      co_return;
    }

    // The previous subscription ends at once; the previous queue is closed and replaced.
    if (call_ && subscribed_) call_->cancel();
    subscribed_ = false;
    if (call_) call_->closeSend();
    call_.reset();

    // Each handler compares its captured number with callGeneration_. Once call 4 is open, a late
    // message from call 3 is ignored.
    const uint64_t generation = ++callGeneration_;
    LiveCallHandlers handlers;
    handlers.onMessage = [this, self, generation](const communicator::ProtoCommand& command) {
      if (self && generation == callGeneration_) handleMessage(command);
    };
    handlers.onEnd = [this, self, generation]() {
      if (self && generation == callGeneration_) handleEnd();
    };
    handlers.onError = [this, self, generation](std::exception_ptr error) {
      if (self && generation == callGeneration_) handleError(std::move(error));
    };
    call_ = transport_->liveData(options, std::move(handlers));
    subscribed_ = true;

    // startHeartbeat queues its first heartbeat right away through the new call.
    active_ = true;
    startHeartbeat();
    startWatchdog();
    starting_ = false;
  } catch (...) {
    failure = std::current_exception();
  }
  // If the start threw but the service is gone or halted, the failure is swallowed. Otherwise the
  // timers stop, offline is published, any half-opened call is cancelled and closed, and the
  // exception reaches the caller.
  if (!failure) co_return;
  if (!self) co_return;
  if (halted()) {
    starting_ = false;
    co_return;
  }
  stopHeartbeat(false);
  stopWatchdog();
  publish(GatewayConnectionStatus::offline);
  AppLogger::error(QStringLiteral("[GrpcGatewayService] Start fehlgeschlagen"), systemErrorArgs(kStreamSource, failure));
  if (call_) {
    call_->cancel();
    call_->closeSend();
    call_.reset();
  }
  subscribed_ = false;
  active_ = false;
  starting_ = false;
  std::rethrow_exception(failure);
}

void LiveStreamService::send(const communicator::ProtoCommand& command) {
  // A null call_ (never started, failed or disposed) and a closed queue both drop the command.
  if (!call_ || call_->isSendClosed()) {
    AppLogger::info(QStringLiteral("[GrpcGatewayService] Drop message: controller closed"), systemArgs(kSendSource));
    return;
  }
  call_->send(command);
}

void LiveStreamService::handleMessage(const communicator::ProtoCommand& command) {
  if (halted()) return;
  // An echo of the heartbeat refreshes lastEcho_ for the watchdog and publishes connected every
  // time, even when the status is already connected.
  if (command.has_meta() && command.meta().systemaction() == communicator::SYSTEM_ACTION_HEARTBEAT) {
    lastEcho_ = nowUtcMicros();
    if (channelsOpen_) emit heartbeat();
    publish(GatewayConnectionStatus::connected);
    return;
  }
  if (!onMessage_) return;
  // An exception thrown by the callback is logged and swallowed, and the stream stays open.
  try {
    onMessage_(command.action(), command);
  } catch (...) {
    AppLogger::error(QStringLiteral("[GrpcGatewayService] Push-Verarbeitung fehlgeschlagen"),
                     systemErrorArgs(kStreamSource, std::current_exception()));
  }
}

// Only local state ends here; call_ is kept until the next start replaces it.
void LiveStreamService::handleEnd() {
  if (halted()) return;
  stopHeartbeat(false);
  stopWatchdog();
  publish(GatewayConnectionStatus::offline);
  AppLogger::info(QStringLiteral("[GrpcGatewayService] Stream beendet."), systemArgs(kStreamSource));
  active_ = false;
  subscribed_ = false;
  if (!stopped_) reconnectDetached();
}

// Only an UNAUTHENTICATED gRPC status leads to a token refresh. Any other error, including an
// exception that is not a GrpcStatusError, reconnects directly.
QCoro::Task<void> LiveStreamService::handleError(std::exception_ptr error) {
  if (halted()) co_return;
  QPointer<LiveStreamService> self(this);
  stopHeartbeat(false);
  stopWatchdog();
  publish(GatewayConnectionStatus::offline);
  AppLogger::error(QStringLiteral("[GrpcGatewayService] Stream-Fehler: ") + describe(error),
                   systemErrorArgs(kStreamSource, error));
  active_ = false;
  subscribed_ = false;

  bool unauthenticated = false;
  try {
    // Rethrowing is the way to test which type an exception_ptr holds.
    std::rethrow_exception(error);
  } catch (const GrpcStatusError& status) {
    unauthenticated = status.code() == grpc::StatusCode::UNAUTHENTICATED;
  } catch (...) {
  }
  if (!unauthenticated) {
    if (!stopped_) reconnectDetached();
    co_return;
  }

  AppLogger::info(QStringLiteral("[GrpcGatewayService] Token abgelaufen – versuche Refresh..."),
                  systemArgs(kStreamSource));
  bool refreshed = false;
  try {
    // tryRefresh is declared never to throw; the catch treats an exception as a failed refresh all
    // the same.
    refreshed = co_await transport_->tryRefresh();
  } catch (...) {
    refreshed = false;
  }
  if (!self || halted()) co_return;
  if (refreshed) {
    AppLogger::info(QStringLiteral("[GrpcGatewayService] Token erneuert. Reconnect..."), systemArgs(kStreamSource));
    if (!stopped_) reconnectDetached();
  } else {
    AppLogger::error(QStringLiteral("[GrpcGatewayService] Token-Refresh fehlgeschlagen."),
                     systemErrorArgs(kStreamSource, nullptr));
  }
}

// Retiring first keeps two heartbeat timers from running at once. The first heartbeat goes out
// immediately and the rest every 3000 ms.
void LiveStreamService::startHeartbeat() {
  retire(heartbeatTimer_);
  send(systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, nowUtcMicros()));
  heartbeatTimer_ = periodic(kHeartbeatIntervalMs, [this]() {
    send(systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, nowUtcMicros()));
  });
}

// Only dispose() passes true; the inactive message is queued while the call is still open.
void LiveStreamService::stopHeartbeat(bool sendInactive) {
  if (sendInactive) send(systemMessage(communicator::SYSTEM_ACTION_INACTIVE, nowUtcMicros()));
  retire(heartbeatTimer_);
}

void LiveStreamService::startWatchdog() {
  retire(watchdogTimer_);
  watchdogTimer_ = periodic(kWatchdogIntervalMs, [this]() { watchdogTick(); });
}

void LiveStreamService::stopWatchdog() { retire(watchdogTimer_); }

// Nothing happens before the first echo. Example: an echo at 10 000 000 µs and a tick at 17 500
// 000 µs give 7 500 000, which is more than 7 000 000, so the stream restarts; exactly 7 000 000
// still counts as in time.
void LiveStreamService::watchdogTick() {
  if (!lastEcho_) return;
  const int64_t elapsed = nowUtcMicros() - *lastEcho_;
  if (elapsed <= kEchoTimeoutMicros) return;
  AppLogger::warning(QStringLiteral("[GrpcGatewayService] Heartbeat Timeout: ") + formatElapsed(elapsed),
                     systemArgs(kStreamSource));
  stopHeartbeat(false);
  publish(GatewayConnectionStatus::connecting);
  // Clearing active_ lets startLiveStream's guard pass, and that start replaces the old call
  // itself; the starting_ check keeps a second restart from being stacked on one under way.
  active_ = false;
  if (!stopped_ && !starting_) startDetached(false);
}

void LiveStreamService::startDetached(bool isAppColdStart) {
  // Not awaited: a failure has been logged by the start itself.
  [](LiveStreamService* service, bool coldStart) -> QCoro::Task<void> {
    try {
      co_await service->startLiveStream(coldStart);
    } catch (...) {
    }
  }(this, isAppColdStart);
}

// The returned task is not kept, so the reconnect runs on by itself.
void LiveStreamService::reconnectDetached() { handleReconnect(); }

// Each pause is kReconnectStepMs times the attempt number: 2000, 4000, 6000, 8000 and 10000 ms.
// Success is read from active_, so a start that returned early because another was under way
// counts as a failed attempt, and nothing is logged for it.
QCoro::Task<void> LiveStreamService::handleReconnect() {
  QPointer<LiveStreamService> self(this);
  AppLogger::info(QStringLiteral("[GrpcGatewayService] Versuche Reconnect..."), systemArgs(kReconnectSource));
  for (int attempt = 1; attempt <= kReconnectAttempts; ++attempt) {
    if (halted()) co_return;
    active_ = false;
    // false means dispose or destruction ended the pause, and the coroutine leaves without
    // touching the service.
    const bool elapsed = co_await sleep(kReconnectStepMs * attempt);
    if (!elapsed || !self || halted()) co_return;
    std::exception_ptr failure;
    try {
      co_await startLiveStream(false);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
    if (active_) {
      AppLogger::info(QStringLiteral("[GrpcGatewayService] Reconnect erfolgreich."), systemArgs(kReconnectSource));
      co_return;
    }
    if (failure) {
      AppLogger::error(QStringLiteral("[GrpcGatewayService] Reconnect fehlgeschlagen"),
                       systemErrorArgs(kReconnectSource, failure));
    }
  }
  AppLogger::error(QStringLiteral("[GrpcGatewayService] Reconnect aufgegeben nach 5 Versuchen."),
                   systemErrorArgs(kReconnectSource, nullptr));
}

// stopped_ is set first so that handlers and resuming starts see halted() and stop;
// endPendingSleeps then ends any reconnect pause. A second call does nothing.
void LiveStreamService::dispose() {
  if (disposed_) return;
  disposed_ = true;
  AppLogger::info(QStringLiteral("[GrpcGatewayService] dispose() – Cleaning up resources"), systemArgs(kDisposeSource));
  stopped_ = true;
  endPendingSleeps();
  stopWatchdog();
  stopHeartbeat(true);  // queues SYSTEM_ACTION_INACTIVE on the stream
  retire(heartbeatTimer_);
  if (call_) {
    call_->cancel();
    subscribed_ = false;
    // Cancelling before closeSend means no handler runs afterwards, while the queued inactive
    // message still goes out, as LiveCall's cancel promises.
    call_->closeSend();
    call_.reset();
  }
  active_ = false;
  starting_ = false;
  channelsOpen_ = false;
  emit channelsClosed();
}

}  // namespace velmora
