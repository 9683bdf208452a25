/*
 * Tests the generic context-menu controller with a fake data source: filtering actions by target
 * and visibility, the menu width rule, reporting a choice together with its item, and calling
 * nothing when no menu opens or when the menu is dismissed. open returns a task that finishes once
 * the menu closes, awaited with QCoro::waitFor; the open menu is reached through
 * ContextMenuPresenter::openMenu.
 */
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"

#include <gtest/gtest.h>

#include "shared/qt_printers.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace velmora {
namespace {

enum class HourAction { edit, remove, add, hidden, archive };

struct Record {
  int id;
};

// Returns the same actions for any context and records each choice with the item's id, or no id
// for the empty area.
class FakeSource : public SuperContextMenuDataSource<Record, HourAction> {
 public:
  QList<SuperContextMenuAction<HourAction>> actions;
  QList<std::pair<std::optional<int>, HourAction>> chosen;
  void onActionSelected(const std::optional<Record>& item, HourAction id) override {
    chosen.append({item ? std::optional<int>(item->id) : std::nullopt, id});
  }
  QList<SuperContextMenuAction<HourAction>> actionsForContext(const std::optional<Record>&) override {
    return actions;
  }
};

// As the tests read them, the fifth field is the enabled flag (archive shows disabled) and the
// sixth the visibility flag (hidden is dropped).
QList<SuperContextMenuAction<HourAction>> sampleActions() {
  return {
      {HourAction::edit, ContextMenuTarget::itemOnly, "Edit", 0xe3c9, true, true, {}},
      {HourAction::add, ContextMenuTarget::emptyAreaOnly, "Add", 0xe145, true, true, {}},
      {HourAction::remove, ContextMenuTarget::always, "Delete", 0xe872, true, true, {}},
      {HourAction::hidden, ContextMenuTarget::always, "Hidden", {}, true, false, {}},
      {HourAction::archive, ContextMenuTarget::itemOnly, "Archive", {}, false, true, {}},
  };
}

TEST(ContextMenu, FiltersByTargetAndVisibility) {
  using Controller = SuperContextMenuController<Record, HourAction>;
  auto ids = [](const QList<SuperContextMenuAction<HourAction>>& list) {
    QList<HourAction> out;
    for (const auto& a : list) out << a.id;
    return out;
  };
  // For an item, itemOnly and always actions remain; hidden is dropped while archive stays
  // although disabled.
  EXPECT_EQ(ids(Controller::filterActions(sampleActions(), true)),
            (QList<HourAction>{HourAction::edit, HourAction::remove, HourAction::archive}));
  // For the empty area, emptyAreaOnly and always actions remain.
  EXPECT_EQ(ids(Controller::filterActions(sampleActions(), false)),
            (QList<HourAction>{HourAction::add, HourAction::remove}));
}

TEST(ContextMenu, Width) {
  struct Case {
    const char* what;
    QList<double> captions;
    std::optional<double> fixed;
    double expected;
  };
  // The width is the widest caption plus 44 (150 + 44 = 194), at least 140 and at most 320; a
  // fixed width replaces the captions and is clamped to the same range.
  const Case cases[] = {
      {"short captions: minimum", {30, 50}, {}, 140},
      {"widest caption plus 44", {30, 150}, {}, 194},
      {"caption wider than 320 is cut at 320", {900}, {}, 320},
      {"fixed width", {900}, 220, 220},
      {"fixed width clamped up", {}, 100, 140},
      {"fixed width clamped down", {}, 500, 320},
  };
  for (const auto& tc : cases)
    EXPECT_DOUBLE_EQ(contextMenuWidth(tc.captions, tc.fixed), tc.expected) << tc.what;
}

TEST(ContextMenu, ChoiceIsReportedWithTheItem) {
  QWidget host;
  host.resize(400, 300);
  host.show();
  auto source = std::make_shared<FakeSource>();
  source->actions = sampleActions();
  // A 200-character caption forces the 320 cap and an elided text.
  source->actions[0].label = QString(200, QChar('W'));  // far wider than the menu

  SuperContextMenuController<Record, HourAction> controller(source);
  auto task = controller.open(&host, host.mapToGlobal(QPoint(10, 10)), Record{42});
  QMenu* menu = ContextMenuPresenter::openMenu();
  ASSERT_NE(menu, nullptr);
  const auto entries = menu->actions();
  ASSERT_EQ(entries.size(), 3);  // edit, delete, archive
  EXPECT_EQ(menu->width(), 320);
  EXPECT_TRUE(entries[0]->text().endsWith(QChar(0x2026)));  // cut with an ellipsis
  EXPECT_FALSE(entries[2]->isEnabled());                    // shown, but disabled
  entries[2]->trigger();                                    // a disabled entry cannot be chosen
  entries[1]->trigger();
  // Hiding the menu lets the open task finish, so the recorded choice can be checked.
  menu->hide();
  QCoro::waitFor(task);
  ASSERT_EQ(source->chosen.size(), 1);
  EXPECT_EQ(source->chosen[0].first, 42);
  EXPECT_EQ(source->chosen[0].second, HourAction::remove);
}

TEST(ContextMenu, NothingOpensWithoutApplicableActionsAndDismissCallsNothing) {
  QWidget host;
  auto source = std::make_shared<FakeSource>();
  // The only action is invisible, so nothing applies, no menu opens and the task finishes at once.
  source->actions = {{HourAction::hidden, ContextMenuTarget::always, "Hidden", {}, true, false, {}}};
  SuperContextMenuController<Record, HourAction> controller(source);
  auto none = controller.open(&host, QPoint(), Record{1});
  QCoro::waitFor(none);
  EXPECT_EQ(ContextMenuPresenter::openMenu(), nullptr);

  source->actions = sampleActions();
  // Passing no item selects the empty-area actions.
  auto task = controller.open(&host, QPoint(5, 5), std::nullopt);
  QMenu* menu = ContextMenuPresenter::openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().size(), 2);  // add, delete
  menu->close();
  QCoro::waitFor(task);
  // Closing without a choice reports nothing to the source.
  EXPECT_TRUE(source->chosen.isEmpty());
}

}  // namespace
}  // namespace velmora
