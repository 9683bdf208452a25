/*
 * A QTreeView that shows a SuperTreeviewController through a SuperTreeModel it creates per
 * controller, with a SuperTreeNodeTile delegate drawing every row. The controller owns selection,
 * expansion and checks. Clicks and keys call the controller, and its signals bring the view's
 * current index and expanded branches back in line, with followingSelection_ keeping the view's
 * own index moves from selecting again. Context menus run as coroutine tasks, and menuTarget_
 * keeps the menu's node highlighted until the menu and any dialog its action opened are gone.
 * Drags carry a node key in mime data, are checked with canMoveNode and end in onMoveRequested
 * instead of a model move.
 */
#include "shared/controls/super_treeview/super_treeview.h"

#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/widgets/super_tree_node_tile.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace velmora {

SuperTreeView::SuperTreeView(QWidget* parent) : QTreeView(parent), tile_(new SuperTreeNodeTile(this)) {
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setIndentation(kIndentation);
  setRootIsDecorated(false);
  // Qt's own expand and collapse gestures are off. Branches open and close only as the controller
  // says, through syncExpansion and the dataChanged handler.
  setItemsExpandable(false);
  setExpandsOnDoubleClick(false);
  // The selection model follows the current row; the tile draws the controller's selection.
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFocusPolicy(Qt::StrongFocus);
  // The style would fill the indentation of the current row with the highlight: the tile alone
  // draws the selection.
  QPalette noHighlight = palette();
  noHighlight.setColor(QPalette::Highlight, Qt::transparent);
  setPalette(noHighlight);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(tile_);
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
}

SuperTreeView::~SuperTreeView() {
  // Nothing of the controller reaches the view's members once they start to go.
  for (const auto& c : connections_) disconnect(c);
}

void SuperTreeView::setTreeController(SuperTreeviewController* controller) {
  if (controller_ == controller) return;
  for (const auto& c : connections_) disconnect(c);
  connections_.clear();
  // Read before model_ is replaced, so the check-box setting carries over to the new model. With
  // no earlier model, check boxes start off.
  const bool checkable = model_ && model_->isCheckable();
  auto* oldModel = model_;
  controller_ = controller;
  model_ = controller ? new SuperTreeModel(controller, this) : nullptr;
  if (model_) {
    model_->setCheckable(checkable);
    model_->setDragEnabled(dragAndDrop_);
  }
  // The view lets go of the old model before it is deleted. With a null controller the view is
  // left with no model.
  setModel(model_);
  delete oldModel;
  // wireController uses selectionModel(), which belongs to the model just set, so it runs after
  // setModel.
  if (controller_) wireController();
}

void SuperTreeView::wireController() {
  // Each view of the controller hears its selection; the connections end with this view.
  connections_ << connect(controller_, &SuperTreeviewController::nodeSelected, this,
                          [this](const SuperTreeNode& node) {
                            if (onSelectionChanged) onSelectionChanged(node);
                          });
  connections_ << connect(controller_, &SuperTreeviewController::selectionCleared, this, [this] {
    if (onSelectionChanged) onSelectionChanged(std::nullopt);
  });
  // A model reset drops every expanded branch in QTreeView, so expansion and the current row are
  // rebuilt from the controller.
  connections_ << connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    syncExpansion();
    followSelectedNode();
  });
  connections_ << connect(controller_, &SuperTreeviewController::selectedNodeChanged, this,
                          [this] { followSelectedNode(); });
  connections_ << connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                          [this](const QModelIndex& current) { currentMoved(current); });
  // Expansion changes arrive as dataChanged. When the controller's flag differs from the view's
  // state, the view follows. Only the first index is read, and the model emits single-index
  // ranges.
  connections_ << connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& index) {
    if (const SuperTreeNode* node = model_->nodeAt(index)) {
      if (isExpanded(index) != node->isExpanded) {
        setExpanded(index, node->isExpanded);
        if (node->isExpanded) syncExpansion(index);  // branches below keep their state
      }
    }
  });
  connections_ << connect(model_, &SuperTreeModel::checkToggled, this, [this] { reportChecked(); });
  syncExpansion();
  followSelectedNode();
  // Reports the present selection once right away, so the handler does not wait for the first
  // change.
  if (onSelectionChanged) onSelectionChanged(controller_->selectedNode());
}

void SuperTreeView::followSelectedNode() {
  if (!controller_ || !model_) return;
  const auto selected = controller_->selectedNode();
  const QModelIndex index = selected ? model_->indexForKey(selected->key()) : QModelIndex();
  // When the selected node is hidden (no index) or already current, the current row stays where it
  // is.
  if (!index.isValid() || index == currentIndex()) return;
  // currentMoved ignores the currentChanged this causes, so the controller is not asked to select
  // the same node again.
  followingSelection_ = true;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  followingSelection_ = false;
}

void SuperTreeView::currentMoved(const QModelIndex& current) {
  if (followingSelection_ || !controller_) return;
  const SuperTreeNode* node = model_ ? model_->nodeAt(current) : nullptr;
  // Moving onto a non-selectable row only makes it current; the controller's selection stays.
  if (node && node->isSelectable) controller_->selectNode(node->key());
}

void SuperTreeView::syncExpansion(const QModelIndex& parent) {
  if (!model_) return;
  // Only opens branches. A branch the controller closed is collapsed by the dataChanged handler,
  // not here.
  const int rows = model_->rowCount(parent);
  for (int row = 0; row < rows; ++row) {
    const QModelIndex index = model_->index(row, 0, parent);
    const SuperTreeNode* node = model_->nodeAt(index);
    if (!node || !node->hasChildren()) continue;
    if (node->isExpanded) {
      setExpanded(index, true);
      syncExpansion(index);  // only expanded branches are visited
    }
  }
}

void SuperTreeView::setShowCheckboxes(bool show) {
  if (model_) model_->setCheckable(show);
  // setCheckable resets the model when the value changes, which collapses the view, so expansion
  // is restored.
  syncExpansion();
}

void SuperTreeView::setDragAndDropEnabled(bool enabled) {
  dragAndDrop_ = enabled;
  if (model_) model_->setDragEnabled(enabled);
  setDragEnabled(enabled);
  setAcceptDrops(enabled);
  viewport()->setAcceptDrops(enabled);
  // Qt's drop indicator stays off; the tile marks the drop target itself.
  setDropIndicatorShown(false);
  setDragDropMode(enabled ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

void SuperTreeView::reportChecked() {
  if (controller_ && onCheckedChanged) onCheckedChanged(controller_->getCheckedNodes());
}

void SuperTreeView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  const SuperTreeNode* node = model_ ? model_->nodeAt(index) : nullptr;
  if (node && event->button() == Qt::LeftButton) {
    const QRect row = visualRect(index);
    const QPoint pos = event->position().toPoint();
    const SuperNodeKey key = node->key();
    // Hit order is chevron, then check box, then selection. The first two return early, so those
    // clicks neither select nor reach QTreeView to start a drag.
    if (node->hasChildren() && SuperTreeNodeTile::expanderRect(row).contains(pos)) {
      controller_->toggleExpanded(key);
      event->accept();
      return;
    }
    if (model_->isCheckable() && SuperTreeNodeTile::checkBoxRect(row).contains(pos)) {
      // Goes through setData so the controller applies the change and checkToggled leads to
      // reportChecked.
      model_->setData(index, node->isChecked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
      event->accept();
      return;
    }
    if (node->isSelectable) controller_->selectNode(key);
  }
  // Only the left button moves the current row (a right click opens the menu without selecting).
  if (event->button() != Qt::LeftButton) return event->accept();
  QTreeView::mousePressEvent(event);  // starts drags
}

void SuperTreeView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
}

void SuperTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Accepted without calling QTreeView, so a double click does nothing beyond its two presses.
  event->accept();
}

void SuperTreeView::focusInEvent(QFocusEvent* event) {
  // Focus alone puts the current row on the first row when there is none; it selects nothing.
  followingSelection_ = true;
  QTreeView::focusInEvent(event);
  followingSelection_ = false;
}

void SuperTreeView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex index = currentIndex();
  const SuperTreeNode* node = model_ ? model_->nodeAt(index) : nullptr;
  // Ignored so the key travels on to the parent widgets.
  if (event->key() == Qt::Key_Escape) return event->ignore();
  // Adding KeypadModifier before comparing lets only "no modifier" or "keypad only" through.
  // Shift+Right, for example, goes to QTreeView.
  const bool plainKey = (event->modifiers() | Qt::KeypadModifier) == Qt::KeypadModifier;
  if (!node || !controller_ || !plainKey) return QTreeView::keyPressEvent(event);
  const SuperNodeKey key = node->key();
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  int keyCode = event->key();
  // In right-to-left layouts the arrows swap, so the key pointing toward the indentation still
  // opens a branch. Left becomes Right there.
  if (rightToLeft && (keyCode == Qt::Key_Left || keyCode == Qt::Key_Right))
    keyCode = keyCode == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
  switch (keyCode) {
    case Qt::Key_Right:
      if (node->hasChildren() && !node->isExpanded) {
        controller_->toggleExpanded(key);
      } else if (node->hasChildren()) {
        // Moving to the first child changes the current row, which through currentMoved selects
        // that child if it is selectable.
        setCurrentIndex(model_->index(0, 0, index));
      }
      return event->accept();
    case Qt::Key_Left:
      if (node->hasChildren() && node->isExpanded) {
        controller_->toggleExpanded(key);
      } else if (index.parent().isValid()) {
        setCurrentIndex(index.parent());
      }
      return event->accept();
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (node->isSelectable) {
        controller_->selectNode(key);
      } else if (node->hasChildren()) {
        controller_->toggleExpanded(key);
      }
      return event->accept();
    case Qt::Key_Space:
      // Without check boxes, Space falls through to QTreeView.
      if (!model_->isCheckable()) break;
      model_->setData(index, node->isChecked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
      return event->accept();
    default:
      break;
  }
  QTreeView::keyPressEvent(event);
}

void SuperTreeView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  const SuperTreeNode* node = model_ ? model_->nodeAt(index) : nullptr;
  // With no node under the pointer or no handler set, the base class handles the event.
  if (!node || !contextMenuHandler_) return QTreeView::contextMenuEvent(event);
  event->accept();
  // The menu's node shows highlighted while the menu, and what it started, acts on it.
  const QPointer<QWidget> modalBefore = QApplication::activeModalWidget();
  setMenuTarget(node->key());
  auto menu = contextMenuHandler_(this, event->globalPos(), *node);
  // The view is passed as a QPointer so the continuation can tell whether the view died while the
  // menu was open.
  auto round = followMenu(std::move(menu), QPointer<SuperTreeView>(this), modalBefore);
  (void)round;
}

QCoro::Task<void> SuperTreeView::followMenu(QCoro::Task<void> menu, QPointer<SuperTreeView> view,
                                            QPointer<QWidget> modalBefore) {
  co_await std::move(menu);
  if (view) view->menuClosed(modalBefore);
}

void SuperTreeView::menuClosed(QPointer<QWidget> modalBefore) {
  QWidget* modal = QApplication::activeModalWidget();
  // With no new visible modal widget, the highlight ends at once.
  if (!modal || modal == modalBefore || !modal->isVisible()) return setMenuTarget(std::nullopt);
  // The chosen action asks first (a name, a confirmation): its node stays highlighted until then.
  if (actionDialog_) actionDialog_->removeEventFilter(this);
  actionDialog_ = modal;
  modal->installEventFilter(this);
  // Covers a dialog deleted without a Hide event. setMenuTarget(nullopt) also removes this
  // connection.
  connect(modal, &QObject::destroyed, this, [this] { setMenuTarget(std::nullopt); });
}

bool SuperTreeView::eventFilter(QObject* watched, QEvent* event) {
  // The filter and connections go before the highlight is cleared, so this dialog triggers nothing
  // more.
  if (watched == actionDialog_ && event->type() == QEvent::Hide) {
    actionDialog_->removeEventFilter(this);
    disconnect(actionDialog_, nullptr, this, nullptr);
    actionDialog_ = nullptr;
    setMenuTarget(std::nullopt);
  }
  return QTreeView::eventFilter(watched, event);
}

std::optional<SuperNodeKey> SuperTreeView::highlightedKey() const {
  // The menu target wins over the selection while it is set.
  if (menuTarget_) return menuTarget_;
  if (!controller_) return std::nullopt;
  const auto selected = controller_->selectedNode();
  return selected ? std::optional<SuperNodeKey>(selected->key()) : std::nullopt;
}

void SuperTreeView::setMenuTarget(std::optional<SuperNodeKey> key) {
  // Clearing the target also ends dialog tracking, so a later Hide or destruction of that dialog
  // changes nothing.
  if (!key && actionDialog_) {
    actionDialog_->removeEventFilter(this);
    disconnect(actionDialog_, nullptr, this, nullptr);
    actionDialog_ = nullptr;
  }
  menuTarget_ = key;
  tile_->setMenuTarget(key);
  viewport()->update();
}

void SuperTreeView::startDrag(Qt::DropActions) {
  if (!dragAndDrop_ || !model_) return;
  // The drag always carries the current row's node, whatever index QTreeView chose to drag.
  const QModelIndex index = currentIndex().isValid() ? currentIndex() : QModelIndex();
  const SuperTreeNode* node = model_->nodeAt(index);
  if (!node) return;
  auto* mime = model_->mimeData({index});
  if (!mime) return;
  const SuperNodeKey key = node->key();
  // The copy that follows the pointer: the row at 90 %, 120..360 wide.
  const QRect row = visualRect(index);
  // For example, a 500-wide row gives a 360-wide image and an 80-wide row gives 120.
  const int width = std::clamp(row.width(), 120, 360);
  // Sized in device pixels: at ratio 2, a 360 by 24 row gives a 720 by 48 pixmap, shown at its
  // logical size.
  QPixmap pixmap(QSize(width, row.height()) * devicePixelRatioF());
  pixmap.setDevicePixelRatio(devicePixelRatioF());
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    painter.setOpacity(0.9);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, width, row.height());
    tile_->paint(&painter, option, index);
  }
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->setPixmap(pixmap);
  // The tile marks the source row while exec runs, and the mark is cleared afterwards whatever the
  // drag's result.
  tile_->setDragged(key);
  viewport()->update();
  drag->exec(Qt::MoveAction);  // the view never moves the node itself
  tile_->setDragged(std::nullopt);
  // Clears the drop mark in case the drag ended without a leave or drop event reaching the view.
  setDropTarget(std::nullopt);
}

std::optional<SuperNodeKey> SuperTreeView::acceptingTarget(const QPoint& viewportPos,
                                                           const SuperNodeKey& dragged) const {
  if (!controller_ || !model_) return std::nullopt;
  const SuperTreeNode* target = model_->nodeAt(indexAt(viewportPos));
  if (!target) return std::nullopt;
  // The node under the pointer is the target; canMoveNode gets the target key first and the
  // dragged key second.
  if (!controller_->canMoveNode(target->key(), dragged).allowed) return std::nullopt;
  return target->key();
}

void SuperTreeView::setDropTarget(std::optional<SuperNodeKey> key) {
  tile_->setDropTarget(key);
  viewport()->update();
}

bool SuperTreeView::isExternalDrop(const QMimeData* mime) const {
  // A tree key in the payload always makes the drop internal. Otherwise both callbacks must be set
  // and acceptsExternalDrop must say yes.
  return !SuperTreeModel::keyFromMimeData(mime) && acceptsExternalDrop && onExternalDrop && acceptsExternalDrop(mime);
}

void SuperTreeView::dragEnterEvent(QDragEnterEvent* event) {
  if (isExternalDrop(event->mimeData())) return event->acceptProposedAction();
  // Internal drags need dragging on, and data without a decodable key is refused.
  if (!dragAndDrop_ || !SuperTreeModel::keyFromMimeData(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
}

void SuperTreeView::dragMoveEvent(QDragMoveEvent* event) {
  if (isExternalDrop(event->mimeData())) {
    const SuperTreeNode* node = model_ ? model_->nodeAt(indexAt(event->position().toPoint())) : nullptr;
    // For external data any node under the pointer is a target; canMoveNode is not asked.
    setDropTarget(node ? std::optional<SuperNodeKey>(node->key()) : std::nullopt);
    if (node) {
      event->acceptProposedAction();
    } else {
      event->ignore();
    }
    return;
  }
  const auto dragged = SuperTreeModel::keyFromMimeData(event->mimeData());
  const auto target = dragged ? acceptingTarget(event->position().toPoint(), *dragged) : std::nullopt;
  setDropTarget(target);
  if (target) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void SuperTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
  setDropTarget(std::nullopt);
  event->accept();
}

void SuperTreeView::dropEvent(QDropEvent* event) {
  setDropTarget(std::nullopt);
  if (isExternalDrop(event->mimeData())) {
    const SuperTreeNode* node = model_ ? model_->nodeAt(indexAt(event->position().toPoint())) : nullptr;
    if (!node) return event->ignore();
    // A copy, so the callback gets a node that stays whole even if it changes the tree.
    const SuperTreeNode target = *node;
    event->acceptProposedAction();
    onExternalDrop(event->mimeData(), target);
    return;
  }
  const auto dragged = SuperTreeModel::keyFromMimeData(event->mimeData());
  const auto target = dragged ? acceptingTarget(event->position().toPoint(), *dragged) : std::nullopt;
  if (!target) return event->ignore();
  // Report only; an accepted move would let Qt remove the source rows.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  if (onMoveRequested) onMoveRequested(*dragged, *target);
}

}  // namespace velmora
