/*
 * Checks the method channel and the fake clock. Two channels with the same name on one messenger
 * are linked, so that a call made on one reaches the handler set on the other. invokeMethod turns
 * every result that is not a success into an exception text, while invoke returns the raw
 * MethodResult. The fake clock runs timers only when it is advanced, at their deadlines.
 */
#include "platform/channel/method_channel.h"
#include "platform/time/clock.h"

#include "test_gate.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

using namespace velmora::platform;
using velmora::platform::testing::capture;
using velmora::platform::testing::Outcome;

namespace {

TEST(MethodChannelTest, CallsReachTheHandlerAndAnswerInEveryForm) {
  MethodMessenger messenger;
  MethodChannel host("test/updater", messenger);
  host.setMethodCallHandler([](const MethodCall& call) {
    if (call.method == "echo") return MethodResult::success(call.arguments);
    if (call.method == "gone") return MethodResult::error("UNAVAILABLE", "Updater not available");
    if (call.method == "throw") throw std::runtime_error("broken handler");
    return MethodResult::notImplemented();
  });
  MethodChannel library("test/updater", messenger);

  struct Case {
    QString method;
    QVariant value;
    QString error;  // text of the exception from invokeMethod
  };
  // Error texts take three forms: "CODE: message" for an error result, "error: " followed by the
  // handler's exception text, and a sentence naming the method and the channel when nothing
  // implements the method. The handler answers at once, so each capture is already done.
  const std::vector<Case> cases = {
      {"echo", QVariant(7), {}},
      {"gone", {}, "UNAVAILABLE: Updater not available"},
      {"throw", {}, "error: broken handler"},
      {"other", {}, "no implementation of other on channel test/updater"},
  };
  for (const auto& tc : cases) {
    Outcome<QVariant> outcome;
    auto task = capture(library.invokeMethod(tc.method, 7), &outcome);
    ASSERT_TRUE(outcome.done) << tc.method.toStdString();
    EXPECT_EQ(outcome.error, tc.error) << tc.method.toStdString();
    if (tc.error.isEmpty()) {
      EXPECT_EQ(outcome.value, tc.value);
    }
  }

  Outcome<MethodResult> raw;
  auto task = capture(library.invoke("gone"), &raw);
  ASSERT_TRUE(raw.value);
  EXPECT_EQ(raw.value->code(), "UNAVAILABLE");
  EXPECT_EQ(raw.value->kind(), MethodResult::Kind::error);
}

TEST(MethodChannelTest, AChannelWithoutHandlerIsNotImplemented) {
  MethodMessenger messenger;
  MethodChannel channel("test/none", messenger);
  channel.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(); });
  // Once its handler is removed, the channel answers notImplemented even though a handler was set
  // before.
  channel.removeMethodCallHandler();
  Outcome<MethodResult> outcome;
  auto task = capture(channel.invoke("anything"), &outcome);
  ASSERT_TRUE(outcome.value);
  EXPECT_EQ(outcome.value->kind(), MethodResult::Kind::notImplemented);
}

TEST(FakeClockTest, AdvanceFiresDueTimersInDeadlineOrder) {
  FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
  QStringList fired;
  auto slow = clock.createTimer();
  slow->setSingleShot(true);
  slow->setCallback([&] { fired << QStringLiteral("slow@%1").arg(clock.now().toString("ss.zzz")); });
  slow->start(2500);
  auto tick = clock.createTimer();
  tick->setCallback([&] { fired << QStringLiteral("tick@%1").arg(clock.now().toString("ss.zzz")); });
  tick->start(1000);
  auto stopped = clock.createTimer();
  stopped->setCallback([&] { fired << "stopped"; });
  stopped->start(500);
  stopped->stop();

  clock.advance(3000);
  // Advancing 3000 ms fires the timers in deadline order. The repeating timer fires at 1, 2 and 3
  // seconds, and the single shot fires at 2.5 seconds, between two ticks. The stopped timer never
  // fires. Afterwards only the repeating timer is still active.
  EXPECT_EQ(fired, (QStringList{"tick@01.000", "tick@02.000", "slow@02.500", "tick@03.000"}));
  EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 3, 1), QTime(12, 0, 3), Qt::UTC));
  EXPECT_FALSE(slow->isActive());
  EXPECT_TRUE(tick->isActive());
}

TEST(FakeClockTest, SingleShotRespectsItsContextAndTimersMayRestartThemselves) {
  FakeClock clock;
  int calls = 0;
  auto* context = new QObject();
  // The first single shot is tied to a context that is deleted before the clock advances, so it
  // never runs; only the one without a context adds 10.
  clock.singleShot(100, context, [&] { ++calls; });
  clock.singleShot(100, nullptr, [&] { calls += 10; });
  delete context;
  auto watchdog = clock.createTimer();
  watchdog->setSingleShot(true);
  int restarts = 0;
  // The single-shot watchdog restarts itself from its own callback twice, so it fires three times
  // within 1000 ms and leaves no timer active.
  watchdog->setCallback([&] {
    if (++restarts < 3) watchdog->start(50);
  });
  watchdog->start(50);
  clock.advance(1000);
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(restarts, 3);
  EXPECT_EQ(clock.activeTimers(), 0);
}

}  // namespace
