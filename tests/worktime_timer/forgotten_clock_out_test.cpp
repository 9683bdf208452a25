// The question about a recording still running from an earlier day: when it is asked, what a
// dismissal leaves, and what the answers book.
#include <gtest/gtest.h>

#include <qcorofuture.h>
#include <QAbstractButton>
#include <QFuture>
#include <QPromise>

#include "core/generated/app_localizations.h"
#include "live_timer_scope_fixture.h"
#include "modules/worktime/presentation/dialogs/forgotten_clock_out_dialog.h"
#include "modules/worktime/services/live_timer_lifecycle_coordinator.h"
#include "modules/worktime/state/forgotten_clock_out_watch.h"
#include "modules/worktime/state/live_timer_lifecycle_provider.h"
#include "modules/worktime/state/live_timer_query_provider.h"
#include "shared/dialogs/app_dialog.h"
#include "support/run_task.h"

namespace velmora::test {
namespace {

// A question answered without a person: counts the askings and gives the prepared answer.
struct ClockOutQuestionScript {
  int asked = 0;
  std::optional<ZoneTime> askedStart;
  std::optional<ForgottenClockOutResult> answer;

  ForgottenClockOutQuestion question() {
    return [this](int64_t, ZoneTime start) -> QCoro::Task<std::optional<ForgottenClockOutResult>> {
      ++asked;
      askedStart = start;
      co_return answer;
    };
  }
};

// A question the user leaves open until the test answers it.
struct OpenClockOutQuestion {
  int asked = 0;
  std::optional<ForgottenClockOutResult> answer;
  QPromise<void> answered;

  ForgottenClockOutQuestion question() {
    answered.start();
    return [this](int64_t, ZoneTime) -> QCoro::Task<std::optional<ForgottenClockOutResult>> {
      ++asked;
      QFuture<void> future = answered.future();
      co_await future;
      co_return answer;
    };
  }
  void give(ForgottenClockOutResult result) {
    answer = result;
    answered.finish();
  }
};

class ForgottenClockOutTest : public LiveTimerScopeFixture {
 protected:
  // A recording of Monday evening still runs late on Tuesday; the question about it is open when
  // Wednesday's midnight passes, and the user answers after it.
  void answerAfterMidnight(ForgottenClockOutResult answer) {
    putBackendTimer(backendTimer("2025-06-02T18:30:00+02:00"));
    setNow("2025-06-03T23:50:00+02:00");
    openTenant(1);
    (void)scope().read(liveTimerLifecycleProvider(kTimerTenant));  // the midnight coordinator
    OpenClockOutQuestion open;
    ForgottenClockOutWatch watch(&scope(), open.question());
    watch.watch(kTimerTenant);
    ASSERT_TRUE(pumpUntil([&] { return open.asked == 1; }));

    clock_.advance(11 * 60 * 1000);  // 00:01 on Wednesday: the coordinator's midnight has come
    QCoreApplication::processEvents();
    // Whatever the coordinator does, it does not touch the recording the question is about.
    EXPECT_TRUE(backendHours().empty());
    ASSERT_TRUE(storedBackendTimer());
    EXPECT_EQ(storedBackendTimer()->starttimeutc().seconds(),
              at("2025-06-02T18:30:00+02:00").millisecondsSinceEpoch() / 1000);

    open.give(answer);
    ASSERT_TRUE(pumpUntil([&] { return !watch.isOpen(); }, 10000));
    // The rollover waiting behind the question finds nothing left to roll over.
    const auto coordinator = scope().read(liveTimerLifecycleProvider(kTimerTenant));
    ASSERT_TRUE(pumpUntil([&] { return !coordinator->isBusy() && actions()->isIdle(); }, 10000));
  }
};

TEST_F(ForgottenClockOutTest, ADiscardGivenAfterMidnightDiscardsTheRecordingAskedAbout) {
  answerAfterMidnight(ForgottenClockOutResult{ForgottenClockOutDecision::discard, std::nullopt});
  EXPECT_TRUE(backendHours().empty());
  EXPECT_FALSE(storedBackendTimer());
  EXPECT_FALSE(clientTimer());
  EXPECT_EQ(notices.back().text, QStringLiteral("Die Live-Erfassung vom Vortag wurde verworfen."));
}

TEST_F(ForgottenClockOutTest, AClockOutGivenAfterMidnightBooksTheRecordingAskedAbout) {
  answerAfterMidnight(
      ForgottenClockOutResult{ForgottenClockOutDecision::clockOut, at("2025-06-02T22:00:00+02:00")});
  ASSERT_EQ(backendHours().size(), 1u);
  EXPECT_EQ(backendHours()[0].starttime().seconds(), 18 * 3600 + 30 * 60);
  EXPECT_EQ(backendHours()[0].endtime().seconds(), 22 * 3600);
  EXPECT_EQ(
      AppTime::inAppZone(QDateTime::fromSecsSinceEpoch(backendHours()[0].date().seconds(), Qt::UTC)).day(),
      2);
  EXPECT_FALSE(storedBackendTimer());
  EXPECT_FALSE(clientTimer());
  EXPECT_TRUE(errors.empty());
}

TEST_F(ForgottenClockOutTest, ADismissedQuestionChangesNothingAndReturnsAtTheNextStart) {
  putBackendTimer(backendTimer("2025-06-02T18:30:00+02:00"));
  setNow("2025-06-03T08:00:00+02:00");
  openTenant(1);
  ASSERT_TRUE(clientTimer());

  ClockOutQuestionScript script;  // dismissed: no answer
  {
    ForgottenClockOutWatch watch(&scope(), script.question());
    watch.watch(kTimerTenant);
    ASSERT_TRUE(pumpUntil([&] { return script.asked == 1 && !watch.isOpen(); }));
    EXPECT_EQ(script.askedStart, at("2025-06-02T18:30:00+02:00"));
    // The same recording again (a push, a reload): not asked twice while this client runs.
    scope().notifier(liveTimerProvider(kTimerTenant)).set(*clientTimer());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(script.asked, 1);
  }
  EXPECT_TRUE(storedBackendTimer());
  EXPECT_TRUE(backendHours().empty());
  ASSERT_TRUE(clientTimer());
  EXPECT_EQ(clientTimer()->startTime, at("2025-06-02T18:30:00+02:00"));

  // The next start of the client asks again, and now the user clocks out at 22:00.
  script.answer = ForgottenClockOutResult{ForgottenClockOutDecision::clockOut, at("2025-06-02T22:00:00+02:00")};
  ForgottenClockOutWatch nextRun(&scope(), script.question());
  nextRun.watch(kTimerTenant);
  ASSERT_TRUE(pumpUntil([&] { return script.asked == 2 && !nextRun.isOpen(); }, 10000));
  ASSERT_EQ(backendHours().size(), 1u);
  EXPECT_EQ(backendHours()[0].endtime().seconds(), 22 * 3600);
  EXPECT_FALSE(storedBackendTimer());
  EXPECT_FALSE(clientTimer());
}

TEST_F(ForgottenClockOutTest, OnlyARunningRecordingOfAnEarlierDayIsAskedAbout) {
  ClockOutQuestionScript script;
  script.answer = ForgottenClockOutResult{ForgottenClockOutDecision::discard, std::nullopt};
  putBackendTimer(backendTimer("2025-06-03T07:30:00+02:00"));  // today
  setNow("2025-06-03T08:00:00+02:00");
  openTenant(1);
  ForgottenClockOutWatch watch(&scope(), script.question());
  watch.watch(kTimerTenant);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(script.asked, 0);

  // A paused one of yesterday is the coordinator's, not a question.
  LiveTimerModel paused = *clientTimer();
  paused.startTime = at("2025-06-02T07:30:00+02:00");
  paused.breakStartTime = at("2025-06-02T12:00:00+02:00");
  paused.isRunning = false;
  scope().notifier(liveTimerProvider(kTimerTenant)).set(paused);
  QCoreApplication::processEvents();
  EXPECT_EQ(script.asked, 0);

  // Discarding a running one of yesterday deletes it with an info message.
  putBackendTimer(backendTimer("2025-06-02T07:30:00+02:00"));
  scope().invalidate(liveTimerQueryProvider(kTimerTenant));
  ASSERT_TRUE(pumpUntil([&] { return script.asked == 1 && !watch.isOpen(); }, 10000));
  EXPECT_FALSE(storedBackendTimer());
  EXPECT_TRUE(backendHours().empty());
  EXPECT_EQ(notices.back().text, QStringLiteral("Die Live-Erfassung vom Vortag wurde verworfen."));
}

TEST(ForgottenClockOutDialogTest, ProposalLatestEndAndChosenEnd) {
  AppTime::initialize();
  const ZoneTime evening = AppTime::parse(QStringLiteral("2025-06-02T18:30:00+02:00"));
  const ZoneTime morning = AppTime::parse(QStringLiteral("2025-06-02T07:00:00+02:00"));
  EXPECT_EQ(forgottenClockOutProposal(evening), AppTime::parse(QStringLiteral("2025-06-02T23:59:00+02:00")));
  EXPECT_EQ(forgottenClockOutProposal(morning), AppTime::parse(QStringLiteral("2025-06-02T15:00:00+02:00")));
  EXPECT_EQ(forgottenClockOutEnd(evening, {23, 59}), AppTime::parse(QStringLiteral("2025-06-02T23:59:00+02:00")));
  EXPECT_FALSE(forgottenClockOutEnd(evening, {18, 0}));
  EXPECT_FALSE(forgottenClockOutEnd(evening, {18, 30}));
  // On the autumn Sunday the day has 25 hours; 23:59 is still that day.
  const ZoneTime autumn = AppTime::parse(QStringLiteral("2025-10-26T20:00:00+01:00"));
  EXPECT_EQ(forgottenClockOutLatestEnd(autumn), AppTime::parse(QStringLiteral("2025-10-26T23:59:00+01:00")));
}

TEST(ForgottenClockOutDialogTest, TheButtonsAnswer) {
  AppTime::initialize();
  const ZoneTime start = AppTime::parse(QStringLiteral("2025-06-02T07:00:00+02:00"));
  const AppLocalizations& german = lookupAppLocalizations(QLocale(QStringLiteral("de")));
  QWidget host;
  for (const char* button : {"Ausstempeln vergessen", "Erfassung verwerfen"}) {
    AppDialog::setResponder([button](AppDialog* dialog) {
      if (QAbstractButton* b = dialog->button(QString::fromUtf8(button))) b->click();
    });
    const auto answer = run(showForgottenClockOutDialog(&host, start, german));
    ASSERT_TRUE(answer) << button;
    if (QString::fromUtf8(button) == QStringLiteral("Erfassung verwerfen")) {
      EXPECT_EQ(answer->decision, ForgottenClockOutDecision::discard);
    } else {
      EXPECT_EQ(answer->decision, ForgottenClockOutDecision::clockOut);
      EXPECT_EQ(answer->endUtc, AppTime::parse(QStringLiteral("2025-06-02T15:00:00+02:00")));  // the proposal
    }
  }
  AppDialog::setResponder([](AppDialog* dialog) { dialog->reject(); });
  EXPECT_FALSE(run(showForgottenClockOutDialog(&host, start, german)));
  AppDialog::setResponder(nullptr);
}

}  // namespace
}  // namespace velmora::test
