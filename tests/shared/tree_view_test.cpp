#include "shared/controls/super_treeview/super_treeview.h"

#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/widgets/super_tree_node_tile.h"

#include <gtest/gtest.h>

#include "shared/qt_printers.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace velmora {
namespace {

SuperTreeNode node(int64_t id, std::optional<int64_t> parent, bool expanded = true) {
  SuperTreeNode n;
  n.id = id;
  n.type = 1;
  if (parent) {
    n.parentId = *parent;
    n.parentType = 1;
  }
  n.title = QStringLiteral("Folder %1").arg(id);
  n.isExpanded = expanded;
  return n;
}

class TreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller.initializeNodes({node(1, {}), node(2, 1), node(3, 2), node(4, 1)});
    view.setTreeController(&controller);
    view.setDragAndDropEnabled(true);
    view.resize(300, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }

  QPoint centreOf(int64_t id) const {
    return view.visualRect(view.treeModel()->indexForKey({id, 1})).center();
  }

  // Sends a drag of `dragged` over and onto the row of `target`.
  bool dropOnto(int64_t dragged, int64_t target) {
    std::unique_ptr<QMimeData> mime(
        view.treeModel()->mimeData({view.treeModel()->indexForKey({dragged, 1})}));
    const QPointF at = centreOf(target);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
    const bool accepted = move.isAccepted();
    QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &drop);
    return accepted;
  }

  SuperTreeviewController controller;
  SuperTreeView view;
};

TEST_F(TreeViewTest, DropReportsTheMoveAndLeavesTheTreeAlone) {
  QList<std::pair<SuperNodeKey, SuperNodeKey>> requests;
  view.onMoveRequested = [&](const SuperNodeKey& dragged, const SuperNodeKey& target) {
    requests.append({dragged, target});
  };
  EXPECT_TRUE(dropOnto(3, 4));
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].first, (SuperNodeKey{3, 1}));
  EXPECT_EQ(requests[0].second, (SuperNodeKey{4, 1}));
  EXPECT_EQ(controller.getNode({3, 1})->parentId, 2);  // not moved by the view

  EXPECT_FALSE(dropOnto(2, 3));  // onto its own child: refused
  EXPECT_FALSE(dropOnto(2, 2));  // onto itself
  EXPECT_EQ(requests.size(), 1);
}

TEST_F(TreeViewTest, ClicksSelectAndToggle) {
  std::optional<SuperTreeNode> reported;
  int reports = 0;
  view.onSelectionChanged = [&](const std::optional<SuperTreeNode>& n) {
    reported = n;
    ++reports;
  };
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(4));
  ASSERT_TRUE(reported.has_value());
  EXPECT_EQ(reported->id, 4);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(4));
  EXPECT_EQ(reports, 1);  // the same node again: no second report

  const QModelIndex parent = view.treeModel()->indexForKey({2, 1});
  ASSERT_TRUE(view.isExpanded(parent));
  const QPoint chevron = SuperTreeNodeTile::expanderRect(view.visualRect(parent)).center();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, chevron);
  EXPECT_FALSE(controller.getNode({2, 1})->isExpanded);
  EXPECT_FALSE(view.isExpanded(parent));
  EXPECT_EQ(controller.selectedKey(), (SuperNodeKey{4, 1}));  // the chevron does not select
}

TEST_F(TreeViewTest, CheckBoxesReportTheCheckedNodes) {
  view.setShowCheckboxes(true);
  QList<int64_t> checked;
  view.onCheckedChanged = [&](const QList<SuperTreeNode>& nodes) {
    checked.clear();
    for (const auto& n : nodes) checked << n.id;
  };
  const QRect row = view.visualRect(view.treeModel()->indexForKey({2, 1}));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, SuperTreeNodeTile::checkBoxRect(row).center());
  EXPECT_EQ(checked, (QList<int64_t>{2, 3}));
}

TEST(TreeView, ExpansionFollowsAControllerRebuild) {
  SuperTreeviewController controller;
  SuperTreeView view;
  view.setTreeController(&controller);
  controller.initializeNodes({node(1, {}, false), node(2, 1), node(3, 2)});
  EXPECT_FALSE(view.isExpanded(view.treeModel()->indexForKey({1, 1})));
  controller.toggleExpanded({1, 1});
  EXPECT_TRUE(view.isExpanded(view.treeModel()->indexForKey({1, 1})));
  EXPECT_TRUE(view.isExpanded(view.treeModel()->indexForKey({2, 1})));
}

}  // namespace
}  // namespace velmora
