/*
 * Checks that the item model over a tree controller stays consistent with it. Qt's model tester
 * watches every change, each index maps back to its node and key, a node change reaches only its
 * row, check boxes write through to the controller, and drag data carries a node key. Each test
 * drives the controller and reads the result from the model.
 */
#include "shared/controls/super_treeview/super_tree_model.h"

#include <gtest/gtest.h>

#include "shared/qt_printers.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSet>
#include <QSignalSpy>

#include <memory>

namespace velmora {
namespace {

// parentType defaults to 1, the folder type; pass 0 to hang a node under a type-0 root.
SuperTreeNode node(int64_t id, int type, std::optional<int64_t> parentId, int parentType = 1) {
  SuperTreeNode n;
  n.id = id;
  n.type = type;
  if (parentId) {
    n.parentId = *parentId;
    n.parentType = parentType;
  }
  n.title = QStringLiteral("N%1").arg(id);
  return n;
}

// Every index of the model, depth-first.
QList<QModelIndex> allIndexes(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
  QList<QModelIndex> result;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    result << index;
    result << allIndexes(model, index);
  }
  return result;
}

TEST(TreeModel, StaysConsistentThroughEveryChange) {
  SuperTreeviewController c;
  SuperTreeModel model(&c);
  model.setCheckable(true);
  // Fatal mode stops the test at the first inconsistency the tester sees during any change.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

  // The same id under two types, a few levels deep.
  c.initializeNodes({node(1, 0, {}), node(1, 1, 1, 0), node(2, 1, 1), node(3, 1, 2), node(4, 1, 1)});
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(allIndexes(model).size(), 5);
  c.addNode(node(5, 1, 3));
  c.moveNode(SuperNodeKey{4, 1}, SuperNodeKey{2, 1});
  c.toggleExpanded(SuperNodeKey{1, 0});
  c.selectNode(SuperNodeKey{3, 1});
  c.toggleCheckedRecursive(SuperNodeKey{1, 1}, true);
  c.updateNode(c.getNode(SuperNodeKey{5, 1})->copyWith({.title = QString("renamed")}));
  c.deleteSubtree(SuperNodeKey{2, 1});
  c.moveNode(std::nullopt, SuperNodeKey{4, 1});

  const auto indexes = allIndexes(model);
  QSet<quintptr> ids;
  for (const auto& index : indexes) {
    ids.insert(index.internalId());
    const SuperTreeNode* n = model.nodeAt(index);
    ASSERT_NE(n, nullptr);
    // Each index must round-trip through its node's key, and its row count must equal that node's
    // child count.
    EXPECT_EQ(model.indexForKey(n->key()), index);
    EXPECT_EQ(model.rowCount(index), n->children.size());
  }
  EXPECT_EQ(ids.size(), indexes.size());  // one identity per node
  // Deleting folder 2's subtree and moving folder 4 to the top leaves two roots: node 1 of type 0,
  // then folder 4.
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.index(1, 0).data().toString(), "N4");
}

TEST(TreeModel, NodeChangesReachTheirRowOnly) {
  SuperTreeviewController c;
  SuperTreeModel model(&c);
  c.initializeNodes({node(1, 0, {}), node(2, 1, 1, 0), node(3, 1, 1, 0)});
  QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  c.toggleExpanded(SuperNodeKey{3, 1});
  ASSERT_EQ(dataChanged.count(), 1);
  // Only the toggled row is reported, and the model is not reset.
  EXPECT_EQ(dataChanged.first().at(0).value<QModelIndex>(), model.indexForKey({3, 1}));
  EXPECT_TRUE(model.indexForKey({3, 1}).data(SuperTreeModel::ExpandedRole).toBool());
  EXPECT_EQ(reset.count(), 0);
}

TEST(TreeModel, CheckBoxGoesThroughTheController) {
  SuperTreeviewController c;
  SuperTreeModel model(&c);
  c.initializeNodes({node(1, 0, {}), node(2, 1, 1, 0), node(3, 1, 2)});
  EXPECT_FALSE(model.index(0, 0).data(Qt::CheckStateRole).isValid());  // no check boxes by default
  model.setCheckable(true);
  QSignalSpy toggled(&model, &SuperTreeModel::checkToggled);
  // Checking folder 2 goes through the controller's recursive check, so its child folder 3 is
  // checked too, and checkToggled fires once.
  ASSERT_TRUE(model.setData(model.indexForKey({2, 1}), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(c.getNode({3, 1})->isChecked);
  EXPECT_EQ(toggled.count(), 1);
}

TEST(TreeModel, MimeDataCarriesTheKey) {
  SuperTreeviewController c;
  SuperTreeModel model(&c);
  // An id beyond 32 bits must survive the round trip through mime data.
  c.initializeNodes({node(1, 0, {}), node(1234567890123, 1, 1, 0)});
  std::unique_ptr<QMimeData> mime(model.mimeData({model.indexForKey({1234567890123, 1})}));
  ASSERT_TRUE(mime);
  EXPECT_EQ(SuperTreeModel::keyFromMimeData(mime.get()), (SuperNodeKey{1234567890123, 1}));
  QMimeData foreign;
  foreign.setText("x");
  // Mime data without a node key yields no key.
  EXPECT_FALSE(SuperTreeModel::keyFromMimeData(&foreign).has_value());
}

}  // namespace
}  // namespace velmora
