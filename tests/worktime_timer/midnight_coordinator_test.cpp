// The midnight coordinator of the live timer in virtual time: when it acts, across the two
// daylight-saving Sundays of the application zone, after a sleep, and on paused recordings.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>

#include "core/utils/app_time.h"
#include "modules/worktime/domain/live_timer_day_policy.h"
#include "modules/worktime/services/live_timer_lifecycle_coordinator.h"
#include "platform/time/clock.h"

namespace velmora::test {
namespace {

QDateTime coordinatorUtc(const char* iso) {
  return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

ZoneTime coordinatorZone(const char* iso) {
  return AppTime::parse(QString::fromLatin1(iso));
}

// The tenant's timer and what the coordinator asked of it.
struct CoordinatorTargetLog {
  std::optional<LiveTimerModel> timer;
  std::vector<ZoneTime> rollovers;
  int resolves = 0;
  bool refuseRollover = false;
  int failuresLeft = 0;  // rollovers that fail (the backend is unreachable) before one succeeds
};

class MidnightCoordinatorTest : public ::testing::Test {
 protected:
  void SetUp() override { AppTime::setClock(&clock_); }
  void TearDown() override {
    if (coordinator_) coordinator_->dispose();
    coordinator_.reset();
    AppTime::setClock(nullptr);
  }

  void startAt(const char* utcIso) {
    clock_.setNow(coordinatorUtc(utcIso));
    LiveTimerLifecycleCoordinator::Target target;
    auto log = log_;
    target.currentTimer = [log] { return log->timer; };
    target.rolloverAt = [log](ZoneTime boundary) -> QCoro::Task<RolloverOutcome> {
      log->rollovers.push_back(boundary);
      if (log->refuseRollover) co_return RolloverOutcome::stopped;
      if (log->failuresLeft > 0) {
        --log->failuresLeft;
        co_return RolloverOutcome::failed;
      }
      log->timer->startTime = boundary;
      co_return RolloverOutcome::rolledOver;
    };
    target.resolvePausedPreviousDay = [log]() -> QCoro::Task<bool> {
      ++log->resolves;
      log->timer.reset();
      co_return true;
    };
    coordinator_ = std::make_shared<LiveTimerLifecycleCoordinator>(101, std::move(target), clock_);
    coordinator_->start();
  }

  void runningSince(const char* iso) {
    LiveTimerModel timer;
    timer.id = 7;
    timer.startTime = coordinatorZone(iso);
    timer.isRunning = true;
    log_->timer = timer;
  }

  void pausedSince(const char* startIso, const char* pauseIso) {
    LiveTimerModel timer;
    timer.id = 8;
    timer.startTime = coordinatorZone(startIso);
    timer.breakStartTime = coordinatorZone(pauseIso);
    timer.isRunning = false;
    log_->timer = timer;
  }

  // Moves virtual time to the instant, firing the timers due on the way.
  void advanceTo(const char* utcIso) {
    clock_.advance(clock_.now().msecsTo(coordinatorUtc(utcIso)));
    QCoreApplication::processEvents();
  }

  platform::FakeClock clock_;
  std::shared_ptr<CoordinatorTargetLog> log_ = std::make_shared<CoordinatorTargetLog>();
  std::shared_ptr<LiveTimerLifecycleCoordinator> coordinator_;
};

TEST(LiveTimerDayPolicyTest, NextMidnightAndDurationsInTheApplicationZone) {
  struct Case {
    const char* instant;
    const char* midnight;
  };
  const Case cases[] = {
      {"2025-03-29T12:00:00+01:00", "2025-03-30T00:00:00+01:00"},  // the night of the spring change
      {"2025-03-30T00:00:00+01:00", "2025-03-31T00:00:00+02:00"},  // a day of 23 hours
      {"2025-10-26T00:00:00+02:00", "2025-10-27T00:00:00+01:00"},  // a day of 25 hours
      {"2025-12-31T23:59:59+01:00", "2026-01-01T00:00:00+01:00"},  // the year rolls over
      {"2024-02-28T08:00:00+01:00", "2024-02-29T00:00:00+01:00"},  // a leap day
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LiveTimerDayPolicy::nextLocalMidnight(coordinatorZone(c.instant)), coordinatorZone(c.midnight))
        << c.instant;
  }
  using std::chrono::minutes;
  EXPECT_FALSE(LiveTimerDayPolicy::isBelowMinimum(minutes(0)));
  EXPECT_TRUE(LiveTimerDayPolicy::isBelowMinimum(minutes(4)));
  EXPECT_FALSE(LiveTimerDayPolicy::isBelowMinimum(minutes(5)));
  EXPECT_TRUE(LiveTimerDayPolicy::hasNoWork(minutes(0)));
  EXPECT_TRUE(LiveTimerDayPolicy::hasNoWork(minutes(-3)));
  EXPECT_EQ(LiveTimerDayPolicy::workDuration(minutes(30), coordinatorZone("2025-01-06T12:00:00+01:00"),
                                             coordinatorZone("2025-01-06T08:00:00+01:00")),
            minutes(210));
}

TEST_F(MidnightCoordinatorTest, RollsOverAtEachMidnightAcrossTheSpringChange) {
  runningSince("2025-03-29T09:00:00+01:00");
  // Half a minute off the minute: the minute check does not coincide with midnight here.
  startAt("2025-03-29T11:00:30Z");
  // Sunday 00:00 in Zurich is 23:00 UTC; the precise timer aims 200 ms past it.
  ASSERT_TRUE(coordinator_->pendingMidnight());
  EXPECT_EQ(*coordinator_->pendingMidnight(), coordinatorZone("2025-03-30T00:00:00+01:00"));
  advanceTo("2025-03-29T23:00:00.199Z");
  EXPECT_TRUE(log_->rollovers.empty());
  advanceTo("2025-03-29T23:00:00.200Z");
  ASSERT_EQ(log_->rollovers.size(), 1u);
  EXPECT_EQ(log_->rollovers[0], coordinatorZone("2025-03-30T00:00:00+01:00"));

  // The Sunday has 23 hours: the next midnight is 22:00 UTC, in summer time.
  EXPECT_EQ(*coordinator_->pendingMidnight(), coordinatorZone("2025-03-31T00:00:00+02:00"));
  advanceTo("2025-03-30T22:00:00.199Z");
  EXPECT_EQ(log_->rollovers.size(), 1u);
  advanceTo("2025-03-30T22:00:00.200Z");
  ASSERT_EQ(log_->rollovers.size(), 2u);
  EXPECT_EQ(log_->rollovers[1], coordinatorZone("2025-03-31T00:00:00+02:00"));
}

TEST_F(MidnightCoordinatorTest, RollsOverAtEachMidnightAcrossTheAutumnChange) {
  runningSince("2025-10-25T20:00:00+02:00");
  startAt("2025-10-25T19:00:00Z");
  advanceTo("2025-10-25T22:00:00.200Z");
  ASSERT_EQ(log_->rollovers.size(), 1u);
  EXPECT_EQ(log_->rollovers[0], coordinatorZone("2025-10-26T00:00:00+02:00"));
  // The Sunday has 25 hours: nothing at 22:00 UTC (a summer-time midnight), the rollover at 23:00 UTC.
  advanceTo("2025-10-26T22:00:00.200Z");
  EXPECT_EQ(log_->rollovers.size(), 1u);
  advanceTo("2025-10-26T23:00:00.200Z");
  ASSERT_EQ(log_->rollovers.size(), 2u);
  EXPECT_EQ(log_->rollovers[1], coordinatorZone("2025-10-27T00:00:00+01:00"));
  EXPECT_EQ(clock_.activeTimers(), 2);  // the next midnight and the wake check, nothing piled up
}

TEST_F(MidnightCoordinatorTest, AMidnightPassedInSleepIsHandledOnceWhenTheMachineWakes) {
  runningSince("2025-06-02T08:00:00+02:00");
  startAt("2025-06-02T10:00:00Z");
  // Suspended over midnight: no timer ran, the wall clock jumped.
  clock_.setNow(coordinatorUtc("2025-06-03T05:30:00Z"));
  coordinator_->recheck();
  QCoreApplication::processEvents();
  ASSERT_EQ(log_->rollovers.size(), 1u);
  EXPECT_EQ(log_->rollovers[0], coordinatorZone("2025-06-03T00:00:00+02:00"));
  // Whatever fires next (the late precise timer, the minute check) finds nothing more to do.
  advanceTo("2025-06-03T05:32:00Z");
  EXPECT_EQ(log_->rollovers.size(), 1u);
  EXPECT_EQ(*coordinator_->pendingMidnight(), coordinatorZone("2025-06-04T00:00:00+02:00"));
}

TEST_F(MidnightCoordinatorTest, TheMinuteCheckFindsAMidnightWithoutAnyCall) {
  runningSince("2025-06-02T08:00:00+02:00");
  startAt("2025-06-02T10:00:00Z");
  clock_.setNow(coordinatorUtc("2025-06-03T05:30:00Z"));
  advanceTo("2025-06-03T05:31:00Z");  // the minute check fires on its own
  ASSERT_EQ(log_->rollovers.size(), 1u);
  EXPECT_EQ(log_->rollovers[0], coordinatorZone("2025-06-03T00:00:00+02:00"));
}

TEST_F(MidnightCoordinatorTest, ARecordingOfSeveralDaysIsClosedDayByDay) {
  runningSince("2025-06-01T15:00:00+02:00");
  startAt("2025-06-02T21:00:00Z");
  advanceTo("2025-06-02T22:00:00.200Z");
  ASSERT_EQ(log_->rollovers.size(), 2u);
  EXPECT_EQ(log_->rollovers[0], coordinatorZone("2025-06-02T00:00:00+02:00"));  // end of its own day
  EXPECT_EQ(log_->rollovers[1], coordinatorZone("2025-06-03T00:00:00+02:00"));
  EXPECT_EQ(log_->timer->startTime, coordinatorZone("2025-06-03T00:00:00+02:00"));
}

TEST_F(MidnightCoordinatorTest, ARefusedRolloverIsNotRetriedInALoop) {
  runningSince("2025-06-01T15:00:00+02:00");
  log_->refuseRollover = true;
  startAt("2025-06-02T21:00:00Z");
  advanceTo("2025-06-02T22:00:00.200Z");
  EXPECT_EQ(log_->rollovers.size(), 1u);
  EXPECT_EQ(log_->timer->startTime, coordinatorZone("2025-06-01T15:00:00+02:00"));
  EXPECT_FALSE(coordinator_->isBusy());
}

TEST_F(MidnightCoordinatorTest, AFailedRolloverIsTriedAgainWithGrowingPausesUntilItSucceeds) {
  runningSince("2025-06-02T15:00:00+02:00");
  log_->failuresLeft = 3;
  startAt("2025-06-02T21:00:30Z");  // the minute check stays off the retry instants
  advanceTo("2025-06-02T22:00:00.200Z");
  ASSERT_EQ(log_->rollovers.size(), 1u);
  ASSERT_TRUE(coordinator_->retryMidnight());
  EXPECT_EQ(*coordinator_->retryMidnight(), coordinatorZone("2025-06-03T00:00:00+02:00"));
  // Pauses of 5, 10 and 20 seconds on the application clock.
  advanceTo("2025-06-02T22:00:05.199Z");
  EXPECT_EQ(log_->rollovers.size(), 1u);
  advanceTo("2025-06-02T22:00:05.200Z");
  EXPECT_EQ(log_->rollovers.size(), 2u);
  advanceTo("2025-06-02T22:00:15.200Z");
  EXPECT_EQ(log_->rollovers.size(), 3u);
  advanceTo("2025-06-02T22:00:35.199Z");
  EXPECT_EQ(log_->rollovers.size(), 3u);
  advanceTo("2025-06-02T22:00:35.200Z");
  ASSERT_EQ(log_->rollovers.size(), 4u);
  EXPECT_EQ(log_->rollovers.back(), coordinatorZone("2025-06-03T00:00:00+02:00"));
  EXPECT_EQ(log_->timer->startTime, coordinatorZone("2025-06-03T00:00:00+02:00"));
  EXPECT_FALSE(coordinator_->retryMidnight());
  EXPECT_FALSE(coordinator_->isBusy());
  // Nothing more until the next midnight.
  advanceTo("2025-06-03T12:00:00Z");
  EXPECT_EQ(log_->rollovers.size(), 4u);
  EXPECT_EQ(clock_.activeTimers(), 2);
}

TEST_F(MidnightCoordinatorTest, RetriesEndWhenTheUserActsOnTheRecording) {
  runningSince("2025-06-02T15:00:00+02:00");
  log_->failuresLeft = 100;
  startAt("2025-06-02T21:00:00Z");
  advanceTo("2025-06-02T22:00:05.200Z");
  ASSERT_EQ(log_->rollovers.size(), 2u);
  // The user clocks out: no recording is left that started before midnight.
  log_->timer.reset();
  advanceTo("2025-06-02T22:10:00Z");
  EXPECT_EQ(log_->rollovers.size(), 2u);
  EXPECT_FALSE(coordinator_->retryMidnight());

  // A new recording started after midnight is none of the failed midnight's business either.
  runningSince("2025-06-03T08:00:00+02:00");
  log_->failuresLeft = 100;
  coordinator_->recheck();
  advanceTo("2025-06-03T12:00:00Z");
  EXPECT_EQ(log_->rollovers.size(), 2u);
}

TEST_F(MidnightCoordinatorTest, PausedRecordings) {
  // Paused yesterday: resolved as soon as it is seen.
  pausedSince("2025-06-01T08:00:00+02:00", "2025-06-01T12:00:00+02:00");
  startAt("2025-06-02T06:00:00Z");
  QCoreApplication::processEvents();
  EXPECT_EQ(log_->resolves, 1);
  EXPECT_TRUE(log_->rollovers.empty());

  // Paused today: left alone until midnight, then resolved instead of rolled over.
  pausedSince("2025-06-02T09:00:00+02:00", "2025-06-02T11:00:00+02:00");
  coordinator_->inspect(log_->timer);
  EXPECT_EQ(log_->resolves, 1);
  advanceTo("2025-06-02T22:00:00.200Z");
  EXPECT_EQ(log_->resolves, 2);
  EXPECT_TRUE(log_->rollovers.empty());
}

TEST_F(MidnightCoordinatorTest, TodaysRunningTimerAndNoTimerAreLeftAloneAndDisposeStopsEverything) {
  startAt("2025-06-02T10:00:00Z");
  advanceTo("2025-06-02T22:00:00.200Z");  // no timer
  EXPECT_TRUE(log_->rollovers.empty());
  runningSince("2025-06-03T00:30:00+02:00");  // started after the midnight being handled
  coordinator_->inspect(log_->timer);
  EXPECT_TRUE(log_->rollovers.empty());
  EXPECT_EQ(log_->resolves, 0);
  coordinator_->dispose();
  EXPECT_EQ(clock_.activeTimers(), 0);
  advanceTo("2025-06-04T22:00:00.200Z");
  EXPECT_TRUE(log_->rollovers.empty());
}

}  // namespace
}  // namespace velmora::test
