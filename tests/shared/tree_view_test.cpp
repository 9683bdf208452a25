#include "shared/controls/super_treeview/super_treeview.h"

#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/widgets/super_tree_node_tile.h"

#include <gtest/gtest.h>

#include "core/utils/server_text.h"
#include "shared/qt_printers.h"
#include "shared/theme/app_theme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace velmora {
namespace {

SuperTreeNode viewNode(int64_t id, std::optional<int64_t> parent, bool expanded = true) {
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
    controller.initializeNodes({viewNode(1, {}), viewNode(2, 1), viewNode(3, 2), viewNode(4, 1)});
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

// The keyboard as a desktop user expects it: the current row moves with the arrows and selects
// what it lands on (as a click would), Right and Left open and close branches or step in and out,
// Enter selects, Space ticks, Escape is left to the page.
TEST_F(TreeViewTest, KeysMoveSelectOpenAndClose) {
  std::vector<int64_t> reported;
  view.onSelectionChanged = [&](const std::optional<SuperTreeNode>& n) {
    if (n) reported.push_back(n->id);
  };
  SuperTreeNode folder = *controller.getNode({4, 1});
  folder.isSelectable = false;
  controller.updateNode(folder);
  view.setFocus();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(1));
  ASSERT_EQ(controller.selectedKey(), (SuperNodeKey{1, 1}));
  const auto current = [&] { return view.treeModel()->nodeAt(view.currentIndex())->id; };

  struct Step {
    Qt::Key key;
    int64_t current;
    int64_t selected;
    bool twoExpanded;
  };
  const Step steps[] = {
      {Qt::Key_Down, 2, 2, true},  {Qt::Key_Down, 3, 3, true},   // down through the open branches
      {Qt::Key_Left, 2, 2, true},                                // a leaf: out to its parent
      {Qt::Key_Left, 2, 2, false},                               // an open branch closes
      {Qt::Key_Down, 4, 2, false},                               // onto a row that cannot be selected
      {Qt::Key_Up, 2, 2, false},   {Qt::Key_Right, 2, 2, true},  // a closed branch opens
      {Qt::Key_Right, 3, 3, true},                               // an open one: to its first child
      {Qt::Key_Up, 2, 2, true},    {Qt::Key_Up, 1, 1, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
    QTest::keyClick(&view, step.key);
    EXPECT_EQ(current(), step.current);
    EXPECT_EQ(controller.selectedKey(), (SuperNodeKey{step.selected, 1}));
    EXPECT_EQ(controller.getNode({2, 1})->isExpanded, step.twoExpanded);
    EXPECT_EQ(view.isExpanded(view.treeModel()->indexForKey({2, 1})), step.twoExpanded);
  }
  EXPECT_EQ(reported, (std::vector<int64_t>{1, 2, 3, 2, 3, 2, 1}));

  // Enter on a row that cannot be selected opens and closes it instead.
  SuperTreeNode two = *controller.getNode({2, 1});
  two.isSelectable = false;
  controller.updateNode(two);
  QTest::keyClick(&view, Qt::Key_Down);
  ASSERT_EQ(current(), 2);
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_FALSE(controller.getNode({2, 1})->isExpanded);
  EXPECT_EQ(controller.selectedKey(), (SuperNodeKey{1, 1}));

  view.setShowCheckboxes(true);
  QTest::keyClick(&view, Qt::Key_Space);
  EXPECT_TRUE(controller.getNode({2, 1})->isChecked);

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&view, &escape);
  EXPECT_FALSE(escape.isAccepted()) << "Escape goes on to the page";
}

// A selection made elsewhere (the module picks a node) moves the current row with it, without a
// second report; a right click opens the menu without selecting.
TEST_F(TreeViewTest, TheCurrentRowFollowsTheControllersSelection) {
  int reports = 0;
  view.onSelectionChanged = [&](const std::optional<SuperTreeNode>&) { ++reports; };
  controller.selectNode({3, 1});
  EXPECT_EQ(view.currentIndex(), view.treeModel()->indexForKey({3, 1}));
  EXPECT_EQ(reports, 1);
  QTest::keyClick(&view, Qt::Key_Down);
  EXPECT_EQ(controller.selectedKey(), (SuperNodeKey{4, 1}));

  QTest::mouseClick(view.viewport(), Qt::RightButton, {}, centreOf(1));
  EXPECT_EQ(controller.selectedKey(), (SuperNodeKey{4, 1}));
}

// The drawers show two views of one controller: each hears every selection, whichever view or the
// module made it, and a view that goes takes only its own subscription with it.
TEST_F(TreeViewTest, EveryViewOfOneControllerHearsItsSelectionsUntilItGoes) {
  std::vector<int64_t> first;
  std::vector<int64_t> second;
  view.onSelectionChanged = [&](const std::optional<SuperTreeNode>& n) { first.push_back(n ? n->id : 0); };
  auto other = std::make_unique<SuperTreeView>();
  other->onSelectionChanged = [&](const std::optional<SuperTreeNode>& n) { second.push_back(n ? n->id : 0); };
  other->setTreeController(&controller);
  other->resize(300, 400);
  other->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
  second.clear();  // what it heard when it was wired

  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(4));
  QTest::mouseClick(other->viewport(), Qt::LeftButton, {},
                    other->visualRect(other->treeModel()->indexForKey({3, 1})).center());
  controller.clearSelection();
  EXPECT_EQ(first, (std::vector<int64_t>{4, 3, 0}));
  EXPECT_EQ(second, (std::vector<int64_t>{4, 3, 0}));
  EXPECT_EQ(view.currentIndex(), view.treeModel()->indexForKey({3, 1}));  // the row followed the other view

  // The other view goes: this one still hears, and nothing reaches the view that went.
  other.reset();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(2));
  controller.selectNode({4, 1});
  EXPECT_EQ(first, (std::vector<int64_t>{4, 3, 0, 2, 4}));
  EXPECT_EQ(second, (std::vector<int64_t>{4, 3, 0}));

  // A view that lets go of the controller leaves the others hearing.
  auto later = std::make_unique<SuperTreeView>();
  std::vector<int64_t> third;
  later->onSelectionChanged = [&](const std::optional<SuperTreeNode>& n) { third.push_back(n ? n->id : 0); };
  later->setTreeController(&controller);
  third.clear();
  view.setTreeController(nullptr);  // the fixture's view lets go of the controller
  controller.selectNode({1, 1});
  EXPECT_EQ(third, (std::vector<int64_t>{1}));
  EXPECT_EQ(first, (std::vector<int64_t>{4, 3, 0, 2, 4}));
}

// The focused tree outlines its current row in the primary colour; without focus, no outline.
TEST_F(TreeViewTest, TheFocusedRowIsOutlined) {
  controller.selectNode({2, 1});
  const QColor primary = currentTheme().colorScheme.primary;
  const auto outlined = [&] {
    const QRect row = view.visualRect(view.currentIndex());
    const QImage image = view.viewport()->grab().toImage();
    return image.pixelColor(row.left() + 1, row.center().y()) == primary &&
           image.pixelColor(row.right() - 1, row.center().y()) == primary;
  };
  view.clearFocus();
  EXPECT_FALSE(outlined());
  view.activateWindow();
  view.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }));
  EXPECT_TRUE(outlined());
  EXPECT_EQ(view.focusPolicy(), Qt::StrongFocus);
}

// Node titles come from the server: a tool tip shows them as they are, however they look.
TEST_F(TreeViewTest, ToolTipsShowTitlesLiterally) {
  const QString titles[] = {QStringLiteral("<b>x</b>"), QStringLiteral("<a href=\"x\">Chor</a>"),
                            QStringLiteral("<img src=\"x\">"), QStringLiteral("Jung & Alt")};
  for (const QString& title : titles) {
    SCOPED_TRACE(title.toStdString());
    controller.updateNode(controller.getNode({4, 1})->copyWith({.title = title}));
    const QString tip =
        view.treeModel()->data(view.treeModel()->indexForKey({4, 1}), Qt::ToolTipRole).toString();
    QString shown = tip;
    if (Qt::mightBeRichText(tip)) {
      QTextDocument document;
      document.setHtml(tip);
      shown = document.toPlainText();
    }
    EXPECT_EQ(shown, title);
  }
  // A huge title is cut before it is laid out anywhere.
  controller.updateNode(controller.getNode({4, 1})->copyWith({.title = QString(1 << 20, QLatin1Char('g'))}));
  EXPECT_LE(view.treeModel()->data(view.treeModel()->indexForKey({4, 1}), Qt::ToolTipRole).toString().size(),
            kShownServerTextLimit);
  view.viewport()->grab();  // paints the row with the cut title
}

// A right click opens the menu of the clicked node without selecting it; that node is the one
// highlighted while its menu is open and while the dialog its action opened is up, then the
// highlight returns to the selected node.
TEST_F(TreeViewTest, TheMenusNodeIsHighlightedWhileTheMenuActsOnIt) {
  struct Source : SuperContextMenuDataSource<SuperTreeNode, int> {
    QList<SuperContextMenuAction<int>> actionsForContext(const std::optional<SuperTreeNode>&) override {
      return {{0, ContextMenuTarget::itemOnly, QStringLiteral("Umbenennen"), {}, true, true, {}},
              {1, ContextMenuTarget::itemOnly, QStringLiteral("Kopieren"), {}, true, true, {}}};
    }
    void onActionSelected(const std::optional<SuperTreeNode>& item, int action) override {
      chosenFor = item ? item->id : -1;
      if (action != 0) return;
      dialog = new QDialog(window);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->setWindowModality(Qt::WindowModal);
      dialog->open();
    }
    QWidget* window = nullptr;
    QPointer<QDialog> dialog;
    int64_t chosenFor = 0;
  };
  const QColor highlight = currentTheme().colorScheme.secondaryContainer;
  const auto painted = [&] {
    const QImage image = view.viewport()->grab().toImage();
    QList<int64_t> ids;
    for (const int64_t id : {1, 2, 3, 4}) {
      const QRect row = view.visualRect(view.treeModel()->indexForKey({id, 1}));
      if (image.pixelColor(row.right() - 8, row.center().y()) == highlight) ids << id;
    }
    return ids;
  };
  auto source = std::make_shared<Source>();
  source->window = &view;
  view.setContextMenuDataSource<int>(source);

  struct Case {
    const char* what;
    int entry;           // chosen entry, -1: dismissed
    bool closeByAccept;  // how the dialog of "Umbenennen" ends
  };
  const Case cases[] = {{"a dialog answered", 0, true},
                        {"a dialog cancelled", 0, false},
                        {"an action without dialog", 1, false},
                        {"the menu dismissed", -1, false}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    controller.selectNode({2, 1});
    ASSERT_EQ(painted(), (QList<int64_t>{2}));
    const QPoint at = centreOf(4);
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &menuEvent);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, at);
    QMenu* menu = ContextMenuPresenter::openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(painted(), (QList<int64_t>{4}));  // the clicked node, not the selected one
    EXPECT_EQ(view.highlightedKey(), (SuperNodeKey{4, 1}));
    EXPECT_EQ(controller.selectedKey(), (SuperNodeKey{2, 1}));  // nothing selected anew
    if (tc.entry >= 0) {
      menu->actions()[tc.entry]->trigger();
    }
    menu->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ContextMenuPresenter::openMenu() == nullptr; }));
    if (tc.entry == 0) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return source->dialog && source->dialog->isVisible(); }));
      QCoreApplication::processEvents();
      EXPECT_EQ(source->chosenFor, 4);
      EXPECT_EQ(painted(), (QList<int64_t>{4}));  // the dialog acts on it
      if (tc.closeByAccept) {
        source->dialog->accept();
      } else {
        QTest::keyClick(source->dialog, Qt::Key_Escape);
      }
      ASSERT_TRUE(QTest::qWaitFor([&] { return !source->dialog; }));
    }
    const SuperNodeKey selected{2, 1};
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.highlightedKey() == selected; }));
    EXPECT_EQ(source->chosenFor, tc.entry >= 0 ? 4 : 0);
    source->chosenFor = 0;
  }
}

TEST(TreeView, ExpansionFollowsAControllerRebuild) {
  SuperTreeviewController controller;
  SuperTreeView view;
  view.setTreeController(&controller);
  controller.initializeNodes({viewNode(1, {}, false), viewNode(2, 1), viewNode(3, 2)});
  EXPECT_FALSE(view.isExpanded(view.treeModel()->indexForKey({1, 1})));
  controller.toggleExpanded({1, 1});
  EXPECT_TRUE(view.isExpanded(view.treeModel()->indexForKey({1, 1})));
  EXPECT_TRUE(view.isExpanded(view.treeModel()->indexForKey({2, 1})));
}

}  // namespace
}  // namespace velmora
