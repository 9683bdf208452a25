// The live capture on the entries tab, driven as a user does: start, pause, resume and clock out
// on the virtual clock; the booked entry reaches the backend and the entries grid, and the day's
// ring and the work tab's balances move.
#include <gtest/gtest.h>

#include <QBarSet>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "modules/worktime/presentation/tabs/worktime_tab_parts.h"
#include "modules/worktime/presentation/tabs/worktime_tabs.h"
#include "modules/worktime/presentation/widgets/timer_monitor_card.h"
#include "modules/worktime/presentation/widgets/worktime_live_controls.h"
#include "modules/worktime/presentation/widgets/worktime_project_selector.h"
#include "modules/worktime/presentation/work_input_live/worktime_input_live_page.h"
#include "modules/worktime/presentation/work_input_live/worktime_live_project_selector.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_input_live_provider.h"
#include "testing/fake_backend/data_store.h"
#include "worktime_app_fixture.h"

namespace velmora::test {
namespace {

// Drives the live-capture page through its buttons. Each accessor returns null until the page and
// its controls exist, so it can be polled inside `pumpUntil`.
class WorktimeLiveRoad : public WorktimeAppFixture {
 protected:
  WorkingInputLiveContent* live() const { return shown<WorkingInputLiveContent>(); }
  QPushButton* mainButton() const {
    return live() && live()->controls() ? live()->controls()->mainButton() : nullptr;
  }
  QPushButton* clockOutButton() const {
    return live() && live()->controls() ? live()->controls()->clockOutButton() : nullptr;
  }
  // Moves the virtual clock and lets the second timer tick once.
  void passMinutes(int minutes) {
    clock_.setNow(clock_.now().addSecs(minutes * 60 - 1));
    clock_.advance(1000);
  }
  // Counts the "hours" records for the tenant in the fake backend. This is the direct proof that a
  // booking arrived.
  int backendHourCount() {
    return static_cast<int>(
        backend().store().records(static_cast<int>(kWorktimeTenant), QStringLiteral("hours")).size());
  }
};

// The clock stands at 10:00 when capture starts. 60 minutes of work, a 15-minute pause and 30 more
// minutes of work end at 11:45, with 1:30 worked.
TEST_F(WorktimeLiveRoad, StartPauseResumeAndClockOutBookTheEntryAndMoveTheRing) {
  openWorktime();
  ASSERT_TRUE(pumpUntil([&] { return mainButton() && mainButton()->isEnabled(); }))
      << (mainButton() ? mainButton()->text().toStdString() : "no controls");
  EXPECT_EQ(mainButton()->text(), QStringLiteral("Start"));
  EXPECT_EQ(clockOutButton()->text(), QStringLiteral("Stop"));
  EXPECT_FALSE(clockOutButton()->isEnabled());
  // The preselection: the article of the last productive entry.
  EXPECT_TRUE(live()->projectButton()->text().contains(QStringLiteral("Gottesdienst")))
      << live()->projectButton()->text().toStdString();
  // Today already has two booked hours (the absence entry) against 8.4 required.
  const QString before = live()->card()->rings()->actualText();
  // The ring counts the two booked hours already on today.
  EXPECT_EQ(before, QStringLiteral("2:00 Stunden"));
  EXPECT_EQ(live()->card()->rings()->balanceLabel(), QStringLiteral("Minus-Stunden"));

  // Taken before the click, so the check below sees a new timer command and not earlier ones.
  const int timerCommands = callCount(communicator::WT_COMMAND_LIVE_TIMER);
  QTest::mouseClick(mainButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil(
      [&] { return mainButton()->text() == QStringLiteral("Pause") && mainButton()->isEnabled(); }));
  EXPECT_GT(callCount(communicator::WT_COMMAND_LIVE_TIMER), timerCommands);
  EXPECT_EQ(clockOutButton()->text(), QStringLiteral("Ausstempeln"));
  EXPECT_TRUE(clockOutButton()->isEnabled());
  EXPECT_TRUE(live()->isTicking());

  passMinutes(60);
  ASSERT_TRUE(pumpUntil([&] { return live()->workLabel()->text() == QStringLiteral("01:00:00"); }))
      << live()->workLabel()->text().toStdString();
  // The ring adds the running hour to the two booked hours: 2:00 + 1:00 = 3:00.
  EXPECT_EQ(live()->card()->rings()->actualText(), QStringLiteral("3:00 Stunden"));

  QTest::mouseClick(mainButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil(
      [&] { return mainButton()->text() == QStringLiteral("Fortsetzen") && mainButton()->isEnabled(); }));
  passMinutes(15);
  ASSERT_TRUE(pumpUntil([&] { return live()->breakLabel()->isVisible(); }));
  EXPECT_EQ(live()->breakLabel()->text(), QStringLiteral("Pause 00:15:00"));
  // During the pause only the break counter moves; the work time stays at one hour.
  EXPECT_EQ(live()->workLabel()->text(), QStringLiteral("01:00:00"));

  QTest::mouseClick(mainButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil(
      [&] { return mainButton()->text() == QStringLiteral("Pause") && mainButton()->isEnabled(); }));
  passMinutes(30);
  ASSERT_TRUE(pumpUntil([&] { return live()->workLabel()->text() == QStringLiteral("01:30:00"); }))
      << live()->workLabel()->text().toStdString();

  // These snapshots let the checks after clocking out expect exactly one more record, one more row
  // and 1.5 more week hours.
  const int hoursBefore = backendHourCount();
  auto* tab = shown<WorktimeEntriesTab>();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(tab->entries()->isVisible());
  const int rowsBefore = tab->entriesModel()->rowCount();
  const double weekBefore = container().read(workWeekOverviewProvider(kWorktimeTenant)).actualHours;
  QTest::mouseClick(clockOutButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] {
    return mainButton()->text() == QStringLiteral("Start") && mainButton()->isEnabled();
  })) << mainButton()->text().toStdString();
  EXPECT_EQ(backendHourCount(), hoursBefore + 1);
  ASSERT_TRUE(pumpUntil([&] { return tab->entriesModel()->rowCount() == rowsBefore + 1; }));
  // The new row in the grid: 1:30 worked from 10:00 to 11:45 with a quarter-hour break.
  const QAbstractItemModel* grid = tab->entries()->model();
  // The new row is appended after the existing ones.
  const int row = rowsBefore;
  QStringList cells;
  for (int column = 0; column < 4; ++column) cells << grid->index(row, column).data().toString();
  EXPECT_EQ(cells, (QStringList{"1:30", "10:00", "11:45", "00:15"})) << cells.join('|').toStdString();
  EXPECT_TRUE(grid->index(row, 4).data().toString().endsWith(QStringLiteral(" / Gottesdienst")))
      << grid->index(row, 4).data().toString().toStdString();
  // The recording is over: its time now counts only as the booked entry.
  EXPECT_TRUE(pumpUntil([&] {
    return live()->workLabel()->text() == QStringLiteral("00:00:00") &&
           live()->card()->rings()->actualText() == QStringLiteral("3:30 Stunden");
  })) << live()->workLabel()->text().toStdString() << " " << live()->card()->rings()->actualText().toStdString();
  EXPECT_FALSE(clockOutButton()->isEnabled());

  // The work tab's week balance counts the booked hour and a half.
  clickTreeRow(QStringLiteral("Arbeit"));
  WorkTimeWorkTab* work = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (work = shown<WorkTimeWorkTab>()) && work->weekBars(); }));
  ASSERT_EQ(work->weekLegend().size(), 3);
  // The legend's second entry is checked against the week total read before clocking out, plus
  // 1.5.
  EXPECT_EQ(work->weekLegend()[1]->text(), AppTime::doubleHoursToFormatted(weekBefore + 1.5, true));
  EXPECT_DOUBLE_EQ(work->weekBars()->at(2), 2.0 + 1.5);  // Wednesday: the absence and the new entry
}

// Leaving the entries page must not leave a content ticking in the background.
TEST_F(WorktimeLiveRoad, TheSecondTimerRunsOnlyWhileTheLiveCaptureIsShown) {
  openWorktime();
  ASSERT_TRUE(pumpUntil([&] { return live() && live()->isTicking(); }));
  // A guarded pointer, because the content may be deleted when the page is replaced.
  QPointer<WorkingInputLiveContent> content = live();
  clickTreeRow(QStringLiteral("Arbeit"));
  ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/worktime/work"); }));
  // The entries page left the stack; a content still around would not tick.
  ASSERT_TRUE(pumpUntil([&] { return shown<WorkingInputLiveContent>() == nullptr; }));
  // Passes whether the content was destroyed or only stopped.
  EXPECT_TRUE(!content || !content->isTicking());
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// A clock-out that the booking rule refuses opens a dialog. Choosing to keep the recording leaves
// it running, and the minutes keep adding up for a later clock-out.
TEST_F(WorktimeLiveRoad, ARefusedClockOutAsksAndKeepingLeavesTheRecordingRunning) {
  openWorktime();
  ASSERT_TRUE(pumpUntil([&] { return mainButton() && mainButton()->isEnabled(); }));
  QTest::mouseClick(mainButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil(
      [&] { return mainButton()->text() == QStringLiteral("Pause") && mainButton()->isEnabled(); }));
  // Five minutes round to nothing on the quarter-hour grid: the rule refuses the booking.
  passMinutes(5);
  const int hoursBefore = backendHourCount();
  QTest::mouseClick(clockOutButton(), Qt::LeftButton);
  QAbstractButton* keep = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (keep = button(QStringLiteral("Erfassung behalten"))) != nullptr; }));
  QPointer<QWidget> dialog = keep->window();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Erfassung nicht speicherbar"));
  EXPECT_TRUE(button(QStringLiteral("Erneut versuchen")));
  EXPECT_TRUE(button(QStringLiteral("Erfassung verwerfen")));
  QTest::mouseClick(keep, Qt::LeftButton);
  // The dialog may close or be deleted; the guarded pointer covers both.
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  // Nothing was booked and the recording goes on.
  ASSERT_TRUE(pumpUntil([&] { return mainButton()->isEnabled(); }));
  EXPECT_EQ(mainButton()->text(), QStringLiteral("Pause"));
  EXPECT_EQ(backendHourCount(), hoursBefore);
  // 5 minutes before the refusal plus 55 after it make one hour on the running recording.
  passMinutes(55);
  ASSERT_TRUE(pumpUntil([&] { return live()->workLabel()->text() == QStringLiteral("01:00:00"); }))
      << live()->workLabel()->text().toStdString();

  // The next clock-out books it.
  QTest::mouseClick(clockOutButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil(
      [&] { return mainButton()->text() == QStringLiteral("Start") && mainButton()->isEnabled(); }));
  EXPECT_EQ(backendHourCount(), hoursBefore + 1);
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// Confirming a new article books the time recorded so far, then starts a fresh recording on the
// chosen article.
TEST_F(WorktimeLiveRoad, SwitchingTheProjectBooksTheRunningRecordingAndStartsOnTheNewArticle) {
  openWorktime();
  ASSERT_TRUE(pumpUntil([&] { return mainButton() && mainButton()->isEnabled(); }));
  QTest::mouseClick(mainButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil(
      [&] { return mainButton()->text() == QStringLiteral("Pause") && mainButton()->isEnabled(); }));
  passMinutes(30);
  const int hoursBefore = backendHourCount();

  QTest::mouseClick(live()->projectButton(), Qt::LeftButton);
  WorktimeLiveProjectSelector* chooser = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (chooser = shownAnywhere<WorktimeLiveProjectSelector>()) != nullptr; }));
  QPointer<QWidget> dialog = chooser->window();
  EXPECT_EQ(chooser->confirmButton()->text(), QStringLiteral("Wechseln"));
  // The other project: its only structure and segment are taken at once; three articles remain.
  QComboBox* project = chooser->selector()->combo(0);
  project->setFocus();
  const int verwaltung = project->findText(QStringLiteral("Verwaltung"));
  ASSERT_GE(verwaltung, 0);
  project->setCurrentIndex(verwaltung);
  // `setCurrentIndex` does not emit `activated`, which Qt sends only for user choices, so the test
  // emits it itself to trigger the cascade.
  emit project->activated(verwaltung);
  QComboBox* article = chooser->selector()->combo(3);
  ASSERT_TRUE(pumpUntil([&] { return article->count() == 3; })) << article->count();
  EXPECT_EQ(chooser->selector()->combo(1)->currentText(), QStringLiteral("Sekretariat"));
  // Switching is refused until an article is chosen.
  EXPECT_FALSE(chooser->confirmButton()->isEnabled());
  const int weiterbildung = article->findText(QStringLiteral("Weiterbildung"));
  article->setCurrentIndex(weiterbildung);
  emit article->activated(weiterbildung);
  ASSERT_TRUE(pumpUntil([&] { return chooser->confirmButton()->isEnabled(); }));
  QTest::mouseClick(chooser->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));

  // The half hour is booked and a new recording runs on the new article.
  ASSERT_TRUE(pumpUntil([&] { return backendHourCount() == hoursBefore + 1; }));
  ASSERT_TRUE(pumpUntil([&] {
    return mainButton()->text() == QStringLiteral("Pause") &&
           live()->projectButton()->accessibleName().contains(QStringLiteral("Weiterbildung"));
  })) << live()->projectButton()->accessibleName().toStdString();
  // The new recording starts from zero and does not carry over the booked half hour.
  EXPECT_EQ(live()->workLabel()->text(), QStringLiteral("00:00:00"));
}

}  // namespace
}  // namespace velmora::test
