/*
 * Tests the command bar widgets against a real controller: badge text, a narrow bar moving actions
 * into its overflow menu and back, menu entries following controller changes, entries closing the
 * menu before their callback, dropdown and toggle controls writing back, and flyout buttons. Tests
 * that need a layout give the controller a FakeClock and call settle, so debounced layouts run
 * without real waiting. Shown bars wait until the window is exposed before settling, and the later
 * assertions read the state after settling.
 */
#include "shared/controls/super_commandbar/super_commandbar.h"

#include "shared/controls/super_commandbar/widgets/overflow_menu_button.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"

#include <gtest/gtest.h>

#include "platform/time/clock.h"
#include "shared/qt_printers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace velmora {
namespace {

// Values of this enum are given directly as action keys and compared through CommandBarKey(key).
enum class WidgetCmd { save, print, share, filter, view };

// The caption embeds the order, so each button's caption differs. A no-op onPressed gives the
// button a callback; the flyout test below shows an action with no callback starting disabled.
// Collapsible defaults to false, so a narrow bar moves whole actions into the menu instead of
// dropping captions.
CommandBarActionPtr button(WidgetCmd key, int order, double importance, bool collapsible = false) {
  SuperCommandbarAction a;
  a.key = key;
  a.order = order;
  a.importance = importance;
  a.label = QStringLiteral("Action number %1").arg(order);
  a.icon = 0xE047;
  a.isCollapsible = collapsible;
  a.onPressed = [] {};
  return makeCommandBarAction(a);
}

// Lets the bar and its controller settle: posted events run and every pending layout runs out on
// the controller's virtual clock, round after round (a layout may bring new measurements).
void settle(SuperCommandBarController& controller, platform::FakeClock& clock) {
  // Bounded at 20 rounds so a layout that keeps asking for another one cannot loop forever; if it
  // is still pending afterwards the function just returns, and a caller that cares asserts
  // isLayoutPending itself.
  for (int round = 0; round < 20; ++round) {
    // Runs pending deferred deletions explicitly, so widgets scheduled for deletion are destroyed
    // before the next lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Checked before advancing, so a bar that has already settled costs no clock time.
    if (!controller.isLayoutPending()) return;
    // Advancing by exactly the debounce interval fires the pending layout; that layout may bring
    // new measurements and schedule another, hence the next round.
    clock.advance(SuperCommandBarController::kLayoutDebounceMs);
  }
}

// No count, zero and negative counts give no badge; 1 to 99 show the number; anything above 99
// shows "99+".
TEST(CommandBarWidgets, BadgeText) {
  const std::pair<std::optional<int>, std::optional<QString>> cases[] = {{std::nullopt, std::nullopt},
                                                                         {0, std::nullopt},
                                                                         {-3, std::nullopt},
                                                                         {1, "1"},
                                                                         {99, "99"},
                                                                         {100, "99+"}};
  // The streamed value names a failing case, with -99 standing for the case without a count.
  for (const auto& [count, text] : cases) EXPECT_EQ(commandBarBadgeText(count), text) << count.value_or(-99);
}

TEST(CommandBarWidgets, NarrowBarMovesActionsIntoTheMenuAndTheMenuFollowsChanges) {
  platform::FakeClock clock;
  SuperCommandBarController controller(nullptr, &clock);
  controller.setActions(
      {button(WidgetCmd::save, 1, 1000), button(WidgetCmd::print, 2, 200), button(WidgetCmd::share, 3, 400)});
  SuperCommandbar bar(&controller);
  // At 220 the three buttons do not all fit, and print, the least important (200 against 400 and
  // 1000), is the one expected to leave.
  bar.resize(220, SuperCommandbar::kHeight);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  // Widths are reported and the bar lays itself out for its width.
  settle(controller, clock);
  EXPECT_TRUE(controller.measuredWidth(WidgetCmd::save).has_value());
  EXPECT_TRUE(controller.getActionByKey(WidgetCmd::print)->isInOverflowMenu);
  ASSERT_FALSE(controller.isLayoutPending());
  // An action in the overflow menu has no item in the bar, so itemFor returns null for it.
  EXPECT_EQ(bar.itemFor(WidgetCmd::print), nullptr);
  EXPECT_NE(bar.itemFor(WidgetCmd::save), nullptr);
  ASSERT_TRUE(bar.overflowButton()->isVisible());

  QMenu* menu = bar.overflowButton()->overflowMenu();
  // The menu is popped up so that its entries exist while the test inspects them.
  menu->popup(bar.mapToGlobal(QPoint(0, 0)));
  // Looks the entry up afresh on each call, so no pointer to an entry is kept across the
  // controller change below.
  auto entryFor = [&](WidgetCmd key) -> SuperCommandbarItem* {
    for (auto* item : bar.overflowButton()->entries())
      if (item->action()->key == CommandBarKey(key)) return item;
    return nullptr;
  };
  ASSERT_NE(entryFor(WidgetCmd::print), nullptr);
  EXPECT_TRUE(entryFor(WidgetCmd::print)->isInOverflowMenu());
  // In the menu the caption shows even for an icon-only action.
  EXPECT_FALSE(qobject_cast<QAbstractButton*>(entryFor(WidgetCmd::print)->control())->text().isEmpty());
  EXPECT_TRUE(entryFor(WidgetCmd::print)->control()->isEnabled());

  // The change is made while the menu is open, and the looked-up entry must already show it.
  controller.setActionEnabled(WidgetCmd::print, false);  // while the menu is open
  ASSERT_NE(entryFor(WidgetCmd::print), nullptr);
  EXPECT_FALSE(entryFor(WidgetCmd::print)->control()->isEnabled());
  menu->close();

  // Wide again: everything back in the bar, no overflow button.
  bar.resize(900, SuperCommandbar::kHeight);
  // At 900 all three fit, so print returns to the bar and the now-empty menu's button hides.
  settle(controller, clock);
  EXPECT_FALSE(controller.getActionByKey(WidgetCmd::print)->isInOverflowMenu);
  EXPECT_NE(bar.itemFor(WidgetCmd::print), nullptr);
  EXPECT_FALSE(bar.overflowButton()->isVisible());
}

// The item is given a fourth argument, a callback that closes the menu; clicking the entry must
// run it before onPressed.
TEST(CommandBarWidgets, OverflowEntryClosesTheMenuBeforeItsCallback) {
  SuperCommandBarController controller;
  // Starts true, so the test also fails if onPressed never runs.
  bool menuVisibleDuringCallback = true;
  QMenu menu;
  SuperCommandbarAction a;
  a.key = WidgetCmd::save;
  a.label = "Save";
  // The action is placed in the overflow menu, the case this test covers.
  a.isInOverflowMenu = true;
  a.onPressed = [&] { menuVisibleDuringCallback = menu.isVisible(); };
  controller.setActions({makeCommandBarAction(a)});
  menu.popup(QPoint(0, 0));
  SuperCommandbarItem item(controller.actions().first(), &controller, nullptr, [&] { menu.close(); });
  qobject_cast<QAbstractButton*>(item.control())->click();
  EXPECT_FALSE(menuVisibleDuringCallback);
}

TEST(CommandBarWidgets, DropdownAndToggleWriteBackToTheController) {
  SuperCommandBarController controller;
  SuperCommandbarAction view;
  view.key = WidgetCmd::view;
  view.type = CommandBarActionType::dropdown;
  // Ids 1 and 2 sit at indexes 0 and 1, so activating index 1 must report id 2, not the index.
  view.dropdownItems = QList<CommandBarDropdownItem>{{1, "Day", {}}, {2, "Week", {}}};
  view.dropdownSelectedId = 1;
  std::optional<int> changedTo;
  std::optional<int> selectedWhenCalled;
  view.onDropdownChanged = [&](int id) {
    changedTo = id;
    // Reads the controller from inside the callback to prove it already holds the new selection.
    selectedWhenCalled = controller.getActionByKey(WidgetCmd::view)->dropdownSelectedId;
  };
  SuperCommandbarAction filter;
  filter.key = WidgetCmd::filter;
  filter.type = CommandBarActionType::toggleSwitch;
  filter.label = "Only mine";
  std::optional<bool> toggled;
  filter.onToggleChanged = [&](bool v) { toggled = v; };
  controller.setActions({makeCommandBarAction(view), makeCommandBarAction(filter)});

  SuperCommandbarItem dropdown(controller.getActionByKey(WidgetCmd::view), &controller);
  auto* combo = qobject_cast<QComboBox*>(dropdown.control());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentText(), "Day");
  // The signal is emitted directly because QComboBox emits activated only for user choices, not
  // for setCurrentIndex.
  emit combo->activated(1);
  EXPECT_EQ(changedTo, 2);
  EXPECT_EQ(selectedWhenCalled, 2);  // the controller is updated first

  SuperCommandbarItem toggle(controller.getActionByKey(WidgetCmd::filter), &controller);
  // Checking the box programmatically is enough; the item forwards the change to the callback and
  // the controller.
  qobject_cast<QCheckBox*>(toggle.control())->setChecked(true);
  EXPECT_EQ(toggled, true);
  EXPECT_TRUE(controller.getActionByKey(WidgetCmd::filter)->toggleValue);
}

TEST(CommandBarWidgets, FlyoutOpensItsMenuOnlyWithEntries) {
  SuperCommandBarController controller;
  SuperCommandbarAction a;
  a.key = WidgetCmd::share;
  a.type = CommandBarActionType::flyoutButton;
  a.label = "Share";
  int chosen = -1;
  a.onSplitItemSelected = [&](int id) { chosen = id; };
  controller.setActions({makeCommandBarAction(a)});
  // With no split items there is nothing to show, so asking for the menu leaves it unopened.
  SuperCommandbarItem bare(controller.actions().first(), &controller);
  bare.openSplitMenuNow();
  EXPECT_EQ(bare.openSplitMenu(), nullptr);

  controller.replaceAction(controller.actions().first()->copyWithPtr({}));
  SuperCommandbarAction withItems = *controller.actions().first();
  withItems.splitItems = QList<CommandBarDropdownItem>{{5, "Mail", {}}, {6, "Link", {}}};
  SuperCommandbarItem item(makeCommandBarAction(withItems), &controller);
  item.show();
  item.openSplitMenuNow();
  ASSERT_NE(item.openSplitMenu(), nullptr);
  // Triggering the second entry reports its id 6, again an id rather than a position.
  item.openSplitMenu()->actions().at(1)->trigger();
  EXPECT_EQ(chosen, 6);
}

// The documents' add button is a flyout whose page wires its click a moment after the bar shows:
// until then it is disabled (a click did nothing), and a menu closed with Escape over it does not
// open again while the pointer rests there.
TEST(CommandBarWidgets, FlyoutIsUsableOnceWiredAndItsClosedMenuStaysClosedUnderThePointer) {
  // The flyout has split items but neither a press nor a split callback yet.
  platform::FakeClock clock;
  SuperCommandBarController controller(nullptr, &clock);
  SuperCommandbarAction a;
  a.key = WidgetCmd::share;
  a.type = CommandBarActionType::flyoutButton;
  a.label = "Share";
  a.splitItems = QList<CommandBarDropdownItem>{{5, "Mail", {}}, {6, "Link", {}}};
  controller.setActions({makeCommandBarAction(a)});
  SuperCommandbar bar(&controller);
  bar.resize(400, SuperCommandbar::kHeight);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  settle(controller, clock);
  const auto control = [&] {
    SuperCommandbarItem* item = bar.itemFor(WidgetCmd::share);
    return item ? qobject_cast<QPushButton*>(item->control()) : nullptr;
  };
  ASSERT_NE(control(), nullptr);
  EXPECT_FALSE(control()->isEnabled());
  QEvent enter(QEvent::Enter);
  // An enter event on the disabled control must not schedule a hover open.
  QCoreApplication::sendEvent(control(), &enter);
  EXPECT_FALSE(bar.itemFor(WidgetCmd::share)->hoverOpenPending()) << "an unwired button opens no menu";

  int pressed = 0;
  int chosen = -1;
  // Wiring both callbacks through the controller and settling again lets the bar enable the
  // control.
  controller.setCallbackOnAction(WidgetCmd::share, [&] { ++pressed; });
  controller.setCallbackOnSplitAction(WidgetCmd::share, [&](int id) { chosen = id; });
  settle(controller, clock);
  ASSERT_NE(control(), nullptr);
  ASSERT_TRUE(control()->isEnabled());
  // The click lands at x 4, near the left edge, and must count as one press.
  QTest::mouseClick(control(), Qt::LeftButton, {}, QPoint(4, control()->height() / 2));
  EXPECT_EQ(pressed, 1);

  SuperCommandbarItem* item = bar.itemFor(WidgetCmd::share);
  QCoreApplication::sendEvent(control(), &enter);
  EXPECT_FALSE(item->hoverOpenPending()) << "the click answered; resting on the button asks nothing more";
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(control(), &leave);
  const QPoint pointerWas = QCursor::pos();  // later cases find it where it was
  // The scope guard puts the pointer back even if an assertion returns early.
  const auto putBack = qScopeGuard([pointerWas] { QCursor::setPos(pointerWas); });
  // Moves the real cursor onto the control so the enter event that follows finds the pointer over
  // it.
  QCursor::setPos(control()->mapToGlobal(control()->rect().center()));
  QCoreApplication::processEvents();
  QCoreApplication::sendEvent(control(), &enter);
  EXPECT_TRUE(item->hoverOpenPending());
  item->openSplitMenuNow();  // as the pointer's rest does
  ASSERT_NE(item->openSplitMenu(), nullptr);
  // Escape is sent to the menu itself, as a user closing it would.
  QTest::keyClick(item->openSplitMenu(), Qt::Key_Escape);
  EXPECT_TRUE(item->openSplitMenu() == nullptr || !item->openSplitMenu()->isVisible());
  QCoreApplication::sendEvent(control(), &enter);
  EXPECT_FALSE(item->hoverOpenPending()) << "Escape closed the menu for good";
  QCoreApplication::sendEvent(control(), &leave);
  QCoreApplication::sendEvent(control(), &enter);
  EXPECT_TRUE(item->hoverOpenPending()) << "back on the button after leaving it";
  item->openSplitMenuNow();
  ASSERT_NE(item->openSplitMenu(), nullptr);
  // Choosing the first entry reports id 5 and leaves the press count at 1, so a menu choice does
  // not also count as a press.
  item->openSplitMenu()->actions().at(0)->trigger();
  EXPECT_EQ(chosen, 5);
  EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace velmora
