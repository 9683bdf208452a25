// The hand-over from gRPC threads to the UI thread and the register of open calls, which the
// application's shutdown uses to end every call at once and to stop taking results.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

#include "backend_access_test_support.h"
#include "communicator.pb.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/services/grpc/services/live_stream_grpc_transport.h"
#include "platform/time/clock.h"

namespace velmora::test {
namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// Posts `fn` from a thread of its own and returns once it has been posted.
bool postFromAnotherThread(std::function<void()> fn) {
  bool taken = false;
  std::thread poster([&] { taken = UiDispatcher::post(std::move(fn)); });
  poster.join();
  return taken;
}

TEST(UiDispatcherTest, RunsPostsOnTheUiThreadUntilStoppedThenDropsThemUnrun) {
  UiDispatcher::start();
  QThread* ranOn = nullptr;
  ASSERT_TRUE(postFromAnotherThread([&] { ranOn = QThread::currentThread(); }));
  EXPECT_GE(UiDispatcher::queued(), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());

  // Queued but not yet run when the dispatcher stops: dropped, its captures released.
  auto capture = std::make_shared<int>(0);
  std::weak_ptr<int> watch = capture;
  bool ran = false;
  ASSERT_TRUE(postFromAnotherThread([&ran, capture = std::move(capture)] { ran = true; }));
  UiDispatcher::stop();
  EXPECT_FALSE(UiDispatcher::isAccepting());
  EXPECT_EQ(UiDispatcher::queued(), 0);
  EXPECT_TRUE(watch.expired());
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);

  // Posted after the stop: not taken, released on the posting thread.
  auto late = std::make_shared<int>(0);
  std::weak_ptr<int> lateWatch = late;
  EXPECT_FALSE(postFromAnotherThread([&ran, late = std::move(late)] { ran = true; }));
  EXPECT_TRUE(lateWatch.expired());
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);

  UiDispatcher::restartForTest();
  EXPECT_TRUE(UiDispatcher::isAccepting());
}

class GrpcCallRegisterTest : public BackendAccessFixture {
 protected:
  void TearDown() override {
    GrpcCallRegister::reopenForTest();
    backend().faults().releaseHangs();
    BackendAccessFixture::TearDown();
  }
};

// What the shutdown relies on: one cancelAll ends a hanging unary call, a hanging stream and the
// live call at once (no grace period, no deadline), and afterwards no call starts.
TEST_F(GrpcCallRegisterTest, CancelAllEndsEveryOpenCallAtOnceAndAClosedRegisterRefusesNewOnes) {
  signIn();
  constexpr int kUnary = 808;
  constexpr int kStream = 809;
  backend().faults().setActionFault(kUnary, fake::ActionFault{.hang = true});
  backend().faults().setActionFault(kStream, fake::ActionFault{.hang = true});

  GrpcDataClient data(auth_, endpoint_);
  run(data.init());
  const GrpcCallOptions options = run(data.buildDataOptions(101));
  ProtoQuery unaryQuery;
  unaryQuery.set_action(static_cast<communicator::ProtoAction>(kUnary));
  ProtoQuery streamQuery;
  streamQuery.set_action(static_cast<communicator::ProtoAction>(kStream));
  auto unary = data.callQuery(DataService::core, unaryQuery, options);
  auto stream = data.callQueryStream(DataService::core, streamQuery, options);

  // The live call; its grace period after a close would run on this clock, which never moves.
  platform::FakeClock clock;
  auto transport = makeGrpcLiveStreamTransport(std::make_shared<GrpcLiveClient>(auth_, endpoint_), clock);
  run(transport->init());
  const GrpcCallOptions liveOptions = run(transport->buildLiveOptions(QStringLiteral("0")));
  std::optional<int> liveError;
  LiveCallHandlers handlers;
  handlers.onError = [&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const GrpcStatusError& e) {
      liveError = e.code();
    }
  };
  auto live = transport->liveData(liveOptions, std::move(handlers));

  ASSERT_TRUE(
      pumpUntil([&] { return backend().faults().hungCount() == 2 && backend().openLiveStreams() == 1; }));
  // A call of the sign-in may still be on its way out of the register on a gRPC thread.
  EXPECT_TRUE(pumpUntil([] { return GrpcCallRegister::openCount() == 3; }))
      << GrpcCallRegister::openCount() << " calls open";

  GrpcCallRegister::cancelAll(/*refuseNew=*/true);
  ASSERT_TRUE(pumpUntil([&] { return unary->done() && liveError.has_value(); }));
  EXPECT_EQ(*liveError, 1);  // CANCELLED
  auto streamEnd = [](GrpcStreamHandle<ProtoQuery> s) -> QCoro::Task<int> {
    try {
      while (co_await s.next()) {
      }
    } catch (const GrpcStatusError& e) {
      co_return e.code();
    }
    co_return 0;
  };
  EXPECT_EQ(run(streamEnd(std::move(stream))), 1);
  EXPECT_TRUE(pumpUntil([&] { return GrpcCallRegister::openCount() == 0; }));
  EXPECT_EQ(clock.activeTimers(), 0);

  // Closed: a new call fails at once without reaching the server.
  const auto before = backend().calls().size();
  backend().faults().clearAll();
  auto refused = data.callQuery(DataService::core, unaryQuery, options);
  EXPECT_TRUE(refused->done());
  EXPECT_THROW(transport->liveData(liveOptions, {}), GrpcStatusError);
  EXPECT_EQ(backend().calls().size(), before);
}

// A live call closed while the application runs gets its grace period on the transport's clock
// (never a real timer); once the register is closed (the shutdown), closing it starts no timer.
TEST_F(GrpcCallRegisterTest, TheLiveCallsGracePeriodRunsOnTheInjectedClockAndNotDuringShutdown) {
  signIn();
  for (const bool shuttingDown : {false, true}) {
    SCOPED_TRACE(shuttingDown ? "shutting down" : "running");
    platform::FakeClock clock;
    auto transport = makeGrpcLiveStreamTransport(std::make_shared<GrpcLiveClient>(auth_, endpoint_), clock);
    run(transport->init());
    auto live = transport->liveData(run(transport->buildLiveOptions(QStringLiteral("0"))), {});
    ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 1; }));
    if (shuttingDown) GrpcCallRegister::cancelAll(/*refuseNew=*/true);
    live->cancel();
    EXPECT_EQ(clock.activeTimers(), shuttingDown ? 0 : 1);
    clock.advance(3000);
    EXPECT_EQ(clock.activeTimers(), 0);
    live.reset();
    EXPECT_TRUE(pumpUntil([&] { return GrpcCallRegister::openCount() == 0; }));
    EXPECT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 0; }));
    GrpcCallRegister::reopenForTest();
  }
}

}  // namespace
}  // namespace velmora::test
