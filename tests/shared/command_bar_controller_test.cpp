/*
 * Tests the command bar controller. It holds a list of action records, publishes the list through
 * actionsChanged and lays it out for a given width, deciding which actions go into the overflow
 * menu or collapse. Layout requests are debounced on a clock that can be injected, so tests
 * advance a fake clock instead of waiting. The tests cover identity comparison in setActions,
 * ordering, layout flags after replaceAction, measured-width rules, state patches, dropdown
 * selection, handlers tied to the lifetime of their owners, disposal, and date picker labels per
 * locale.
 */
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"

#include "core/utils/app_time.h"
#include "platform/time/clock.h"

#include <gtest/gtest.h>

#include "shared/qt_printers.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

namespace velmora {
namespace {

// A local enum used as action keys; the controller accepts its values as CommandBarKey.
enum class Cmd { add, remove, view, date, refresh };

// Builds a record with key, order and type; the fixed label "label" lets tests see when the
// controller relabels an action.
CommandBarActionPtr action(Cmd key, int order, CommandBarActionType type = CommandBarActionType::button) {
  SuperCommandbarAction a;
  a.key = key;
  a.order = order;
  a.type = type;
  a.label = QStringLiteral("label");
  return makeCommandBarAction(a);
}

// Runs out the layout debounce on the controller's virtual clock.
void passDebounce(platform::FakeClock& clock) {
  // Advancing by exactly the debounce interval fires a layout that was scheduled at the current
  // time.
  clock.advance(SuperCommandBarController::kLayoutDebounceMs);
}

QList<CommandBarKey> keysOf(const SuperCommandBarController& c) {
  QList<CommandBarKey> keys;
  for (const auto& a : c.actions()) keys << a->key;
  return keys;
}

TEST(CommandBarController, SetActionsComparesByIdentity) {
  SuperCommandBarController c;
  const auto a = action(Cmd::add, 1);
  const auto b = action(Cmd::remove, 2);
  // setActions compares records by pointer: the same objects in the same order publish nothing, a
  // new order publishes, and newly built equal records count as a new list and schedule a layout.
  c.setActions({a, b});
  QSignalSpy published(&c, &SuperCommandBarController::actionsChanged);
  c.setActions({a, b});  // same objects, same order
  EXPECT_EQ(published.count(), 0);
  c.setActions({b, a});
  EXPECT_EQ(published.count(), 1);
  c.setActions({action(Cmd::remove, 2), action(Cmd::add, 1)});  // rebuilt but equal: new
  EXPECT_EQ(published.count(), 2);
  EXPECT_TRUE(c.isLayoutPending());
}

TEST(CommandBarController, NewListIsPublishedInOrderEvenWhenTheLayoutLooksTheSame) {
  SuperCommandBarController c;
  c.setActions({action(Cmd::add, 1), action(Cmd::remove, 2)});
  c.layoutActions(0, 800);
  // The same keys in a new list, handed over out of order: its layout has the same flags as the
  // last one, and must still be published sorted.
  c.setActions({action(Cmd::remove, 2), action(Cmd::add, 1)});
  c.layoutActions(0, 800);
  EXPECT_EQ(keysOf(c), (QList<CommandBarKey>{Cmd::add, Cmd::remove}));
}

TEST(CommandBarController, ReplacedActionGetsItsLayoutFlagsOnTheNextLayout) {
  SuperCommandBarController c;
  SuperCommandbarAction wide;
  wide.key = Cmd::add;
  wide.isCollapsible = false;
  SuperCommandbarAction other;
  other.key = Cmd::remove;
  other.isCollapsible = false;
  other.importance = 10;
  // other's importance of 10 makes add the action that moves to the overflow menu when there is
  // not enough room.
  c.setActions({makeCommandBarAction(wide), makeCommandBarAction(other)});
  c.layoutActions(0, 200);  // 2 x 100 + 6 > 168: "add" goes to the menu
  ASSERT_TRUE(c.getActionByKey(Cmd::add)->isInOverflowMenu);
  // The new record does not carry the menu flag; the next layout must compute it again rather than
  // keep it from the old record.
  c.replaceAction(makeCommandBarAction(wide));  // a fresh record, not in the menu
  c.layoutActions(0, 200);
  EXPECT_TRUE(c.getActionByKey(Cmd::add)->isInOverflowMenu);
}

TEST(CommandBarController, MeasuredWidthKeepsTheWidestAndIgnoresSmallChanges) {
  platform::FakeClock clock;
  SuperCommandBarController c(nullptr, &clock);
  c.setActions({action(Cmd::add, 1), action(Cmd::remove, 2)});
  passDebounce(clock);  // let the pending layout pass
  QSignalSpy changed(&c, &SuperCommandBarController::changed);

  struct Step {
    double reported;
    double stored;
    bool relayout;
  };
  // 80 is stored and triggers a relayout; 80.3 is too small a change; 60 is smaller, and the
  // widest value is kept; 80.6 is 0.6 above 80, so it is stored and triggers a relayout.
  const Step steps[] = {{80, 80, true}, {80.3, 80, false}, {60, 80, false}, {80.6, 80.6, true}};
  for (const auto& step : steps) {
    c.layoutActions(0, 800);
    passDebounce(clock);
    // Each step starts from a settled layout, so the pending state reflects only this measurement.
    ASSERT_FALSE(c.isLayoutPending());
    c.updateMeasuredWidth(Cmd::add, step.reported);
    EXPECT_DOUBLE_EQ(*c.measuredWidth(Cmd::add), step.stored) << step.reported;
    EXPECT_EQ(c.isLayoutPending(), step.relayout) << step.reported;
  }
  EXPECT_FALSE(c.allActionsMeasured());
  EXPECT_EQ(changed.count(), 0);
  c.updateMeasuredWidth(Cmd::remove, 50);
  EXPECT_TRUE(c.allActionsMeasured());
  // changed fires once, when the last unmeasured action receives its width.
  EXPECT_EQ(changed.count(), 1);
}

TEST(CommandBarController, LayoutRequestsAreDebounced) {
  platform::FakeClock clock;
  SuperCommandBarController c(nullptr, &clock);
  c.setActions({action(Cmd::add, 2), action(Cmd::remove, 1)});
  c.layoutActions(0, 800);
  QSignalSpy published(&c, &SuperCommandBarController::actionsChanged);
  // Replacing both records gives the coming layout a changed list to publish; the spy is cleared
  // so only that publish is counted.
  c.replaceAction(action(Cmd::add, 2));
  c.replaceAction(action(Cmd::remove, 1));
  published.clear();
  // Each request restarts the pause: five requests 10 ms apart give one layout, a full pause
  // after the last of them.
  for (int i = 0; i < 5; ++i) {
    c.requestLayout();
    clock.advance(SuperCommandBarController::kLayoutDebounceMs / 2);
  }
  EXPECT_EQ(published.count(), 0);
  EXPECT_TRUE(c.isLayoutPending());
  // The last request was half an interval ago; 1 ms short of the full pause nothing is published,
  // and the final 1 ms fires the single layout.
  clock.advance(SuperCommandBarController::kLayoutDebounceMs / 2 - 1);
  EXPECT_EQ(published.count(), 0);
  clock.advance(1);
  EXPECT_FALSE(c.isLayoutPending());
  EXPECT_EQ(published.count(), 1);  // one layout for five requests
  // Published sorted by order: remove(1) before add(2).
  EXPECT_EQ(keysOf(c), (QList<CommandBarKey>{Cmd::remove, Cmd::add}));
}

TEST(CommandBarController, CollapsedBarDoesNotRescheduleWithoutNewMeasurements) {
  platform::FakeClock clock;
  SuperCommandBarController c(nullptr, &clock);
  c.setActions({action(Cmd::add, 1), action(Cmd::remove, 2)});
  c.updateMeasuredWidth(Cmd::add, 150);
  c.updateMeasuredWidth(Cmd::remove, 150);
  passDebounce(clock);
  // Two widths of 150 cannot fit in 260, so add is collapsed.
  c.layoutActions(0, 260);  // "add" collapses and its caption cannot come back at this width
  ASSERT_TRUE(c.isCollapsed(Cmd::add));
  QCoreApplication::processEvents();
  passDebounce(clock);
  EXPECT_FALSE(c.isLayoutPending());
  // No timer remains: a collapsed bar does not keep scheduling layouts that could not change
  // anything.
  EXPECT_EQ(clock.activeTimers(), 0);

  c.layoutActions(0, 260);
  // A new measurement of the collapsed action schedules a layout again.
  c.updateMeasuredWidth(Cmd::add, 151);  // measured in the meantime
  QCoreApplication::processEvents();
  EXPECT_TRUE(c.isLayoutPending());
}

TEST(CommandBarController, StatePatches) {
  platform::FakeClock clock;
  SuperCommandBarController c(nullptr, &clock);
  c.setActions({action(Cmd::add, 1)});
  passDebounce(clock);
  QSignalSpy published(&c, &SuperCommandBarController::actionsChanged);

  // A patch with neither field set changes and publishes nothing.
  c.setState(Cmd::add, {});  // neither value: nothing
  EXPECT_EQ(published.count(), 0);
  EXPECT_FALSE(c.isLayoutPending());

  // Setting a field to the value it already has still publishes the list and schedules a layout.
  c.setState(Cmd::add, {.isEnabled = true});  // already enabled: still republished and relaid
  EXPECT_EQ(published.count(), 1);
  EXPECT_TRUE(c.isLayoutPending());

  c.setState(Cmd::add, {.badgeCount = std::optional<int>(3)});
  EXPECT_EQ(c.getActionByKey(Cmd::add)->badgeCount, 3);
  // badgeCount is an optional of an optional: left out keeps the badge, and an empty inner value
  // removes it.
  c.setState(Cmd::add, {.isEnabled = false});  // badge not given: kept
  EXPECT_EQ(c.getActionByKey(Cmd::add)->badgeCount, 3);
  EXPECT_FALSE(c.getActionByKey(Cmd::add)->isEnabled);
  c.setState(Cmd::add, {.badgeCount = std::optional<int>()});  // explicitly empty: removed
  EXPECT_FALSE(c.getActionByKey(Cmd::add)->badgeCount.has_value());

  // A patch for a key that is not in the list is ignored, and no action is added.
  c.setState(Cmd::view, {.isEnabled = false});  // unknown key
  EXPECT_EQ(c.actions().size(), 1);
}

TEST(CommandBarController, DropdownSelection) {
  const QList<CommandBarDropdownItem> items{{1, "Day", {}}, {2, "Week", {}}, {3, "Month", {}}};
  struct Case {
    const char* name;
    std::optional<int> selected;
    QList<CommandBarDropdownItem> newItems;
    std::optional<int> expected;
  };
  // The selection is kept if its id is still in the new items; otherwise the first new item is
  // selected, so case two moves from 3 to 4. An empty list keeps the old selection.
  const Case cases[] = {
      {"kept_when_present", 2, {{2, "Week", {}}, {4, "Agenda", {}}}, 2},
      {"first_when_missing", 3, {{4, "Agenda", {}}, {1, "Day", {}}}, 4},
      {"first_when_none", std::nullopt, {{4, "Agenda", {}}}, 4},
      {"empty_keeps_selection", 3, {}, 3},
  };
  for (const auto& tc : cases) {
    SuperCommandBarController c;
    SuperCommandbarAction a;
    a.key = Cmd::view;
    a.type = CommandBarActionType::dropdown;
    a.dropdownItems = items;
    a.dropdownSelectedId = tc.selected;
    c.setActions({makeCommandBarAction(a)});
    c.updateDropdownItems(Cmd::view, tc.newItems);
    EXPECT_EQ(c.getActionByKey(Cmd::view)->dropdownSelectedId, tc.expected) << tc.name;
    // The items are replaced in every case, including with an empty list.
    EXPECT_EQ(*c.getActionByKey(Cmd::view)->dropdownItems, tc.newItems) << tc.name;
  }

  // Dropdown operations leave other action types alone.
  SuperCommandBarController c;
  c.setActions({action(Cmd::add, 1)});
  const auto before = c.getActionByKey(Cmd::add);
  c.updateDropdownItems(Cmd::add, items);
  c.updateDropdownSelectedId(Cmd::add, 2);
  // Compared by pointer: the record of a non-dropdown action is not even replaced.
  EXPECT_EQ(c.getActionByKey(Cmd::add), before);
}

TEST(CommandBarController, CallbacksAndDisposal) {
  SuperCommandBarController c;
  c.setActions({action(Cmd::add, 1)});
  int pressed = 0;
  int split = -1;
  c.setCallbackOnAction(Cmd::add, [&] { ++pressed; });
  c.setCallbackOnSplitAction(Cmd::add, [&](int id) { split = id; });
  // The controller installs the handlers into the record's onPressed and onSplitItemSelected, so
  // calling them on the record runs the handlers.
  c.getActionByKey(Cmd::add)->onPressed();
  c.getActionByKey(Cmd::add)->onSplitItemSelected(7);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(split, 7);

  // After dispose every mutator is ignored: the list keeps the same record objects and no layout
  // is scheduled.
  c.dispose();
  EXPECT_FALSE(c.isLayoutPending());
  const auto before = c.actions();
  c.setActionEnabled(Cmd::add, false);
  c.replaceAction(action(Cmd::add, 5));
  c.setActions({action(Cmd::remove, 1)});
  c.requestLayout();
  EXPECT_EQ(c.actions(), before);
  EXPECT_FALSE(c.isLayoutPending());
}

// Handlers set by views: a press goes to the view that set its handler last among those still
// alive. A view replaced by a new one may set its handler after the new one did and then go; the
// action must then act for the new view instead of doing nothing.
TEST(CommandBarController, APressGoesToTheLastLivingOwnersHandler) {
  struct Case {
    const char* name;
    std::vector<int> setBy;  // owners 0..2 set their handler in this order (-1: set without owner)
    std::vector<int> gone;   // owners deleted afterwards
    int pressedBy;           // whose handler runs (-1 unowned, -2 none)
  };
  const Case cases[] = {
      {"the last one set", {0, 1}, {}, 1},
      {"the later one gone", {0, 1}, {1}, 0},
      {"the earlier one gone", {0, 1}, {0}, 1},
      {"set again by the first", {0, 1, 0}, {}, 0},
      {"set again by the first, then gone", {0, 1, 0}, {0}, 1},
      {"every owner gone", {0, 1}, {0, 1}, -2},
      {"an unowned one below the owners", {-1, 0}, {0}, -1},
      {"the newest of three, two gone", {0, 1, 2}, {2, 1}, 0},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    SuperCommandBarController c;
    c.setActions({action(Cmd::add, 1)});
    // Deleting an owner through reset must make the controller drop the handlers that owner set.
    std::vector<std::unique_ptr<QObject>> owners;
    for (int i = 0; i < 3; ++i) owners.push_back(std::make_unique<QObject>());
    // -2 remains only if no handler runs.
    int pressed = -2;
    int split = -2;
    for (const int by : tc.setBy) {
      // -1 passes a null owner: that handler is never dropped, so it still runs when every owner
      // that set a handler after it has gone.
      QObject* owner = by < 0 ? nullptr : owners[by].get();
      c.setCallbackOnAction(
          Cmd::add, [&pressed, by] { pressed = by; }, owner);
      c.setCallbackOnSplitAction(
          Cmd::add, [&split, by](int) { split = by; }, owner);
    }
    for (const int gone : tc.gone) owners[gone].reset();
    c.getActionByKey(Cmd::add)->onPressed();
    c.getActionByKey(Cmd::add)->onSplitItemSelected(1);
    EXPECT_EQ(pressed, tc.pressedBy);
    EXPECT_EQ(split, tc.pressedBy);
  }
}

struct DateCase {
  const char* locale;
  CommandBarDateView view;
  const char* expected;
};

TEST(CommandBarController, DatePickerLabels) {
  const QDate wednesday(2026, 3, 11);
  const DateCase cases[] = {
      {"de", CommandBarDateView::day, "11. März 2026"},
      {"en", CommandBarDateView::day, "March 11, 2026"},
      {"fr", CommandBarDateView::day, "11 mars 2026"},
      {"it", CommandBarDateView::day, "11 marzo 2026"},
      {"de", CommandBarDateView::month, "März 2026"},
      {"en", CommandBarDateView::month, "March 2026"},
      {"fr", CommandBarDateView::schedule, "mars 2026"},
      {"it", CommandBarDateView::month, "marzo 2026"},
      // Week ranges always in German, whatever the language.
      {"en", CommandBarDateView::week, "9–15 März 2026"},
      {"fr", CommandBarDateView::workWeek, "9–15 März 2026"},
  };
  // Day, month and schedule labels use the locale's month names; week and work-week ranges are
  // checked in German with every locale.
  for (const auto& tc : cases) {
    EXPECT_EQ(SuperCommandBarController::formatDatePickerLabel(wednesday, tc.locale, tc.view).toStdString(),
              tc.expected)
        << tc.locale << " " << static_cast<int>(tc.view);
  }
  // A week that spans two months and two years.
  EXPECT_EQ(
      SuperCommandBarController::formatDatePickerLabel(QDate(2025, 12, 31), "it", CommandBarDateView::week),
      QString::fromUtf8("29–4 Januar 2026"));
}

TEST(CommandBarController, DatePickerSelectionIsStoredAndLabelled) {
  SuperCommandBarController c;
  c.setActions({action(Cmd::date, 1, CommandBarActionType::datePicker), action(Cmd::add, 2)});
  // fromWallClock turns a calendar day into the ZoneTime that the date picker stores.
  const ZoneTime when = AppTime::fromWallClock(QDate(2026, 3, 11));
  // Storing a selection also relabels the action; in week view the label is the German range even
  // with "en".
  c.updateDatePickerSelected(Cmd::date, when, "en", CommandBarDateView::week);
  EXPECT_EQ(c.getDatePickerSelected(Cmd::date), when);
  EXPECT_EQ(c.getActionByKey(Cmd::date)->label, QString::fromUtf8("9–15 März 2026"));
  // The key is not a date picker, so nothing is stored and its label stays "label".
  c.updateDatePickerSelected(Cmd::add, when, "en");  // not a date picker
  EXPECT_FALSE(c.getDatePickerSelected(Cmd::add).has_value());
  EXPECT_EQ(c.getActionByKey(Cmd::add)->label, "label");
}

}  // namespace
}  // namespace velmora
