// The work-time card of the dashboard on the signed-in application: today's total, the timer
// with its state, and the controls that start and pause the recording; the clock ticks only move
// it while a recording exists.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "modules/worktime/presentation/widgets/worktime_dashboard_card.h"
#include "modules/worktime/presentation/widgets/worktime_live_controls.h"
#include "worktime_app_fixture.h"

namespace velmora::test {
namespace {

class WorktimeDashboardCardRoad : public WorktimeAppFixture {};

// The work-time page is opened first, so its start has loaded today's data before the card is
// built.
TEST_F(WorktimeDashboardCardRoad, ShowsTodayAndFollowsTheRecording) {
  openWorktime();
  // The card reads the same container and tenant as the opened page.
  auto card = std::make_unique<WorktimeDashboardCard>(&container(), kWorktimeTenant);
  card->resize(360, 420);
  card->show();
  ASSERT_TRUE(pumpUntil([&] { return card->totalLabel()->isVisible(); }));
  // 02:00 is today's total before any recording is started.
  EXPECT_EQ(card->totalLabel()->text(), QStringLiteral("02:00"));
  EXPECT_EQ(card->timerLabel()->text(), QStringLiteral("00:00:00"));
  EXPECT_EQ(card->statusLabel()->text(), QStringLiteral("Gestoppt"));
  EXPECT_FALSE(card->warningLabel()->isVisible());
  EXPECT_EQ(card->openButton()->text(), QStringLiteral("Zur Zeiterfassung"));

  QPushButton* main = card->findChild<WorktimeLiveControls*>()->mainButton();
  ASSERT_TRUE(pumpUntil([&] { return main->isEnabled(); }));
  QTest::mouseClick(main, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return card->statusLabel()->text() == QStringLiteral("Läuft"); }));
  // setNow moves the wall clock by 3:04 without firing timers; advance(1000) then fires the
  // one-second tick, so the label shows 3:04 + 1 s = 00:03:05.
  clock_.setNow(clock_.now().addSecs(3 * 60 + 4));
  clock_.advance(1000);
  ASSERT_TRUE(pumpUntil([&] { return card->timerLabel()->text() == QStringLiteral("00:03:05"); }))
      << card->timerLabel()->text().toStdString();
  // The running recording's whole minutes are added to today's total: 02:00 + 3 min.
  EXPECT_EQ(card->totalLabel()->text(), QStringLiteral("02:03"));
  // The same main button now pauses the recording.
  QTest::mouseClick(main, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return card->statusLabel()->text() == QStringLiteral("Pause"); }));
  // 120 s plus the tick's second give 2:01 of break, shown as 00:02, while the paused timer stays
  // at 00:03:05.
  clock_.setNow(clock_.now().addSecs(120));
  clock_.advance(1000);
  ASSERT_TRUE(pumpUntil([&] { return card->breakLabel()->text() == QStringLiteral("00:02"); }))
      << card->breakLabel()->text().toStdString();
  EXPECT_EQ(card->timerLabel()->text(), QStringLiteral("00:03:05"));
}

}  // namespace
}  // namespace velmora::test
