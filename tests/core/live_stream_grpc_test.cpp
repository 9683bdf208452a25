#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The live stream over real gRPC against the fake backend: opened by the connection provider,
// kept alive by the heartbeat, pushed commands routed to the module, and the inactive signal
// when the scope goes at logout.
#include <grpcpp/support/status_code_enum.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/services/grpc/providers/gateway_live_providers.h"
#include "core/services/grpc/services/global_event_dispatcher.h"
#include "core/services/grpc/services/live_stream_gateway_adapter.h"
#include "core/services/grpc/services/live_stream_grpc_transport.h"
#include "platform/time/clock.h"
#include "session_scope_fixture.h"

namespace velmora::test {
namespace {

using communicator::ProtoCommand;

class LiveStreamGrpcTest : public SessionScopeFixture {
 protected:
  void SetUp() override {
    SessionScopeFixture::SetUp();
    GlobalEventDispatcher::registerModuleDispatcher(
        PushModule::events,
        [this](platform::Ref&, communicator::ProtoAction action, const ProtoCommand& command) {
          pushed.push_back({action, command});
        });
  }
  void TearDown() override {
    GlobalEventDispatcher::unregisterModuleDispatcher(PushModule::events);
    SessionScopeFixture::TearDown();
  }

  std::vector<std::pair<communicator::ProtoAction, ProtoCommand>> pushed;
};

TEST_F(LiveStreamGrpcTest, ConnectEchoPushAndInactiveAtLogout) {
  signIn();
  // The connection waits for the sign-in to settle.
  pumpUntil([&] { return std::holds_alternative<AuthAuthenticated>(scope().read(authNotifierProvider)); });
  auto gateway = scope().read(grpcGatewayProvider);
  LiveStreamService* live = liveStreamServiceOf(*gateway);
  ASSERT_NE(live, nullptr);
  std::vector<GatewayConnectionStatus> statuses;
  QObject::connect(live, &LiveStreamService::statusChanged,
                   [&](GatewayConnectionStatus s) { statuses.push_back(s); });
  int echoes = 0;
  QObject::connect(live, &LiveStreamService::heartbeat, [&] { ++echoes; });

  auto& connection = scope().notifier(gatewayConnectionProvider);
  run(connection.connect());
  ASSERT_TRUE(scope().read(gatewayConnectionProvider).hasValue());
  EXPECT_TRUE(live->isActive());

  // The stream is opened as a cold start, with the bearer of the stored token.
  const auto opened = backend().waitForCall([](const fake::RecordedCall& c) { return c.isLiveStream(); });
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->header("is-app-new-started"), "1");
  EXPECT_EQ(opened->header("authorization"), "Bearer " + storedAccessToken().toStdString());
  EXPECT_FALSE(opened->deadline.has_value()) << "the live stream runs without a deadline";

  // The first heartbeat goes out at once and its echo reports the stream connected.
  ASSERT_TRUE(pumpUntil([&] { return echoes >= 1; }));
  const auto heartbeats = backend().liveMessages(communicator::SYSTEM_ACTION_HEARTBEAT);
  ASSERT_FALSE(heartbeats.empty());
  EXPECT_EQ(heartbeats.front().action(), communicator::GATEWAY_ACTION_UNSPECIFIED);
  EXPECT_TRUE(heartbeats.front().meta().fields().contains("timestamp"));
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), GatewayConnectionStatus::connecting);
  EXPECT_EQ(statuses.back(), GatewayConnectionStatus::connected);

  // Pushed commands reach the module that owns the action; an overlay (253) is dropped.
  ProtoCommand overlay;
  overlay.set_action(communicator::EVT_COMMAND_ROOM_OVERLAY);
  ProtoCommand appointment;
  appointment.set_action(communicator::EVT_COMMAND_APPOINTMENT);
  appointment.set_operation(communicator::CRUD_UPDATE);
  ASSERT_EQ(backend().pushLive(overlay), 1);
  ASSERT_EQ(backend().pushLive(appointment), 1);
  // The overlay went out first on the same stream, so it has been handled once the other arrived.
  ASSERT_TRUE(pumpUntil([&] { return !pushed.empty(); }));
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].first, communicator::EVT_COMMAND_APPOINTMENT);
  EXPECT_EQ(pushed[0].second.operation(), communicator::CRUD_UPDATE);

  // Logout resets the scope: the backend is told the client went inactive, later pushes are
  // ignored and nothing reconnects.
  gateway.reset();
  container_.reset();
  ASSERT_TRUE(
      pumpUntil([&] { return !backend().liveMessages(communicator::SYSTEM_ACTION_INACTIVE).empty(); }));
  ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 0; }));
  EXPECT_EQ(backend().pushLive(appointment), 0);
  EXPECT_EQ(pushed.size(), 1u);
  const auto streams = backend().calls();
  EXPECT_EQ(std::count_if(streams.begin(), streams.end(), [](const auto& c) { return c.isLiveStream(); }), 1);
}

size_t liveCalls(fake::FakeBackend& backend) {
  const auto calls = backend.calls();
  return std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.isLiveStream(); });
}

// The backend ends a stream the moment its call shows in the record (a test thread watching for
// it): the client hears the end and, after its first pause, opens the stream again.
TEST_F(LiveStreamGrpcTest, AStreamEndedAsSoonAsItsCallIsSeenIsOpenedAgain) {
  signIn();
  platform::FakeClock clock;
  LiveStreamService live(makeGrpcLiveStreamTransport(std::make_shared<GrpcLiveClient>(auth_, endpoint_), clock), clock,
                         {});
  std::vector<GatewayConnectionStatus> statuses;
  QObject::connect(&live, &LiveStreamService::statusChanged,
                   [&](GatewayConnectionStatus s) { statuses.push_back(s); });

  std::atomic<bool> ended{false};
  std::thread ender([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
      if (backend().recorder().lastCall([](const fake::RecordedCall& c) { return c.isLiveStream(); })) {
        backend().endLiveStreams();
        ended = true;
        return;
      }
      std::this_thread::yield();
    }
  });
  run(live.startLiveStream(true));
  const bool endedInTime = pumpUntil([&] { return ended.load(); }, 30'000);
  ender.join();
  ASSERT_TRUE(endedInTime);

  // The end reaches the client, which waits out its first reconnect pause on its own clock.
  ASSERT_TRUE(pumpUntil([&] { return !live.isActive(); }, 30'000)) << "the stream was never ended";
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), GatewayConnectionStatus::offline);
  EXPECT_EQ(liveCalls(backend()), 1u);
  ASSERT_EQ(clock.activeTimers(), 1);  // the pause; heartbeat and watchdog have stopped
  clock.advance(LiveStreamService::kReconnectStepMs - 1);
  EXPECT_EQ(clock.activeTimers(), 1);
  clock.advance(1);

  ASSERT_TRUE(pumpUntil([&] { return live.isActive() && liveCalls(backend()) == 2; }, 30'000));
  // The new stream is registered as soon as it is recorded; the ended one leaves the server's
  // list only once its call is done there, which may come after the client saw its end.
  EXPECT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 1; }));
  const auto reopened = backend().recorder().lastCall([](const fake::RecordedCall& c) { return c.isLiveStream(); });
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->header("is-app-new-started"), "0");

  live.dispose();
  ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 0; }));
  // The closed call's grace period runs on the same clock: let it end so nothing is left behind.
  clock.advance(3000);
  EXPECT_TRUE(pumpUntil([&] { return clock.activeTimers() == 0; }));
}

// The client quits while the service waits out a reconnect pause: the wait ends with the service,
// so the pause's timer stops, the waiting coroutine finishes (LeakSanitizer sees no frame left at
// exit) and nothing reconnects later.
TEST_F(LiveStreamGrpcTest, AServiceThatGoesDuringAReconnectPauseLeavesNothingBehind) {
  signIn();
  platform::FakeClock clock;
  auto live = std::make_unique<LiveStreamService>(
      makeGrpcLiveStreamTransport(std::make_shared<GrpcLiveClient>(auth_, endpoint_), clock), clock,
      LiveStreamService::MessageCallback{});
  run(live->startLiveStream(true));
  ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 1; }, 30'000));
  backend().endLiveStreams();
  ASSERT_TRUE(pumpUntil([&] { return !live->isActive(); }, 30'000)) << "the stream was never ended";
  ASSERT_EQ(clock.activeTimers(), 1);  // the first pause

  live.reset();
  EXPECT_EQ(clock.activeTimers(), 0) << "the pause still waits for a service that went";

  // Past every pause of the schedule: no attempt is made.
  clock.advance(LiveStreamService::kReconnectStepMs * 15);
  QCoreApplication::processEvents();
  EXPECT_EQ(liveCalls(backend()), 1u);
  EXPECT_EQ(clock.activeTimers(), 0);
}

// A client goes only after its calls have taken their last step on gRPC's threads: a call still
// open is cancelled and waited for, so the channel never goes with that step on a gRPC thread.
TEST_F(LiveStreamGrpcTest, AClientEndsItsOpenCallBeforeItGoes) {
  signIn();
  platform::FakeClock clock;
  auto client = std::make_shared<GrpcLiveClient>(auth_, endpoint_);
  auto transport = makeGrpcLiveStreamTransport(client, clock);
  run(transport->init());
  const GrpcCallOptions options = run(transport->buildLiveOptions(QStringLiteral("1")));
  std::optional<int> endCode;
  auto call = transport->liveData(options, {.onEnd = [&] { endCode = 0; },
                                            .onError =
                                                [&](std::exception_ptr error) {
                                                  try {
                                                    std::rethrow_exception(error);
                                                  } catch (const GrpcStatusError& e) {
                                                    endCode = e.code();
                                                  } catch (...) {
                                                    endCode = -1;
                                                  }
                                                }});
  ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 1; }));
  const int openBefore = GrpcCallRegister::openCount();
  ASSERT_GE(openBefore, 1);

  std::weak_ptr<GrpcLiveClient> weak = client;
  transport.reset();
  client.reset();
  ASSERT_TRUE(weak.expired());
  // Other calls of the process may end meanwhile too: at most one fewer.
  EXPECT_LE(GrpcCallRegister::openCount(), openBefore - 1) << "the client went while its call was still open";

  // The call's handle outlives the client harmlessly, and its end is still reported.
  call->send(ProtoCommand());
  ASSERT_TRUE(pumpUntil([&] { return endCode.has_value(); }));
  EXPECT_EQ(*endCode, static_cast<int>(grpc::StatusCode::CANCELLED));
  EXPECT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 0; }));
  call.reset();
  EXPECT_EQ(clock.activeTimers(), 0);
}

}  // namespace
}  // namespace velmora::test
