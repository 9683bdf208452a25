// The live-timer operations against the fake backend: what they book, what they keep, and that
// the operations of a tenant run one at a time.
#include <gtest/gtest.h>

#include "live_timer_scope_fixture.h"
#include "modules/worktime/services/live_timer_lifecycle_coordinator.h"
#include "modules/worktime/state/live_timer_lifecycle_provider.h"
#include "modules/worktime/state/live_timer_query_provider.h"
#include "support/run_task.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

int64_t actionsTestSeconds(const google::protobuf::Duration& d) {
  return d.seconds();
}

class LiveTimerActionsTest : public LiveTimerScopeFixture {};

TEST_F(LiveTimerActionsTest, ClockOutBooksTheRoundedPeriodAndRemovesTheTimer) {
  // The timer starts at 08:07:59 with a 22-minute pause, and the tenant uses a 15-minute interval.
  // The booking asserted below therefore depends on rounding the start, the end and the pause to
  // quarter hours.
  putBackendTimer(backendTimer("2025-06-02T08:07:59+02:00", std::nullopt, 22));
  setNow("2025-06-02T12:53:10+02:00");
  openTenant(15);
  ASSERT_TRUE(liveValue().hasValue());
  // The id 31 and the project names come straight from the fixture. backendTimer always sets id
  // 31, and openTenant seeds project 1 and article 41 under those names.
  EXPECT_EQ(liveValue().valueOrNull()->liveTimerId, 31);
  EXPECT_EQ(liveValue().valueOrNull()->displaySelectedProjNames, QStringLiteral("Seelsorge / Gottesdienst"));

  const LiveTimerOutcome outcome = run(actions()->finalizeCurrentTimer());
  EXPECT_TRUE(outcome.success) << outcome.message.toStdString();
  const auto booked = backendHours();
  ASSERT_EQ(booked.size(), 1u);
  // 08:07:59 rounds like 08:07 (to 08:00), 12:53 to 13:00, the 22 min pause to 15 min.
  EXPECT_EQ(actionsTestSeconds(booked[0].starttime()), 8 * 3600);
  EXPECT_EQ(actionsTestSeconds(booked[0].endtime()), 13 * 3600);
  EXPECT_EQ(actionsTestSeconds(booked[0].break_()), 15 * 60);
  // Work hours are 13:00 minus 08:00, minus the 15 rounded pause minutes: 5 − 0.25 = 4.75.
  EXPECT_DOUBLE_EQ(booked[0].workhours(), 4.75);
  EXPECT_EQ(booked[0].comment(), "Predigt");
  // A successful clock-out removes the timer from the backend store and from the client, and adds
  // the booked hour to the client's hours.
  EXPECT_FALSE(storedBackendTimer());
  EXPECT_FALSE(clientTimer());
  ASSERT_EQ(clientHours().size(), 1u);
  EXPECT_EQ(clientHours()[0].id, booked[0].id());
  // The live state updates after the timer is removed, not within the action, so the test pumps
  // the event loop until the id drops to 0.
  ASSERT_TRUE(pumpUntil([&] { return liveValue().valueOrNull() && liveValue().valueOrNull()->liveTimerId == 0; }));
  EXPECT_FALSE(liveValue().valueOrNull()->startTimeUtc);
}

TEST_F(LiveTimerActionsTest, RulesThatStopAClockOutLeaveTheTimerAsItIs) {
  struct Case {
    int interval;
    int maxHoursWeek;
    const char* message;
  };
  // Intervals 7, 0 and 61 do not divide 60 without a remainder. The 08:00–12:00 period is 4 hours,
  // which is more than a weekly maximum of 2.
  const Case cases[] = {
      {7, 50, "Der konfigurierte Minutenintervall ist ungültig. Er muss die Zahl 60 ohne Rest teilen."},
      {0, 50, "Der konfigurierte Minutenintervall ist ungültig. Er muss die Zahl 60 ohne Rest teilen."},
      {61, 50, "Der konfigurierte Minutenintervall ist ungültig. Er muss die Zahl 60 ohne Rest teilen."},
      {15, 2, "Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden."},
  };
  putBackendTimer(backendTimer("2025-06-02T08:00:00+02:00"));
  setNow("2025-06-02T12:00:00+02:00");
  openTenant();
  for (const auto& c : cases) {
    // Each case replaces only the interval and the weekly maximum, keeping the other config values
    // openTenant uses.
    scope().notifier(worktimeConfigProvider(kTimerTenant)).set(WorktimeConfigModel{c.interval, 7, 10.0, c.maxHoursWeek});
    const LiveTimerOutcome outcome = run(actions()->finalizeCurrentTimer());
    // The whole outcome is compared, so the message must match exactly and neither flag may be
    // set.
    EXPECT_EQ(outcome, (LiveTimerOutcome{QString::fromUtf8(c.message), false, false})) << c.interval;
  }
  // With no config in the store, the clock-out reports a load error instead of a rule message.
  scope().notifier(worktimeConfigProvider(kTimerTenant)).clear();
  const LiveTimerOutcome noConfig = run(actions()->finalizeCurrentTimer());
  EXPECT_TRUE(noConfig.isError);
  EXPECT_EQ(noConfig.message, QStringLiteral("Die Arbeitszeit-Konfiguration konnte nicht geladen werden."));
  // None of the refusals wrote anything: no hours were booked, and the timer still exists on both
  // sides.
  EXPECT_TRUE(backendHours().empty());
  EXPECT_TRUE(storedBackendTimer());
  EXPECT_TRUE(clientTimer());
}

TEST_F(LiveTimerActionsTest, MidnightRolloverBooksTheDayAndRestartsAtMidnight) {
  putBackendTimer(backendTimer("2025-06-02T23:10:00+02:00"));
  // "Now" is 200 ms after midnight, so the rollover is checked just after the day boundary has
  // passed.
  setNow("2025-06-03T00:00:00.200+02:00");
  openTenant(5);
  const ZoneTime midnight = at("2025-06-03T00:00:00+02:00");
  EXPECT_TRUE(run(actions()->rolloverRunningTimerAt(midnight)));
  const auto booked = backendHours();
  ASSERT_EQ(booked.size(), 1u);
  EXPECT_EQ(actionsTestSeconds(booked[0].starttime()), 23 * 3600 + 10 * 60);
  // The end is stored as 23:59:59 so the booking stays on its own day. The work hours still count
  // the full 50 minutes from 23:10 to midnight.
  EXPECT_EQ(actionsTestSeconds(booked[0].endtime()), 23 * 3600 + 59 * 60 + 59);  // on its own day
  // The booking's date is converted back to the app's zone to show that it belongs to the start
  // day, not the day of the rollover.
  EXPECT_EQ(AppTime::inAppZone(QDateTime::fromSecsSinceEpoch(booked[0].date().seconds(), Qt::UTC)).day(), 2);
  EXPECT_NEAR(booked[0].workhours(), 50.0 / 60.0, 1e-9);
  ASSERT_TRUE(clientTimer());
  EXPECT_EQ(clientTimer()->startTime, midnight);
  EXPECT_TRUE(clientTimer()->isRunning);
  ASSERT_TRUE(storedBackendTimer());
  // The backend timer has been restarted at midnight, so the running recording continues into the
  // new day.
  EXPECT_EQ(storedBackendTimer()->starttimeutc().seconds(), midnight.millisecondsSinceEpoch() / 1000);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().kind, WorktimeNotice::Kind::success);
  EXPECT_EQ(notices.back().text, QStringLiteral("Der vorherige Arbeitstag wurde automatisch abgeschlossen."));
}

TEST_F(LiveTimerActionsTest, RolloverWithNothingBookableRestartsAndWarns) {
  // The timer starts two minutes before midnight, and the tenant uses a 15-minute interval. These
  // minutes produce no bookable time, yet the timer still restarts at midnight.
  putBackendTimer(backendTimer("2025-06-02T23:58:00+02:00"));
  setNow("2025-06-03T00:00:00.200+02:00");
  openTenant(15);
  const ZoneTime midnight = at("2025-06-03T00:00:00+02:00");
  EXPECT_TRUE(run(actions()->rolloverRunningTimerAt(midnight)));
  EXPECT_TRUE(backendHours().empty());
  ASSERT_TRUE(clientTimer());
  EXPECT_EQ(clientTimer()->startTime, midnight);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().kind, WorktimeNotice::Kind::warning);
  // This warning is transient, unlike the persistent one shown when a rule refuses the rollover.
  EXPECT_FALSE(notices.back().persistent);
  EXPECT_EQ(notices.back().text, QStringLiteral("Am Tagesende entstand noch keine buchbare Arbeitszeit. Der neue Tag "
                                                "wurde trotzdem gestartet."));
}

TEST_F(LiveTimerActionsTest, ARolloverARuleRefusesKeepsTheStartAndTellsTheUser) {
  // An existing 9.5-hour booking on the start day, plus 20:00 to midnight (4 hours), gives 13.5
  // hours. That exceeds the weekly maximum of 10 passed to openTenant.
  HourModel monday;
  monday.id = 900;
  monday.date = at("2025-06-02T00:00:00+02:00");
  monday.workHours = 9.5;
  putBackendTimer(backendTimer("2025-06-02T20:00:00+02:00"));
  setNow("2025-06-03T00:00:00.200+02:00");
  openTenant(5, 10, {monday});
  // A refused rollover returns false and leaves the start at 20:00 on both the client and the
  // backend.
  EXPECT_FALSE(run(actions()->rolloverRunningTimerAt(at("2025-06-03T00:00:00+02:00"))));
  EXPECT_TRUE(backendHours().empty());
  ASSERT_TRUE(clientTimer());
  EXPECT_EQ(clientTimer()->startTime, at("2025-06-02T20:00:00+02:00"));
  EXPECT_EQ(storedBackendTimer()->starttimeutc().seconds(), at("2025-06-02T20:00:00+02:00").millisecondsSinceEpoch() / 1000);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().kind, WorktimeNotice::Kind::warning);
  // The rule message is raised as a persistent warning, so it stays until the user deals with it.
  EXPECT_TRUE(notices.back().persistent);
  EXPECT_EQ(notices.back().text, QStringLiteral("Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden."));
}

TEST_F(LiveTimerActionsTest, AFailedMidnightRolloverIsTriedAgainSoTheAfternoonClockOutBooksItsOwnDay) {
  putBackendTimer(backendTimer("2025-06-02T20:00:00+02:00"));
  setNow("2025-06-02T23:59:00+02:00");
  openTenant(5);
  // The first two rollovers fail on the way to the backend.
  fake::ActionFault unavailable;
  // The fault fails the rollover command with INTERNAL only on its first two calls. The third
  // attempt reaches the backend normally.
  unavailable.grpcStatus = grpc::StatusCode::INTERNAL;
  unavailable.times = 2;
  backend().faults().setActionFault(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER, unavailable);
  // Counts only rollover calls that have finished, so a call still in flight does not satisfy a
  // wait.
  const auto rollovers = [&] {
    const auto calls = backend().recorder().calls();
    return std::count_if(calls.begin(), calls.end(), [](const fake::RecordedCall& call) {
      return call.action() == communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER && call.finished;
    });
  };
  const auto coordinator = scope().read(liveTimerLifecycleProvider(kTimerTenant));
  // An attempt has settled once the error count equals the failures so far and both the
  // coordinator and the actions are idle.
  const auto settled = [&](std::size_t failures) {
    return errors.size() == failures && !coordinator->isBusy() && actions()->isIdle();
  };

  // Advancing from 23:59 by one minute plus the coordinator's late margin lets the coordinator
  // start the rollover by itself; no test call triggers it.
  clock_.advance(60 * 1000 + LiveTimerLifecycleCoordinator::kLateMs);  // midnight
  ASSERT_TRUE(pumpUntil([&] { return rollovers() == 1 && settled(1); }, 10000));
  EXPECT_EQ(errors.back(), QStringLiteral("Der Tageswechsel konnte nicht abgeschlossen werden."));
  // Advancing by the first retry delay produces the second attempt, which also fails.
  clock_.advance(LiveTimerLifecycleCoordinator::kFirstRetryMs);
  ASSERT_TRUE(pumpUntil([&] { return rollovers() == 2 && settled(2); }, 10000));
  // Advancing by twice the first delay reaches the third attempt. That attempt succeeds and
  // restarts the timer at midnight.
  clock_.advance(2 * LiveTimerLifecycleCoordinator::kFirstRetryMs);
  const ZoneTime midnight = at("2025-06-03T00:00:00+02:00");
  ASSERT_TRUE(pumpUntil([&] { return clientTimer() && clientTimer()->startTime == midnight; }, 10000));
  EXPECT_EQ(rollovers(), 3);
  EXPECT_EQ(storedBackendTimer()->starttimeutc().seconds(), midnight.millisecondsSinceEpoch() / 1000);

  // The afternoon clock-out must book only 00:00–15:00 on the new day, because the retried
  // rollover already booked the previous day.
  setNow("2025-06-03T15:00:00+02:00");
  ASSERT_TRUE(pumpUntil([&] { return !coordinator->isBusy() && actions()->isIdle(); }));
  EXPECT_TRUE(run(actions()->finalizeCurrentTimer()).success);
  const auto booked = backendHours();
  ASSERT_EQ(booked.size(), 2u);
  EXPECT_EQ(AppTime::inAppZone(QDateTime::fromSecsSinceEpoch(booked[0].date().seconds(), Qt::UTC)).day(), 2);
  EXPECT_EQ(actionsTestSeconds(booked[0].endtime()), 23 * 3600 + 59 * 60 + 59);
  EXPECT_EQ(AppTime::inAppZone(QDateTime::fromSecsSinceEpoch(booked[1].date().seconds(), Qt::UTC)).day(), 3);
  EXPECT_EQ(actionsTestSeconds(booked[1].starttime()), 0);
  EXPECT_EQ(actionsTestSeconds(booked[1].endtime()), 15 * 3600);
  // With no pause, 00:00 to 15:00 is 15.0 hours.
  EXPECT_DOUBLE_EQ(booked[1].workhours(), 15.0);
}

TEST_F(LiveTimerActionsTest, OperationsOfATenantRunOneAtATime) {
  // A clock-out at 23:59:59 and the midnight rollover, started together in both orders: the
  // minutes before midnight are booked once.
  for (const bool clockOutFirst : {true, false}) {
    SCOPED_TRACE(clockOutFirst ? "clock-out first" : "rollover first");
    // The bookings from the previous iteration are cleared, so the single-booking check below
    // holds for each order.
    backend().store().put(static_cast<int>(kTimerTenant), QStringLiteral("hours"), QJsonArray{});
    putBackendTimer(backendTimer("2025-06-02T23:10:00+02:00"));
    setNow("2025-06-02T23:59:59+02:00");
    if (clockOutFirst) {
      openTenant(1);
    } else {
      // The second iteration reuses the open session. Invalidating the query reloads the timer
      // just put into the backend, and the test waits until it shows as running.
      scope().invalidate(liveTimerQueryProvider(kTimerTenant));
      ASSERT_TRUE(pumpUntil([&] { return liveValue().valueOrNull() && liveValue().valueOrNull()->isRunning; }));
    }
    auto timerActions = actions();
    const ZoneTime midnight = at("2025-06-03T00:00:00+02:00");
    std::optional<LiveTimerOutcome> clockedOut;
    std::optional<bool> rolled;
    // Each coroutine stores its result, so the wait below can tell when both operations have
    // finished.
    auto clockOut = [&]() -> QCoro::Task<void> { clockedOut = co_await timerActions->finalizeCurrentTimer(); };
    auto rollover = [&]() -> QCoro::Task<void> { rolled = co_await timerActions->rolloverRunningTimerAt(midnight); };
    // Both operations are started before the event loop is pumped, so they compete for the same
    // tenant's actions object.
    auto first = clockOutFirst ? clockOut() : rollover();
    auto second = clockOutFirst ? rollover() : clockOut();
    ASSERT_TRUE(pumpUntil([&] { return clockedOut && rolled; }, 10000));
    EXPECT_TRUE(timerActions->isIdle());
    ASSERT_EQ(backendHours().size(), 1u);
    EXPECT_EQ(actionsTestSeconds(backendHours()[0].starttime()), 23 * 3600 + 10 * 60);
    if (clockOutFirst) {
      EXPECT_TRUE(clockedOut->success);
      // The clock-out removed the timer, so the rollover that runs after it has nothing to act on.
      EXPECT_FALSE(*rolled);  // nothing left to roll over
      EXPECT_FALSE(storedBackendTimer());
    } else {
      EXPECT_TRUE(*rolled);
      // The rollover restarted the timer at midnight. The clock-out that follows has no bookable
      // time, so it fails and the restarted timer stays stored.
      EXPECT_FALSE(clockedOut->success);  // the restarted recording has nothing to book yet
      ASSERT_TRUE(storedBackendTimer());
    }
  }
}

TEST_F(LiveTimerActionsTest, PausedRecordingOfAnEarlierDay) {
  struct Case {
    int workMinutes;
    bool booked;
    const char* notice;
  };
  const Case cases[] = {
      {4, false, "Die pausierte Erfassung vom Vortag war kürzer als 5 Minuten und wurde verworfen."},
      {5, true, "Die pausierte Erfassung vom Vortag wurde gespeichert."},
      {0, false, "Die pausierte Erfassung vom Vortag enthielt keine Arbeitszeit und wurde verworfen."},
  };
  // "Now" is the next morning, so the paused recording from the day before counts as an earlier
  // day's recording.
  setNow("2025-06-03T07:00:00+02:00");
  openTenant(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.workMinutes);
    backend().store().put(static_cast<int>(kTimerTenant), QStringLiteral("hours"), QJsonArray{});
    // Started 10:00, paused at 10:00 + work + 30 min with 30 min of pauses before.
    const ZoneTime pause = at("2025-06-02T10:30:00+02:00") + minutes(c.workMinutes);
    // The byte array holds the ISO text, so the pointer passed to backendTimer stays valid during
    // the call.
    const QByteArray pauseIso = pause.toIso8601().toLatin1();
    putBackendTimer(backendTimer("2025-06-02T10:00:00+02:00", pauseIso.constData(), 30));
    // Reloading the live query picks up the timer just put into the backend. The test waits until
    // the client holds that timer and loading has finished.
    scope().invalidate(liveTimerQueryProvider(kTimerTenant));
    ASSERT_TRUE(pumpUntil([&] { return clientTimer() && !liveValue().isLoading(); }));
    // Notices from earlier cases are dropped, so the last notice belongs to this case.
    notices.clear();
    EXPECT_TRUE(run(actions()->resolvePausedPreviousDay()));
    EXPECT_EQ(backendHours().size(), c.booked ? 1u : 0u);
    if (c.booked) {
      // The booking ends at the time the pause started. For 5 minutes of work that is 10:35, which
      // is 38100 seconds.
      EXPECT_EQ(actionsTestSeconds(backendHours()[0].endtime()), pause.hour() * 3600 + pause.minute() * 60);
    }
    // The recording is removed whether it was booked or discarded.
    EXPECT_FALSE(storedBackendTimer());
    EXPECT_FALSE(clientTimer());
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().text, QString::fromUtf8(c.notice));
  }
}

TEST_F(LiveTimerActionsTest, AForgottenClockOutEndsOnTheStartDay) {
  putBackendTimer(backendTimer("2025-06-02T18:30:00+02:00"));
  setNow("2025-06-03T08:00:00+02:00");
  openTenant(1);
  // After midnight, before the start, in the future: refused, the timer stays.
  for (const char* end : {"2025-06-03T01:00:00+02:00", "2025-06-02T18:00:00+02:00", "2025-06-03T09:00:00+02:00"}) {
    errors.clear();
    // A refused end returns false and reports exactly one error each time, and no hours are
    // booked.
    EXPECT_FALSE(run(actions()->finishForgottenClockOut(at(end)))) << end;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QStringLiteral("Die gewählte Endzeit ist ungültig."));
  }
  EXPECT_TRUE(backendHours().empty());
  // The latest end the question offers, 23:59, is booked on the start's day.
  EXPECT_TRUE(run(actions()->finishForgottenClockOut(at("2025-06-02T23:59:00+02:00"))));
  ASSERT_EQ(backendHours().size(), 1u);
  EXPECT_EQ(actionsTestSeconds(backendHours()[0].endtime()), 23 * 3600 + 59 * 60);
  EXPECT_FALSE(clientTimer());
  EXPECT_EQ(notices.back().text, QStringLiteral("Die vergessene Ausstempelung wurde gespeichert."));
}

TEST_F(LiveTimerActionsTest, AClockOutOfAnEarlierDaysRecordingEndsAtItsMidnight) {
  putBackendTimer(backendTimer("2025-06-02T20:00:00+02:00"));
  setNow("2025-06-03T09:00:00+02:00");
  openTenant(1);
  // The recording started at 20:00 on the day before "now". The clock-out is cut at the start
  // day's 23:59:59, which gives 4.0 hours instead of running to 09:00.
  EXPECT_TRUE(run(actions()->finalizeCurrentTimer()).success);
  ASSERT_EQ(backendHours().size(), 1u);
  EXPECT_EQ(actionsTestSeconds(backendHours()[0].endtime()), 23 * 3600 + 59 * 60 + 59);
  EXPECT_DOUBLE_EQ(backendHours()[0].workhours(), 4.0);
}

TEST_F(LiveTimerActionsTest, StartPauseResumeAndDiscard) {
  setNow("2025-06-02T08:00:00+02:00");
  openTenant(1);
  // No timer in the backend (DATA_NOT_FOUND): the live state preselects nothing, without error.
  ASSERT_TRUE(liveValue().hasValue());
  EXPECT_FALSE(liveValue().hasError());
  EXPECT_EQ(liveValue().valueOrNull()->liveTimerId, 0);
  // The project is chosen with the seeded ids before starting, because the live state preselects
  // nothing when no timer exists.
  scope().notifier(worktimeInputLiveProvider(kTimerTenant)).setSelectedProject(1, 11, 21, 41);

  EXPECT_TRUE(run(actions()->start()));
  ASSERT_TRUE(clientTimer());
  EXPECT_NE(clientTimer()->id, 0);
  // The new timer carries user id 4711, the same user id the fixture's backend timer uses.
  EXPECT_EQ(clientTimer()->userId, 4711);
  ASSERT_TRUE(pumpUntil([&] { return liveValue().valueOrNull()->startTimeUtc.has_value(); }));

  // After one hour of running, the pause records its start at 09:00.
  clock_.advance(60 * 60 * 1000);
  EXPECT_TRUE(run(actions()->pause()));
  ASSERT_TRUE(storedBackendTimer());
  EXPECT_FALSE(storedBackendTimer()->isrunning());
  EXPECT_EQ(liveValue().valueOrNull()->breakStartTimeUtc, at("2025-06-02T09:00:00+02:00"));

  clock_.advance(20 * 60 * 1000);
  EXPECT_TRUE(run(actions()->resume()));
  EXPECT_TRUE(storedBackendTimer()->isrunning());
  // Resuming after 20 minutes adds those minutes to the pause duration. The work duration stays at
  // the one hour before the pause.
  EXPECT_EQ(storedBackendTimer()->breakduration().seconds(), 20 * 60);
  EXPECT_EQ(scope().notifier(worktimeInputLiveProvider(kTimerTenant)).getWorkDuration(), hours(1));

  errors.clear();
  // A second resume with no pause running fails and reports one error.
  EXPECT_FALSE(run(actions()->resume()));  // no pause running
  EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("Pause kann nicht beendet werden.")});

  // Discarding removes the timer from the backend and the client and posts a notice.
  EXPECT_TRUE(run(actions()->discardPreviousDayTimer()));
  EXPECT_FALSE(storedBackendTimer());
  EXPECT_FALSE(clientTimer());
  EXPECT_EQ(notices.back().text, QStringLiteral("Die Live-Erfassung vom Vortag wurde verworfen."));
}

TEST_F(LiveTimerActionsTest, ALoadFailureOtherThanNoTimerIsAnError) {
  fake::ActionFault fault;
  fault.errorCode = communicator::SYSTEM_UNAVAILABLE;
  fault.errorMessage = "Wartung";
  // The live-timer query fails with a code other than "not found", unlike the empty case in the
  // previous test.
  backend().faults().setActionFault(communicator::WT_QUERY_LIVE_TIMER, fault);
  setNow("2025-06-02T08:00:00+02:00");
  openTenant(1);
  EXPECT_TRUE(liveValue().hasError());
  // The backend's error message is shown as the live state's error text.
  EXPECT_EQ(liveValue().errorText(), QStringLiteral("Wartung"));
}

}  // namespace
}  // namespace velmora::test
