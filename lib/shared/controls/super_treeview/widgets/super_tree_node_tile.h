#pragma once

#include "shared/controls/super_treeview/models/super_node_key.h"

#include <QStyledItemDelegate>

#include <optional>

namespace velmora {

// Paints one tree row: expand chevron (or a 24 px gap), the node's icon, the title and, when the
// tree shows check boxes, a check box at the right. The current row of a focused tree is outlined.
// Indentation (16 per level) comes from the view.
class SuperTreeNodeTile : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 28;
  static constexpr int kExpanderWidth = 24;
  static constexpr int kIconSize = 16;
  static constexpr int kIconGap = 8;
  static constexpr int kCheckBoxWidth = 20;
  static constexpr int kFocusOutlineWidth = 2;

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  static QRect expanderRect(const QRect& row);
  static QRect checkBoxRect(const QRect& row);

  // The node a drag is over that would accept it (highlighted), and the node being dragged (faded).
  void setDropTarget(std::optional<SuperNodeKey> key) { dropTarget_ = key; }
  void setDragged(std::optional<SuperNodeKey> key) { dragged_ = key; }
  // The node a context menu acts on: highlighted in place of the selected node while set.
  void setMenuTarget(std::optional<SuperNodeKey> key) { menuTarget_ = key; }
  bool isHighlighted(const SuperTreeNode& node) const {
    return menuTarget_ ? *menuTarget_ == node.key() : node.isSelected;
  }

 private:
  std::optional<SuperNodeKey> dropTarget_;
  std::optional<SuperNodeKey> dragged_;
  std::optional<SuperNodeKey> menuTarget_;
};

}  // namespace velmora
