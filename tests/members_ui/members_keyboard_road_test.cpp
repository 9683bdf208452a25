// The members tab driven from the keyboard on the whole application against the fake backend:
// Tab reaches the group tree and the member list, the arrows move in both and open what they land
// on, Enter opens a person; screenshots of the tab in both themes with the list focused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QTest>

#include "app_road_fixture_members.h"
#include "core/providers/theme_provider.h"
#include "modules/members/presentation/drawer/members_drawer.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "platform/router/router.h"
#include "shared/components/elided_label.h"
#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "support/screenshots.h"

using namespace velmora;

namespace {

class MembersKeyboardRoad : public test::MembersAppFixture {
 protected:
  MembersResultView::ListView* shownList() const {
    auto* members = shownMembers<MembersResultView>(QStringLiteral("members_result_view"));
    return members ? members->resultView() : nullptr;
  }
  SuperTreeView* shownTree() const {
    auto* drawer = shownMembers<MembersDrawer>(QStringLiteral("member_drawer_view"));
    return drawer ? drawer->treeView() : nullptr;
  }
  // Whether the backend was asked for the household of `personId`.
  bool familyAskedFor(int64_t personId) {
    return backend()
        .waitForCall(
            [&](const fake::RecordedCall& call) {
              return call.action() == communicator::MEM_QUERY_FAMILY_BY_KEY && call.query &&
                     static_cast<int64_t>(call.query->getid()) == personId;
            },
            5000)
        .has_value();
  }
};

void membersKeyboardScreenshot(QWidget* widget, const QString& name) {
  test::saveScreenshot(widget, name, test::ScreenshotSettle::none);
}

}  // namespace

TEST_F(MembersKeyboardRoad, TabArrowsAndEnterDriveTheTreeAndTheList) {
  openMembers();
  ASSERT_TRUE(pumpUntil([&] { return shownList() && shownList()->rowCount() > 1 && shownTree(); }, 10000));
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

  // Tab goes round the window's controls and stops at the tree and at the list.
  bool treeReached = false;
  bool listReached = false;
  for (int i = 0; i < 80 && !(treeReached && listReached); ++i) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : window_.get(), Qt::Key_Tab);
    treeReached = treeReached || QApplication::focusWidget() == shownTree();
    listReached = listReached || QApplication::focusWidget() == shownList()->listView();
  }
  EXPECT_TRUE(treeReached);
  EXPECT_TRUE(listReached);

  // Down in the tree selects the next node that can be selected; the list shows its people.
  SuperTreeView* tree = shownTree();
  tree->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(pumpUntil([&] { return tree->hasFocus(); }, 2000));
  const std::optional<SuperTreeNode> start = tree->treeController()->selectedNode();
  ASSERT_TRUE(start.has_value());
  int downs = 0;
  for (; downs < 10 && tree->treeController()->selectedKey() == start->key(); ++downs)
    QTest::keyClick(tree, Qt::Key_Down);
  const std::optional<SuperTreeNode> next = tree->treeController()->selectedNode();
  ASSERT_TRUE(next.has_value());
  ASSERT_NE(next->key(), start->key());
  EXPECT_EQ(tree->treeModel()->nodeAt(tree->currentIndex())->key(), next->key());
  ASSERT_TRUE(pumpUntil([&] { return shownList() && shownList()->header()->text() == next->title; }, 10000));
  // Up goes back to where it started.
  for (int i = 0; i < downs; ++i) QTest::keyClick(tree, Qt::Key_Up);
  ASSERT_EQ(tree->treeController()->selectedKey(), start->key());
  ASSERT_TRUE(pumpUntil([&] { return shownList() && shownList()->header()->text() == start->title; }, 10000));
  ASSERT_TRUE(
      pumpUntil([&] { return shownList()->rowCount() > 1 && shownList()->listView()->isVisible(); }, 10000));

  // In the list: Enter opens the focused person, Down the next one; each asks for its household.
  MembersResultView::ListView* list = shownList();
  list->listView()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(pumpUntil([&] { return list->listView()->hasFocus(); }, 2000));
  const int64_t first = list->shownItems()[0].model.bwId;
  const int64_t second = list->shownItems()[1].model.bwId;
  QTest::keyClick(list->listView(), Qt::Key_Return);
  platform::Router* router = root_->app()->router();
  ASSERT_TRUE(
      pumpUntil([&] { return router->location().startsWith(QStringLiteral("/members/%1").arg(first)); }));
  EXPECT_TRUE(familyAskedFor(first));

  // The list keeps the keyboard while the detail opens beside it.
  ASSERT_TRUE(pumpUntil([&] { return shownList() && shownList()->isRowSelected(0); }));
  list = shownList();
  ASSERT_TRUE(pumpUntil([&] { return list->listView()->hasFocus(); }, 2000));
  QTest::keyClick(list->listView(), Qt::Key_Down);
  ASSERT_TRUE(
      pumpUntil([&] { return router->location().startsWith(QStringLiteral("/members/%1").arg(second)); }));
  EXPECT_TRUE(familyAskedFor(second));
  ASSERT_TRUE(pumpUntil([&] { return shownList() && shownList()->isRowSelected(1); }));

  // The focused list in both themes (the screenshots are for looking at).
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    container().notifier(themeControllerProvider).setMode(mode);
    container().flush();
    QCoreApplication::processEvents();
    membersKeyboardScreenshot(window_.get(), mode == ThemeMode::dark ? QStringLiteral("members-dark")
                                                                     : QStringLiteral("members-light"));
  }
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
}
