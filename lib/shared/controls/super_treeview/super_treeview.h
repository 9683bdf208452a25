#pragma once

#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"
#include "shared/controls/super_treeview/controller/super_treeview_controller.h"

#include <QPointer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace velmora {

class SuperTreeModel;
class SuperTreeNodeTile;

// Shows a tree controller: indented rows with expand chevrons, optional check boxes, dragging a node
// onto another (validated with canMoveNode) and a context menu per node. The current row (the one
// with the focus outline) selects its node when it is selectable, whether a click or the keyboard
// moved it: Up and Down move, Right opens a branch or goes to its first child, Left closes it or
// goes to the parent, Enter selects the node (or opens and closes a branch), Space ticks its check
// box; Escape is left to the page. A drop only reports the
// requested move; the module moves the node once the backend accepted it.
class SuperTreeView : public QTreeView {
  Q_OBJECT
 public:
  static constexpr int kIndentation = 16;
  static constexpr int kContextMenuWidth = 220;
  static constexpr int kLongPressMs = 500;

  explicit SuperTreeView(QWidget* parent = nullptr);
  ~SuperTreeView() override;

  void setTreeController(SuperTreeviewController* controller);
  SuperTreeviewController* treeController() const { return controller_; }
  SuperTreeModel* treeModel() const { return model_; }

  void setShowCheckboxes(bool show);
  void setDragAndDropEnabled(bool enabled);
  bool dragAndDropEnabled() const { return dragAndDrop_; }

  std::function<void(const std::optional<SuperTreeNode>&)> onSelectionChanged;
  std::function<void(const QList<SuperTreeNode>&)> onCheckedChanged;
  std::function<void(const SuperNodeKey& dragged, const SuperNodeKey& target)> onMoveRequested;
  // Drops from outside the tree (other views, the desktop): whether the data is taken, and what to
  // do with it on the node under the pointer. Unset: only nodes of the tree are dropped.
  std::function<bool(const QMimeData*)> acceptsExternalDrop;
  std::function<void(const QMimeData*, const SuperTreeNode& target)> onExternalDrop;

  // Opens a node's context menu at a global position; the task ends when the menu closed (and the
  // chosen action was started).
  using ContextMenuHandler =
      std::function<QCoro::Task<void>(QWidget* context, QPoint globalPos, const SuperTreeNode& node)>;
  void setContextMenuHandler(ContextMenuHandler handler) { contextMenuHandler_ = std::move(handler); }
  template <typename A>
  void setContextMenuDataSource(std::shared_ptr<SuperContextMenuDataSource<SuperTreeNode, A>> source) {
    if (!source) {
      contextMenuHandler_ = {};
      return;
    }
    contextMenuHandler_ = [source](QWidget* context, QPoint pos, const SuperTreeNode& node) {
      // One controller per opening; the task runs until the menu closed.
      return [](std::shared_ptr<SuperContextMenuDataSource<SuperTreeNode, A>> s, QPointer<QWidget> ctx, QPoint p,
                SuperTreeNode n) -> QCoro::Task<void> {
        SuperContextMenuController<SuperTreeNode, A> controller(s, kContextMenuWidth);
        co_await controller.open(ctx, p, n);
      }(source, context, pos, node);
    };
  }

  // The node drawn highlighted: the one a context menu acts on while its menu is open and while
  // the dialog its action opened is up, otherwise the selected node.
  std::optional<SuperNodeKey> highlightedKey() const;

  // Whether the node under a viewport position would accept the dragged key.
  std::optional<SuperNodeKey> acceptingTarget(const QPoint& viewportPos, const SuperNodeKey& dragged) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void wireController();
  void syncExpansion(const QModelIndex& parent = {});
  void reportChecked();
  // Puts the current index on the controller's selected node (without selecting anything anew).
  void followSelectedNode();
  void currentMoved(const QModelIndex& current);
  void setDropTarget(std::optional<SuperNodeKey> key);
  bool isExternalDrop(const QMimeData* mime) const;
  void setMenuTarget(std::optional<SuperNodeKey> key);
  // The menu closed: the highlight stays on its node while a dialog the action opened is up.
  void menuClosed(QPointer<QWidget> modalBefore);
  static QCoro::Task<void> followMenu(QCoro::Task<void> menu, QPointer<SuperTreeView> view,
                                      QPointer<QWidget> modalBefore);

  QPointer<SuperTreeviewController> controller_;
  SuperTreeModel* model_ = nullptr;
  SuperTreeNodeTile* tile_;
  bool dragAndDrop_ = false;
  bool followingSelection_ = false;
  ContextMenuHandler contextMenuHandler_;
  std::optional<SuperNodeKey> menuTarget_;
  QPointer<QWidget> actionDialog_;
  QList<QMetaObject::Connection> connections_;
};

}  // namespace velmora
