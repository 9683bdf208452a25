// The application's end: quitting while a live stream is open, a log upload is in flight and a
// data call hangs. The quit runs in a child process (this binary again, filtered to the child
// test), since only a whole process shows that nothing leaks, nothing crashes and it ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

#include <memory>

#include "app/app_shutdown.h"
#include "app_road_fixture.h"
#include "communicator.pb.h"
#include "core/logging/client_log_sender.h"
#include "core/services/grpc/helper/grpc_call_options.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/services/grpc/providers/grpc_client_provider.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "platform/state/resettable_provider_scope.h"
#include "platform/test_gate.h"

using namespace velmora;

namespace {

constexpr const char* kChildSwitch = "VELMORA_SHUTDOWN_CHILD";
constexpr const char* kSubmitPath = "/clientlog.CommunicatorClientLog/SubmitLogs";
constexpr int kHungAction = 808;  // a core action; its call hangs on the fake
constexpr int64_t kTenant = 101;

class AppShutdownChild : public test::AppRoadFixture {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty(kChildSwitch))
      GTEST_SKIP() << "runs only as the child of AppShutdownTest";
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
};

// Signed in with the live stream open; then an upload that hangs, a data call that hangs, and
// the quit. After the application's event loop has returned, the shutdown has run: every call
// has ended, the dispatcher takes nothing more, and the batch of the interrupted upload went out
// in the last flush.
TEST_F(AppShutdownChild, DISABLED_QuitsInTheMiddleOfEverything) {
  AppRoot* root = openApp();
  AppShutdown::install(root);
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 1; }, 15000));
  ASSERT_TRUE(pumpUntil([] { return ClientLogSender::instance().isInitialized(); }, 15000));

  // An upload in flight: the server holds it.
  backend().faults().setLogFault({.hang = true, .times = 1});
  auto& sender = ClientLogSender::instance();
  for (int i = 0; sender.bufferedCount() < ClientLogSender::kBatchSize || !sender.isFlushing(); ++i)
    sender.enqueue("info", QStringLiteral("before the quit %1").arg(i));
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }));

  // A data call the server never answers.
  backend().faults().setActionFault(kHungAction, {.hang = true});
  auto outcome = std::make_shared<int>(-1);  // -1: still waiting, else the gRPC status code
  [](std::shared_ptr<GrpcGatewayService> gateway, std::shared_ptr<int> result) -> QCoro::Task<void> {
    communicator::ProtoQuery query;
    query.set_action(static_cast<communicator::ProtoAction>(kHungAction));
    try {
      co_await gateway->query(query, kTenant);
      *result = 0;
    } catch (const GrpcStatusError& e) {
      *result = e.code();
    } catch (...) {
      *result = 99;
    }
  }(container().read(grpcGatewayProvider), outcome);
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 2; }));

  QElapsedTimer clock;
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  clock.start();
  QCoreApplication::exec();
  const qint64 took = clock.elapsed();
  QTextStream(stdout) << "shutdown took " << took << " ms\n";

  EXPECT_TRUE(AppShutdown::hasRun());
  EXPECT_EQ(GrpcCallRegister::openCount(), 0);
  EXPECT_TRUE(GrpcCallRegister::isClosed());
  EXPECT_FALSE(UiDispatcher::isAccepting());
  EXPECT_EQ(UiDispatcher::queued(), 0);
  EXPECT_NE(*outcome, -1) << "the hanging data call was handed back";
  EXPECT_NE(*outcome, 0);
  EXPECT_FALSE(sender.isInitialized());
  EXPECT_FALSE(sender.isFlushing());
  EXPECT_EQ(root->app(), nullptr);

  // The server saw the live call end and got the last batch (the interrupted upload's entries).
  EXPECT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 0; }));
  int delivered = 0;
  for (const auto& call : backend().calls()) {
    if (call.path != kSubmitPath || !call.finished || call.statusCode != 0 || !call.logBatch) continue;
    for (const auto& e : call.logBatch->entries()) delivered += e.message() == "before the quit 0";
  }
  EXPECT_EQ(delivered, 1);
}

// Runs the child and checks that it ends cleanly (the sanitizers make a leak or a crash a failed
// exit) and that its own checks passed. The shutdown's own waits are bounded well below 2 s (see
// AppShutdown); the bound on the time it took only leaves room for a busy machine.
TEST(AppShutdownTest, QuitWithALiveStreamAnUploadAndAHangingDataCallEndsTheProcessCleanly) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChildSwitch), QStringLiteral("1"));
  // The child runs one case of its own; a shard of the parent's run must not filter it away.
  env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
  env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
  env.remove(QStringLiteral("GTEST_SHARD_STATUS_FILE"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=AppShutdownChild.DISABLED_QuitsInTheMiddleOfEverything"),
               QStringLiteral("--gtest_also_run_disabled_tests")});
  ASSERT_TRUE(child.waitForStarted(30'000));
  const bool ended = child.waitForFinished(120'000);
  const QString output = QString::fromLocal8Bit(child.readAll());
  if (!ended) child.kill();
  ASSERT_TRUE(ended) << output.toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("LeakSanitizer"))) << output.toStdString();

  const auto match = QRegularExpression(QStringLiteral("shutdown took (\\d+) ms")).match(output);
  ASSERT_TRUE(match.hasMatch()) << output.toStdString();
  const int took = match.captured(1).toInt();
  RecordProperty("shutdown_ms", took);
  EXPECT_LT(took, 10'000) << "the shutdown has to end within 2 s; it took " << took << " ms";
}


// A provider whose build waits at a gate the test never opens: still loading when the scope ends.
platform::testing::Gate<int>* slowGate = nullptr;
const auto slowProvider = platform::FutureProvider<int>([](platform::Ref&) -> QCoro::Task<int> {
  const int value = co_await slowGate->wait();
  co_return value;
});

QCoro::Task<void> awaitSlow(platform::ProviderContainer* container, bool* ended) {
  try {
    (void)co_await container->future(slowProvider);
  } catch (const platform::ProviderDisposedError&) {
  }
  *ended = true;
}

// The end of the scope wakes what awaits its providers through a posted call; the application's
// end runs that before it goes, so no paused coroutine outlives it (a leak under the sanitizers).
TEST(AppShutdownDrainTest, AnAwaitWokenByTheEndOfTheScopeRunsToItsEnd) {
  platform::testing::Gate<int> gate;
  slowGate = &gate;
  bool ended = false;
  auto scope = std::make_unique<platform::ResettableProviderScope>();
  auto waiting = awaitSlow(&scope->container(), &ended);
  ASSERT_FALSE(ended);
  scope->container().end();
  EXPECT_FALSE(ended);  // woken, not yet run
  AppShutdown::drainPostedWork();
  EXPECT_TRUE(ended);
  scope.reset();
  AppShutdown::drainPostedWork();
  slowGate = nullptr;
}

}  // namespace
