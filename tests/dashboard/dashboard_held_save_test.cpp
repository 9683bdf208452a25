// The dashboard's layout saved while the user signs out or switches to the other parish: the late
// answer, good or bad, says nothing and moves nothing in the other parish.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "app/held_action_rounds.h"
#include "features/dashboard/presentations/dashboard_page.h"
#include "shared/controls/super_dashboard/super_dashboard.h"
#include "shared/controls/super_dashboard/widgets/super_dashboard_card.h"
#include "testing/fake_backend/data_store.h"

namespace velmora::test {
namespace {

// The two cards the held row swaps: at first, events heads the left column, and the work time card
// is dragged onto it.
const QString kEventsCard = QStringLiteral("events_upcoming");
const QString kWorktimeCard = QStringLiteral("worktime_today");

// Runs the held-action rounds on the app fixture, with tokens stored for one user before each
// test.
class DashboardHeldSave : public HeldActionRounds<AppRoadFixture> {
 protected:
  void SetUp() override {
    HeldActionRounds<AppRoadFixture>::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  // Several dashboard pages can be children of the root, so only a visible one counts; null before
  // the root exists or when none is shown.
  DashboardPage* page() const {
    if (!root_) return nullptr;
    for (auto* candidate : root_->findChildren<DashboardPage*>())
      if (candidate->isVisible()) return candidate;
    return nullptr;
  }
  // Null and an empty list while no page is visible, so the polling conditions below can ask
  // before the page appears.
  SuperDashboard* grid() const { return page() ? page()->dashboard() : nullptr; }
  QStringList column(int index) const { return grid() ? grid()->columnIds(index) : QStringList(); }
  // Drags the card by its header onto the upper half of the target card.
  void dragOnto(const QString& id, const QString& target) {
    // The grip point (60, 30) is pressed on the title label, mapped from card to label
    // coordinates, because the press has to start on the header.
    SuperDashboardCard* card = grid()->card(id);
    SuperDashboardCard* onto = grid()->card(target);
    const QPoint grip(60, 30);
    QTest::mousePress(card->titleLabel(), Qt::LeftButton, {}, card->titleLabel()->mapFrom(card, grip));
    QTest::mouseMove(card, grip + QPoint(0, 25));
    // The target point, 25 px into the target card, goes through global coordinates into the
    // dragged card's coordinates, because all move and release events are sent to the dragged
    // card.
    const QPoint upperHalf = card->mapFromGlobal(onto->mapToGlobal(QPoint(60, 25)));
    QTest::mouseMove(card, upperHalf);
    QTest::mouseRelease(card, Qt::LeftButton, {}, upperHalf);
  }
};

TEST_F(DashboardHeldSave, ALayoutSavedWhenTheUserSignsOutOrSwitchesTheParishShowsNothingThere) {
  // Both layout records are copied before any round, so the reset step can put them back after
  // each one.
  const QJsonArray configs101 = backend().store().records(101, QStringLiteral("dashboardConfigs"));
  const QJsonArray configs102 = backend().store().records(102, QStringLiteral("dashboardConfigs"));
  // The action enters edit mode, drags the work time card to the top of column 0, waits for that,
  // and clicks the edit button again to save the layout with the command the rounds hold back.
  const std::vector<HeldActionRow> rows = {
      {"layout saved with Fertig", communicator::PROF_COMMAND_DASHBOARD_CONFIG,
       [this] {
         QTest::mouseClick(page()->editButton(), Qt::LeftButton);
         ASSERT_TRUE(pumpUntil([&] { return page()->isEditing(); }));
         dragOnto(kWorktimeCard, kEventsCard);
         ASSERT_TRUE(pumpUntil([&] { return column(0).value(0) == kWorktimeCard; }));
         QTest::mouseClick(page()->editButton(), Qt::LeftButton);
       }},
  };
  runHeldActionRounds(
      rows, HeldActionScreens{
                [this] {
                  openApp();
                  // Waits up to 20000 ms for a visible grid whose left column holds cards, then
                  // checks that the starting layout has events on top.
                  ASSERT_TRUE(pumpUntil([&] { return grid() && grid()->isVisible() && !column(0).isEmpty(); },
                                        20000));
                  ASSERT_EQ(column(0).value(0), kEventsCard);
                },
                [this] {
                  // The other parish keeps its own layout, out of edit mode.
                  QStringList left;
                  // Each leftover is named in the returned list; an empty list means the held save
                  // showed nothing in the other parish.
                  if (column(0).value(0) == kWorktimeCard) left << QStringLiteral("the moved card on top");
                  if (page() && page()->isEditing()) left << QStringLiteral("edit mode");
                  return left;
                },
                [this, configs101, configs102] {
                  // Restores the layouts copied before the rounds, so each round starts from the
                  // same records.
                  backend().store().put(101, QStringLiteral("dashboardConfigs"), configs101);
                  backend().store().put(102, QStringLiteral("dashboardConfigs"), configs102);
                }});
}

}  // namespace
}  // namespace velmora::test
