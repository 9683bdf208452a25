/*
 * Drives LiveStreamService in virtual time through a scripted transport, and checks what it sends,
 * which statuses it publishes, what it logs and when it reopens the stream. Each test uses a
 * fixture that owns a virtual clock, a transport that records every opened call, a list of
 * forwarded actions and the published statuses. Tests act by calling the handlers the service
 * registered on the latest call (message, end, error) and by advancing the clock, which fires the
 * service's timers in time order. Assertions then read the call records, the captured log entries
 * and the status list.
 */
#include "core/services/grpc/services/live_stream_service.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/logging/app_logger.h"
#include "core/services/grpc/helper/grpc_call_options.h"
#include "live_stream_test_doubles.h"

namespace velmora::test {
namespace {

using communicator::ProtoCommand;

// Collects every debug log entry emitted while it lives, so tests can count exact messages or
// messages with a given prefix. The sink is keyed by this object's address and removed again in
// the destructor.
class LogCapture {
 public:
  LogCapture() {
    AppLogger::attachDebugSink(this, [this](const DebugLogEntry& e) { entries.push_back(e); });
  }
  ~LogCapture() { AppLogger::detachDebugSink(this); }
  int count(const QString& message) const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [&](const DebugLogEntry& e) { return e.message == message; }));
  }
  // Prefix match, for entries whose text ends in a varying part such as the elapsed time of a
  // timeout.
  int countStartingWith(const QString& prefix) const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [&](const DebugLogEntry& e) { return e.message.startsWith(prefix); }));
  }
  std::vector<DebugLogEntry> entries;
};

// Builds a command whose only set field is the heartbeat system action; fed to a call's message
// handler, it plays the server's echo of a heartbeat.
ProtoCommand echo() {
  ProtoCommand command;
  command.mutable_meta()->set_systemaction(communicator::SYSTEM_ACTION_HEARTBEAT);
  return command;
}

// Builds a pushed command that carries only the given action number, cast straight to the enum.
ProtoCommand pushed(int action) {
  ProtoCommand command;
  command.set_action(static_cast<communicator::ProtoAction>(action));
  return command;
}

// Counts the commands the service sent on that call with the heartbeat system action, so each
// scheduled heartbeat adds one.
int heartbeatsIn(const ScriptedCallRecord& call) {
  return static_cast<int>(std::count_if(call.sent.begin(), call.sent.end(), [](const ProtoCommand& c) {
    return c.meta().systemaction() == communicator::SYSTEM_ACTION_HEARTBEAT;
  }));
}

class LiveStreamServiceTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so clock and transport exist before the service
  // is built from them. logs is declared before service, so it is attached before the service's
  // constructor runs and detached only after its destructor. The action callback appends every
  // forwarded action to forwarded.
  LiveStreamServiceTest()
      : clock(std::make_shared<VirtualLiveClock>()),
        transport(std::make_shared<ScriptedLiveTransport>(clock.get())),
        service(transport, clock->clock, [this](communicator::ProtoAction action, const ProtoCommand&) {
          forwarded.push_back(action);
        }) {
    QObject::connect(&service, &LiveStreamService::statusChanged,
                     [this](GatewayConnectionStatus s) { statuses.push_back(s); });
  }

  // Requires the returned task to have finished already, so tests go on without an event loop.
  void start(bool coldStart = false) {
    auto task = service.startLiveStream(coldStart);
    ASSERT_TRUE(task.isReady());  // the scripted transport never suspends
  }

  std::shared_ptr<VirtualLiveClock> clock;
  std::shared_ptr<ScriptedLiveTransport> transport;
  std::vector<communicator::ProtoAction> forwarded;
  std::vector<GatewayConnectionStatus> statuses;
  LogCapture logs;
  LiveStreamService service;
};

TEST_F(LiveStreamServiceTest, ColdStartFlagOnlyOnFirstStartAndHeartbeatCadence) {
  start(true);
  ASSERT_EQ(transport->calls.size(), 1u);
  EXPECT_EQ(transport->last().isAppNewStarted, "1");
  EXPECT_TRUE(service.isActive());
  EXPECT_EQ(statuses, std::vector{GatewayConnectionStatus::connecting});

  // One heartbeat at once, then one every 3 s, each with its own timestamp.
  EXPECT_EQ(heartbeatsIn(transport->last()), 1);
  // At 2999 ms the second heartbeat is not yet due; one more millisecond reaches 3000 and sends
  // it. Advancing 6000 more, to 9000 ms, adds the heartbeats at 6000 and 9000, four in all.
  clock->advance(2999);
  EXPECT_EQ(heartbeatsIn(transport->last()), 1);
  clock->advance(1);
  EXPECT_EQ(heartbeatsIn(transport->last()), 2);
  clock->advance(6000);
  ASSERT_EQ(heartbeatsIn(transport->last()), 4);
  const auto& sent = transport->last().sent;
  const ProtoCommand& first = sent.front();
  // A heartbeat carries nothing but its system action and a timestamp field: no action, operation,
  // data, tenant or message id.
  EXPECT_EQ(first.action(), communicator::GATEWAY_ACTION_UNSPECIFIED);
  EXPECT_EQ(first.operation(), communicator::CRUD_UNSPECIFIED);
  EXPECT_FALSE(first.has_data());
  EXPECT_EQ(first.meta().tenantid(), 0);
  EXPECT_TRUE(first.meta().messageid().empty());
  EXPECT_EQ(first.meta().fields().at("timestamp"), "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(sent[1].meta().fields().at("timestamp"), "2026-01-01T00:00:03.000Z");

  // A restart after an echo timeout is no cold start.
  transport->last().handlers.onMessage(echo());
  // The echo at 9000 ms arms the watchdog. By 17000 ms more than seven seconds have passed without
  // another echo, so the stream is restarted on a second call.
  clock->advance(8000);
  ASSERT_EQ(transport->calls.size(), 2u);
  EXPECT_EQ(transport->last().isAppNewStarted, "0");
}

TEST_F(LiveStreamServiceTest, TimestampFormatAndElapsedText) {
  // isoTimestamp takes microseconds since the epoch. A fraction of exactly 250000 µs prints as
  // three digits, while a non-zero last microsecond forces all six.
  EXPECT_EQ(LiveStreamService::isoTimestamp(1'772'352'930'250'000LL), "2026-03-01T08:15:30.250Z");
  EXPECT_EQ(LiveStreamService::isoTimestamp(1'772'352'930'250'123LL), "2026-03-01T08:15:30.250123Z");
  // formatElapsed also takes microseconds: 7012000 is 7 s and 12000 µs, and 3723000001 is 3723 s
  // (1 h 2 min 3 s) plus 1 µs, always printed with six fractional digits.
  EXPECT_EQ(LiveStreamService::formatElapsed(7'012'000), "0:00:07.012000");
  EXPECT_EQ(LiveStreamService::formatElapsed(3'723'000'001LL), "1:02:03.000001");
}

// The watchdog checks once a second; an echo at `echoAtMs` is followed by silence until `untilMs`.
struct WatchdogCase {
  int echoAtMs;
  int untilMs;
  bool timesOut;
  // Text expected after the timeout log prefix; it is not used when timesOut is false.
  const char* elapsedText;
};
// gtest hook that prints a case by its times in test names and failure messages.
void PrintTo(const WatchdogCase& c, std::ostream* os) {
  *os << "echo at " << c.echoAtMs << " ms, checked until " << c.untilMs << " ms";
}

class LiveStreamWatchdogTest : public LiveStreamServiceTest, public ::testing::WithParamInterface<WatchdogCase> {};

TEST_P(LiveStreamWatchdogTest, RestartsOnlyAfterMoreThanSevenSecondsWithoutEcho) {
  const auto& c = GetParam();
  start();
  clock->advance(c.echoAtMs);
  transport->last().handlers.onMessage(echo());
  EXPECT_EQ(statuses.back(), GatewayConnectionStatus::connected);
  // After the first echo the status is connected; the clock then runs to untilMs with no further
  // echo.
  clock->advance(c.untilMs - c.echoAtMs);

  if (!c.timesOut) {
    EXPECT_EQ(transport->calls.size(), 1u);
    EXPECT_EQ(statuses.back(), GatewayConnectionStatus::connected);
    EXPECT_EQ(logs.countStartingWith("[GrpcGatewayService] Heartbeat Timeout"), 0);
    return;
  }
  EXPECT_EQ(logs.count(QStringLiteral("[GrpcGatewayService] Heartbeat Timeout: ") + c.elapsedText), 1);
  ASSERT_EQ(transport->calls.size(), 2u);
  // The timed-out call is cancelled and its send side closed before the new call opens.
  EXPECT_TRUE(transport->calls[0]->cancelled);
  EXPECT_TRUE(transport->calls[0]->sendClosed);
  // connecting from the watchdog, then connecting again from the new start
  ASSERT_GE(statuses.size(), 2u);
  EXPECT_EQ(statuses[statuses.size() - 2], GatewayConnectionStatus::connecting);
  EXPECT_EQ(statuses.back(), GatewayConnectionStatus::connecting);
  EXPECT_TRUE(service.isActive());
}

// The checks fall on whole seconds. With the echo at 900 ms, the checks at 7000 and 8000 ms see
// 6.1 s and 7.1 s, so only the second one times out and logs 0:00:07.100000.
INSTANTIATE_TEST_SUITE_P(EchoTimeout, LiveStreamWatchdogTest,
                         ::testing::Values(WatchdogCase{100, 7050, false, ""},   // last tick sees 6.9 s
                                           WatchdogCase{900, 8050, true, "0:00:07.100000"}));

// Echoes 6.9 s apart never leave the watchdog a gap of more than seven seconds, so the single call
// survives 34.5 s.
TEST_F(LiveStreamServiceTest, EchoesEvery6900MsKeepTheStream) {
  start();
  transport->last().handlers.onMessage(echo());
  for (int i = 0; i < 5; ++i) {
    clock->advance(6900);
    transport->last().handlers.onMessage(echo());
  }
  EXPECT_EQ(transport->calls.size(), 1u);
  EXPECT_EQ(statuses.back(), GatewayConnectionStatus::connected);
}

// Until the first echo arrives the watchdog never times out, even after a minute.
TEST_F(LiveStreamServiceTest, WatchdogSleepsUntilTheFirstEcho) {
  start();
  clock->advance(60'000);
  EXPECT_EQ(transport->calls.size(), 1u);
  EXPECT_TRUE(service.isActive());
}

struct ReconnectCase {
  int failingStarts;
  std::vector<int64_t> attemptsAtMs;  // since the stream ended
  bool givesUp;
};
void PrintTo(const ReconnectCase& c, std::ostream* os) { *os << c.failingStarts << " failing starts"; }

class LiveStreamReconnectTest : public LiveStreamServiceTest, public ::testing::WithParamInterface<ReconnectCase> {};

TEST_P(LiveStreamReconnectTest, AttemptsAfterGrowingPauses) {
  const auto& c = GetParam();
  start();
  // failStarts is set only after the first start, so that start succeeds, and the attempt times
  // are cleared so only reconnects are measured.
  transport->failStarts = c.failingStarts;
  transport->startAttemptsAtMs.clear();
  const int64_t endedAt = clock->elapsedMs();
  transport->last().handlers.onEnd();
  EXPECT_EQ(statuses.back(), GatewayConnectionStatus::offline);
  EXPECT_EQ(logs.count("[GrpcGatewayService] Stream beendet."), 1);
  EXPECT_FALSE(service.isActive());

  clock->advance(40'000);
  std::vector<int64_t> attempts;
  for (auto at : transport->startAttemptsAtMs) attempts.push_back(at - endedAt);
  EXPECT_EQ(attempts, c.attemptsAtMs);
  // After five failed attempts the service gives up and stays inactive and offline; with fewer
  // failures the next attempt succeeds and logs success once.
  EXPECT_EQ(logs.count("[GrpcGatewayService] Reconnect aufgegeben nach 5 Versuchen."), c.givesUp ? 1 : 0);
  EXPECT_EQ(logs.count("[GrpcGatewayService] Reconnect fehlgeschlagen"), std::min(c.failingStarts, 5));
  EXPECT_EQ(logs.count("[GrpcGatewayService] Reconnect erfolgreich."), c.givesUp ? 0 : 1);
  EXPECT_EQ(service.isActive(), !c.givesUp);
  if (c.givesUp) {
    EXPECT_EQ(statuses.back(), GatewayConnectionStatus::offline);
  }
}

INSTANTIATE_TEST_SUITE_P(Schedule, LiveStreamReconnectTest,
                         ::testing::Values(ReconnectCase{5, {2000, 6000, 12000, 20000, 30000}, true},
                                           ReconnectCase{2, {2000, 6000, 12000}, false},
                                           ReconnectCase{0, {2000}, false}));

TEST_F(LiveStreamServiceTest, UnauthenticatedStreamGetsOneRefresh) {
  // Both rounds share one fixture, so the calls and the refresh counter are reset each round while
  // log entries pile up. That is why each log message is expected once overall. Only a successful
  // refresh opens a second call.
  for (bool refreshOk : {false, true}) {
    SCOPED_TRACE(refreshOk);
    transport->calls.clear();
    transport->refreshSucceeds = refreshOk;
    transport->refreshCalls = 0;
    start();
    transport->last().handlers.onError(std::make_exception_ptr(GrpcStatusError(grpc::StatusCode::UNAUTHENTICATED, "token expired")));
    EXPECT_EQ(transport->refreshCalls, 1);
    clock->advance(40'000);
    EXPECT_EQ(transport->calls.size(), refreshOk ? 2u : 1u);
    EXPECT_EQ(service.isActive(), refreshOk);
  }
  EXPECT_EQ(logs.count("[GrpcGatewayService] Token-Refresh fehlgeschlagen."), 1);
  EXPECT_EQ(logs.count("[GrpcGatewayService] Token erneuert. Reconnect..."), 1);
}

TEST_F(LiveStreamServiceTest, OtherStreamErrorsReconnect) {
  start();
  // Any other gRPC status goes offline without a refresh and reconnects after the first 2 s pause.
  transport->last().handlers.onError(std::make_exception_ptr(GrpcStatusError(grpc::StatusCode::UNAVAILABLE, "unavailable")));
  EXPECT_EQ(statuses.back(), GatewayConnectionStatus::offline);
  EXPECT_EQ(transport->refreshCalls, 0);
  clock->advance(2000);
  EXPECT_EQ(transport->calls.size(), 2u);
  EXPECT_TRUE(service.isActive());
}

TEST_F(LiveStreamServiceTest, FailedStartPublishesOfflineAndPassesTheErrorOn) {
  transport->failStarts = 1;
  bool threw = false;
  // QCoro tasks start eagerly and nothing here suspends, so the lambda's task has already
  // finished, and caught the error, before the next line runs.
  [&]() -> QCoro::Task<void> {
    try {
      co_await service.startLiveStream(true);
    } catch (const std::runtime_error&) {
      threw = true;
    }
  }();
  EXPECT_TRUE(threw);
  // Connecting is published first, then offline once building the options throws.
  EXPECT_EQ(statuses, (std::vector{GatewayConnectionStatus::connecting, GatewayConnectionStatus::offline}));
  EXPECT_EQ(logs.count("[GrpcGatewayService] Start fehlgeschlagen"), 1);
  EXPECT_FALSE(service.isActive());
  EXPECT_FALSE(service.isStarting());
  clock->advance(60'000);  // a failed first start does not reconnect by itself
  EXPECT_TRUE(transport->calls.empty());
}

TEST_F(LiveStreamServiceTest, MissingStubIsInitialisedFirst) {
  // With no stub the service calls init() once, and logs that it does, before opening the call.
  transport->stubReady = false;
  start();
  EXPECT_EQ(transport->initCalls, 1);
  EXPECT_EQ(logs.count("LiveClient nicht initialisiert – rufe init()..."), 1);
  EXPECT_TRUE(service.isActive());
}

// Only the heartbeat echo raises the heartbeat signal, and it is not forwarded. Every other
// command reaches the callback in arrival order, including action zero and a command whose system
// action is inactive.
TEST_F(LiveStreamServiceTest, PushedCommandsReachTheCallbackAndEchoesDoNot) {
  start();
  QSignalSpy beats(&service, &LiveStreamService::heartbeat);
  transport->last().handlers.onMessage(echo());
  transport->last().handlers.onMessage(pushed(151));
  transport->last().handlers.onMessage(pushed(0));
  ProtoCommand inactive = pushed(250);
  inactive.mutable_meta()->set_systemaction(communicator::SYSTEM_ACTION_INACTIVE);
  transport->last().handlers.onMessage(inactive);
  EXPECT_EQ(beats.count(), 1);
  EXPECT_EQ(forwarded, (std::vector<communicator::ProtoAction>{communicator::DOC_COMMAND_DOCUMENT_FOLDER,
                                                               communicator::GATEWAY_ACTION_UNSPECIFIED,
                                                               communicator::EVT_COMMAND_APPOINTMENT}));
}

TEST_F(LiveStreamServiceTest, DisposeSendsInactiveAndSilencesEverything) {
  start();
  transport->last().handlers.onMessage(echo());
  QSignalSpy closed(&service, &LiveStreamService::channelsClosed);
  // The reference stays valid after dispose because the transport keeps the record alive through
  // its shared pointer.
  auto& call = transport->last();
  const auto statusCount = statuses.size();

  service.dispose();
  ASSERT_FALSE(call.sent.empty());
  // The inactive message must be the last one sent: the scripted call drops anything sent after
  // closeSend, so it went out before the send side closed.
  EXPECT_EQ(call.sent.back().meta().systemaction(), communicator::SYSTEM_ACTION_INACTIVE);
  EXPECT_EQ(call.sent.back().meta().fields().count("timestamp"), 1u);
  EXPECT_TRUE(call.cancelled);
  EXPECT_TRUE(call.sendClosed);
  EXPECT_TRUE(call.destroyed);
  EXPECT_EQ(closed.count(), 1);
  EXPECT_TRUE(service.isDisposed());
  EXPECT_TRUE(service.isStopped());

  // Late messages, timers and starts change nothing; sends are dropped with a log entry.
  call.handlers.onMessage(pushed(250));
  call.handlers.onEnd();
  clock->advance(60'000);
  // After dispose, start opens no new call and send only logs the drop.
  start();
  service.send(LiveStreamService::systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, 0));
  EXPECT_TRUE(forwarded.empty());
  EXPECT_EQ(transport->calls.size(), 1u);
  EXPECT_EQ(statuses.size(), statusCount);
  EXPECT_EQ(logs.count("[GrpcGatewayService] Drop message: controller closed"), 1);
  service.dispose();  // twice is harmless
  // The cleanup entry appears once, so the second dispose returns before logging.
  EXPECT_EQ(logs.count("[GrpcGatewayService] dispose() – Cleaning up resources"), 1);
}

// Each status prints as the enum's type name, a dot and the member name.
TEST(GatewayConnectionStatusTest, TextForm) {
  EXPECT_EQ(gatewayConnectionStatusText(GatewayConnectionStatus::connecting), "GatewayConnectionStatus.connecting");
  EXPECT_EQ(gatewayConnectionStatusText(GatewayConnectionStatus::connected), "GatewayConnectionStatus.connected");
  EXPECT_EQ(gatewayConnectionStatusText(GatewayConnectionStatus::offline), "GatewayConnectionStatus.offline");
}

}  // namespace
}  // namespace velmora::test
