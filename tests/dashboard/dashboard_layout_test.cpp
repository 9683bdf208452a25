// The dashboard's layout rules: the grid controller's row numbering and moves, the layout records
// normalised over the allowed cards, where a drop lands and when the grid scrolls along.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "features/dashboard/mappers/dashboard_config_mapper.h"
#include "features/dashboard/models/dashboard_card_definitions.h"
#include "features/dashboard/presentations/dashboard_config_notifier.h"
#include "shared/controls/super_dashboard/controller/super_dashboard_controller.h"
#include "shared/controls/super_dashboard/super_dashboard.h"

namespace velmora::test {
namespace {

// Cards written as "id:column:row" (and "!" at the end for a hidden card).
std::vector<SuperDashboardModel> cardSlots(const QStringList& written) {
  // A missing field reads as 0 through value() and toInt(), so "a" alone becomes card a at column
  // 0, row 0.
  std::vector<SuperDashboardModel> cards;
  for (const QString& slot : written) {
    const QStringList fields = QString(slot).remove(QLatin1Char('!')).split(QLatin1Char(':'));
    SuperDashboardModel card;
    card.id = fields.value(0);
    // The upper-case title lets tests see that a card's other fields travel with it through moves.
    card.title = card.id.toUpper();
    card.column = fields.value(1).toInt();
    card.row = fields.value(2).toInt();
    card.isVisible = !slot.endsWith(QLatin1Char('!'));
    cards.push_back(card);
  }
  return cards;
}

// The inverse of cardSlots, so expectations can be written in the same "id:column:row!" form.
QStringList described(const std::vector<SuperDashboardModel>& cards) {
  QStringList out;
  for (const auto& card : cards)
    out << QStringLiteral("%1:%2:%3%4")
               .arg(card.id)
               .arg(card.column)
               .arg(card.row)
               .arg(card.isVisible ? "" : "!");
  return out;
}

TEST(SuperDashboardController, MovesCountTheTargetColumnAsItWasBeforeTheMove) {
  struct Case {
    const char* name;
    QStringList before;
    QString id;
    int column;
    int index;
    QStringList after;
  };
  // Two columns: a, b, c on the left and x, y on the right, each numbered from row 0.
  const QStringList abc = {"a:0:0", "b:0:1", "c:0:2", "x:1:0", "y:1:1"};
  // The index counts slots in the target column before the card leaves it: moving a to index 2 of
  // a, b, c lands it in the gap before c, giving b, a, c; columns are clamped to 0 or 1 and
  // indexes to the column's ends.
  const std::vector<Case> cases = {
      {"into the gap before C", abc, "a", 0, 2, {"b:0:0", "a:0:1", "c:0:2", "x:1:0", "y:1:1"}},
      {"to the end of its column", abc, "a", 0, 3, {"b:0:0", "c:0:1", "a:0:2", "x:1:0", "y:1:1"}},
      {"one up", abc, "c", 0, 1, {"a:0:0", "c:0:1", "b:0:2", "x:1:0", "y:1:1"}},
      {"onto its own place", abc, "b", 0, 1, abc},
      {"to the top of the other column", abc, "b", 1, 0, {"a:0:0", "c:0:1", "b:1:0", "x:1:1", "y:1:2"}},
      {"a column above 1 is the right one", abc, "a", 5, 1, {"b:0:0", "c:0:1", "x:1:0", "a:1:1", "y:1:2"}},
      {"a negative column is the left one", abc, "y", -3, 0, {"y:0:0", "a:0:1", "b:0:2", "c:0:3", "x:1:0"}},
      {"an index past the end appends", abc, "x", 0, 99, {"a:0:0", "b:0:1", "c:0:2", "x:0:3", "y:1:0"}},
      {"a negative index is the top", abc, "y", 1, -4, {"a:0:0", "b:0:1", "c:0:2", "y:1:0", "x:1:1"}},
      {"left cards come first in the list",
       {"x:1:0", "a:0:0", "y:1:1"},
       "y",
       0,
       0,
       {"y:0:0", "a:0:1", "x:1:0"}},
      {"an emptied column", {"a:0:0", "x:1:0"}, "a", 1, 1, {"x:1:0", "a:1:1"}},
      {"an unknown id changes nothing", abc, "zz", 0, 0, abc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(described(SuperDashboardController::movedCards(cardSlots(c.before), c.id, c.column, c.index)),
              c.after);
  }
}

TEST(SuperDashboardController, NumbersRowsFromTheListOrderAndNotifiesOnlyOnChange) {
  SuperDashboardController controller;
  QSignalSpy changed(&controller, &SuperDashboardController::changed);
  // Columns -1 and 4 are clamped to 0 and 1, and rows are renumbered by list order within each
  // column, so a and b become rows 0 and 1 of column 0, and x and y rows 0 and 1 of column 1; the
  // list comes back ordered by column.
  controller.setCards(cardSlots({"a:-1:7", "x:4:3", "b:0:0", "y:1:9!"}));
  EXPECT_EQ(described(controller.cards()), (QStringList{"a:0:0", "x:1:0", "b:0:1", "y:1:1!"}));
  // Setting the cards signals once.
  EXPECT_EQ(changed.count(), 1);

  controller.toggleVisible(QStringLiteral("nobody"));
  controller.moveCard(QStringLiteral("nobody"), 0, 0);
  // Neither call for an unknown id signals.
  EXPECT_EQ(changed.count(), 1);

  controller.toggleVisible(QStringLiteral("y"));
  EXPECT_TRUE(controller.cards()[3].isVisible);
  controller.moveCard(QStringLiteral("b"), 1, 0);
  // b moves to the top of column 1, pushing x and y down to rows 1 and 2; the toggle and the move
  // signal once each, for three in all.
  EXPECT_EQ(described(controller.cards()), (QStringList{"a:0:0", "b:1:0", "x:1:1", "y:1:2"}));
  EXPECT_EQ(changed.count(), 3);
  // The builders travel with their cards; the title stays.
  EXPECT_EQ(controller.cards()[1].title, QStringLiteral("B"));
}

// Builds layout records from the same written form, keeping only key, column, row and visibility.
std::vector<DashboardCardConfigModel> records(const QStringList& written) {
  std::vector<DashboardCardConfigModel> out;
  for (const auto& card : cardSlots(written)) out.push_back({card.id, card.column, card.row, card.isVisible});
  return out;
}

QStringList described(const std::vector<DashboardCardConfigModel>& cards) {
  QStringList out;
  for (const auto& card : cards)
    out << QStringLiteral("%1:%2:%3%4")
               .arg(card.cardKey)
               .arg(card.columnIndex)
               .arg(card.rowIndex)
               .arg(card.isVisible ? "" : "!");
  return out;
}

TEST(DashboardConfigNotifier, NormalisesTheSavedLayoutOverTheAllowedCards) {
  // The registry's defaults: work time right below events, movements above birthdays on the left.
  const QStringList all = {"worktime_today:1:1", "members_status_overview:0:0",
                           "members_birthdays_upcoming:0:1", "events_upcoming:1:0"};
  // The same registry without the two member cards, as when their module is off.
  const QStringList noMembers = {"worktime_today:1:1", "events_upcoming:1:0"};
  struct Case {
    const char* name;
    QStringList defaults;
    QStringList saved;
    QStringList expected;
  };
  // Saved records override the defaults by key; unknown keys and cards not allowed are dropped; a
  // later record for a key replaces an earlier one; a column outside 0 and 1 removes the card;
  // rows are renumbered by their saved order within each column, so rows 3 and 40 become 0 and 1.
  const std::vector<Case> cases = {
      {"nothing saved: the defaults by column and row",
       all,
       {},
       {"members_status_overview:0:0", "members_birthdays_upcoming:0:1", "events_upcoming:1:0",
        "worktime_today:1:1"}},
      {"two saved cards swap sides, an unknown key is ignored",
       all,
       {"events_upcoming:0:0", "members_status_overview:1:0", "retired_card:0:0"},
       {"events_upcoming:0:0", "members_birthdays_upcoming:0:1", "members_status_overview:1:0",
        "worktime_today:1:1"}},
      {"a later record of the same key wins",
       all,
       {"worktime_today:0:5", "worktime_today:0:9!"},
       {"members_status_overview:0:0", "members_birthdays_upcoming:0:1", "worktime_today:0:2!",
        "events_upcoming:1:0"}},
      {"a saved column 2 drops the card",
       all,
       {"events_upcoming:2:0"},
       {"members_status_overview:0:0", "members_birthdays_upcoming:0:1", "worktime_today:1:0"}},
      {"rows with gaps are numbered again",
       all,
       {"members_status_overview:0:40", "members_birthdays_upcoming:0:3", "events_upcoming:1:8",
        "worktime_today:1:2"},
       {"members_birthdays_upcoming:0:0", "members_status_overview:0:1", "worktime_today:1:0",
        "events_upcoming:1:1"}},
      {"a card of a module no longer enabled is left out",
       noMembers,
       {"members_status_overview:0:0", "events_upcoming:0:0", "worktime_today:0:1!"},
       {"events_upcoming:0:0", "worktime_today:0:1!"}},
      {"a newly allowed card comes at its default place, visible",
       all,
       {"events_upcoming:1:0", "worktime_today:1:1!"},
       {"members_status_overview:0:0", "members_birthdays_upcoming:0:1", "events_upcoming:1:0",
        "worktime_today:1:1!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(described(DashboardConfigNotifier::normalizeCards(records(c.defaults), records(c.saved))),
              c.expected);
  }
}

TEST(DashboardConfigMapper, CarriesEveryFieldBothWaysInListOrder) {
  const auto cards = records({"b:1:0!", "a:0:3"});
  const core::ProtoDashboardConfig message = DashboardConfigMapper::mapProtoDashboardConfig(cards);
  // Traced: "b:1:0!" maps to key b, column 1 and not visible, and "a:0:3" to row 3, in list order.
  ASSERT_EQ(message.cards_size(), 2);
  EXPECT_EQ(message.cards(0).cardkey(), "b");
  EXPECT_EQ(message.cards(0).columnindex(), 1);
  EXPECT_FALSE(message.cards(0).isvisible());
  EXPECT_EQ(message.cards(1).rowindex(), 3);
  const std::vector<core::ProtoDashboardCardConfig> back(message.cards().begin(), message.cards().end());
  // Mapping the message's cards back must give records equal to the ones sent.
  EXPECT_EQ(DashboardConfigMapper::mapDashboardCardConfigs(back), cards);
}

TEST(DashboardPageCards, AppliesTheSavedLayoutByKeyAndComparesWithoutBuilders) {
  const auto allowed = cardSlots({"w:1:1", "m:0:0", "b:0:1", "e:1:0"});
  // The saved layout is matched to the allowed cards by key, keeping the saved order, columns,
  // rows and visibility.
  const auto shown = toSuperDashboardModels(allowed, records({"e:0:0", "b:0:1!", "m:1:0", "w:1:1"}));
  EXPECT_EQ(described(shown), (QStringList{"e:0:0", "b:0:1!", "m:1:0", "w:1:1"}));
  auto rebuilt = shown;
  rebuilt[0].builder = [](QWidget*) { return nullptr; };
  // A changed builder alone does not make the cards differ.
  EXPECT_TRUE(sameDashboardCards(shown, rebuilt));
  rebuilt[1].isVisible = true;
  // A change of visibility does.
  EXPECT_FALSE(sameDashboardCards(shown, rebuilt));
  rebuilt.pop_back();
  // And so does a card fewer.
  EXPECT_FALSE(sameDashboardCards(shown, rebuilt));
}

// What the page shows for a layout from the server: a card whose saved place the layout drops
// (a column other than 0 or 1) shows at its default place, and the cards handed to the grid are
// the ones the grid then holds, so that the page does not hand them over again and again.
TEST(DashboardPageCards, ACardTheLayoutDropsShowsAtItsDefaultPlaceAndTheGridKeepsTheCards) {
  // The registry order, deliberately not sorted by column and row.
  const QStringList all = {"worktime_today:1:1", "members_status_overview:0:0",
                           "members_birthdays_upcoming:0:1", "events_upcoming:1:0"};
  // The registry's cards ordered by column, then row.
  const QStringList defaults = {"members_status_overview:0:0", "members_birthdays_upcoming:0:1",
                                "events_upcoming:1:0", "worktime_today:1:1"};
  struct Case {
    const char* name;
    QStringList saved;
    QStringList shown;
  };
  // Unlike normalizeCards alone, the shown layout puts a card with an out-of-range column back at
  // its default place; rows at the integer limits still order correctly, so the minimum row comes
  // first in column 1.
  const std::vector<Case> cases = {
      {"column 2", {"events_upcoming:2:0"}, defaults},
      {"column -1", {"events_upcoming:-1:0"}, defaults},
      {"column 1000000", {"events_upcoming:1000000:0"}, defaults},
      {"column 2147483647", {"events_upcoming:2147483647:0"}, defaults},
      {"column -2147483648", {"events_upcoming:-2147483648:0"}, defaults},
      {"rows at the ends of the integers",
       {"events_upcoming:1:2147483647", "worktime_today:1:-2147483648"},
       {"members_status_overview:0:0", "members_birthdays_upcoming:0:1", "worktime_today:1:0",
        "events_upcoming:1:1"}},
      {"a dropped card at its default row above a kept one",
       {"members_status_overview:1:0", "events_upcoming:2:0", "worktime_today:1:1!"},
       {"members_birthdays_upcoming:0:0", "events_upcoming:1:0", "members_status_overview:1:1",
        "worktime_today:1:2!"}},
      {"every card dropped",
       {"worktime_today:7:0", "members_status_overview:-1:0", "members_birthdays_upcoming:9:9",
        "events_upcoming:2:0"},
       defaults},
      {"an empty key and a card saved twice",
       {":0:0", "events_upcoming:2:0", "events_upcoming:0:0"},
       {"members_status_overview:0:0", "events_upcoming:0:1", "members_birthdays_upcoming:0:2",
        "worktime_today:1:0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto allowed = cardSlots(all);
    // The normalised records may lack dropped cards; toSuperDashboardModels fills them in from the
    // allowed cards.
    const auto state = DashboardConfigNotifier::normalizeCards(records(all), records(c.saved));
    const auto shown = toSuperDashboardModels(allowed, state);
    EXPECT_EQ(described(shown), c.shown);
    SuperDashboardController grid;
    grid.setCards(shown);
    // The grid's cards after setCards must equal a fresh computation, so the grid renumbers
    // nothing in what the page handed it.
    EXPECT_TRUE(sameDashboardCards(toSuperDashboardModels(allowed, state), grid.cards()))
        << described(grid.cards()).join(' ').toStdString();
  }
}

TEST(SuperDashboardDrop, LandsByTheHalfOfTheCardUnderThePointer) {
  // Three cards of 100 px with 8 px drop zones above each: 8-108, 116-216, 224-324.
  const std::vector<std::pair<int, int>> spans = {{8, 108}, {116, 216}, {224, 324}};
  using Spot = SuperDashboard::DropSpot;
  struct Case {
    const char* name;
    int dragged;
    int y;
    std::optional<Spot> expected;
  };
  // The first card spans 8 to 108 with its middle at 58, so 58 still counts as before and 59 as
  // after; on the dragged card itself there is no spot, but the zone above it still takes the
  // drop.
  const std::vector<Case> cases = {
      {"the zone above the first card", -1, 3, Spot{0, -1, false}},
      {"upper half of the first card", -1, 30, Spot{0, 0, false}},
      {"exactly the middle counts as before", -1, 58, Spot{0, 0, false}},
      {"lower half of the first card", -1, 59, Spot{1, 0, true}},
      {"the zone between the first and second card", -1, 110, Spot{1, -1, false}},
      {"lower half of the last card", -1, 300, Spot{3, 2, true}},
      {"below the last card: the footer", -1, 500, Spot{3, -1, false}},
      {"the dragged card refuses itself", 1, 150, std::nullopt},
      {"the zone next to the dragged card still takes it", 1, 112, Spot{1, -1, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SuperDashboard::dropSpotAt(spans, c.dragged, c.y), c.expected);
  }
  // With no cards, any point inserts at index 0.
  EXPECT_EQ(SuperDashboard::dropSpotAt({}, -1, 40), (Spot{0, -1, false})) << "an empty column";
}

TEST(SuperDashboardDrop, ScrollsAlongWithinEightyPixelsOfAnEdge) {
  struct Case {
    int y;
    int delta;
  };
  // With a height of 600, the edge bands are y below 80 and y above 520; exactly 80 and 520 do not
  // scroll, and the step is 14 px up or down.
  const std::vector<Case> cases = {{0, -14}, {79, -14}, {80, 0}, {300, 0}, {520, 0}, {521, 14}, {600, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(SuperDashboard::autoScrollDelta(c.y, 600), c.delta);
  }
}

}  // namespace
}  // namespace velmora::test
