/*
 * Paints each row of a tree whose model is a SuperTreeModel, and shows a tooltip over a parent's
 * chevron. paint lays a row out from left to right: the expander column, the icon column, then the
 * title, with the check box column pinned to the right edge when the model is checkable. The
 * static expanderRect and checkBoxRect give the columns that paint draws in, and helpEvent uses
 * the same expander column. Drag, drop and menu state, set through the header's setters, changes
 * only how rows are painted.
 */
#include "shared/controls/super_treeview/widgets/super_tree_node_tile.h"

#include "core/utils/server_text.h"
#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace velmora {

namespace {
constexpr char32_t kChevronDown = 0xE353;   // keyboard_arrow_down
constexpr char32_t kChevronRight = 0xE15F;  // chevron_right
}  // namespace

QRect SuperTreeNodeTile::expanderRect(const QRect& row) {
  return QRect(row.left(), row.top(), kExpanderWidth, row.height());
}

QRect SuperTreeNodeTile::checkBoxRect(const QRect& row) {
  // Example: a row whose right() is 399 gives a column from 376 to 395, leaving 4 px clear at the
  // right edge.
  return QRect(row.right() - 4 - kCheckBoxWidth + 1, row.top(), kCheckBoxWidth, row.height());
}

// Every row is kRowHeight tall whatever its node; the width is whatever the view offers.
QSize SuperTreeNodeTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  Q_UNUSED(index);
  return QSize(option.rect.width(), kRowHeight);
}

void SuperTreeNodeTile::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  // Rows of another model, or indexes without a node, paint nothing.
  const auto* model = qobject_cast<const SuperTreeModel*>(index.model());
  const SuperTreeNode* node = model ? model->nodeAt(index) : nullptr;
  if (!node) return;
  const AppTheme& theme = currentTheme();
  const auto& scheme = theme.colorScheme;
  const QRect row = option.rect;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // Everything drawn after this in the dragged node's row is faded; restore() at the end resets
  // the opacity.
  if (dragged_ && *dragged_ == node->key()) painter->setOpacity(0.5);

  const bool highlighted = isHighlighted(*node);
  if (highlighted) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(scheme.secondaryContainer);
    painter->drawRoundedRect(QRectF(row).adjusted(0, 1, 0, -1), 6, 6);
  }
  if (option.state & QStyle::State_HasFocus) {
    // The keyboard's row: an outline in the primary colour, visible on any background.
    painter->setPen(QPen(scheme.primary, kFocusOutlineWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(row).adjusted(1, 1.5, -1, -1.5), 6, 6);
  }
  // The drop target's translucent fill is the last background drawn, so it tints over the
  // highlight and the focus outline.
  if (dropTarget_ && *dropTarget_ == node->key()) {
    QColor accept = scheme.primary;
    accept.setAlphaF(0.45f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(accept);
    painter->drawRoundedRect(QRectF(row).adjusted(0, 1, 0, -1), 6, 6);
  }

  int x = row.left();
  if (node->hasChildren()) {
    AppIcons::paint(*painter, expanderRect(row), node->isExpanded ? kChevronDown : kChevronRight,
                    scheme.onSurfaceVariant, 20);
  }
  // x advances by the expander width even without a chevron, so the titles of leaves and parents
  // line up.
  x += kExpanderWidth;
  if (node->icon) {
    // Centred vertically: in a 28 px row the 16 px icon starts 6 px below the top. Without a
    // colour of its own, the node's icon takes onSurfaceVariant.
    AppIcons::paint(*painter, QRectF(x, row.top() + (row.height() - kIconSize) / 2.0, kIconSize, kIconSize),
                    *node->icon, node->iconColor.value_or(scheme.onSurfaceVariant), kIconSize);
  }
  x += kIconSize + kIconGap;

  int right = row.right();
  if (model->isCheckable()) {
    // The style's own indicator size, centred in the check box's column (the whole column takes
    // the click).
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect column = checkBoxRect(row);
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
    QStyleOptionButton box;
    box.rect = QRect(column.center().x() - w / 2, column.center().y() - h / 2, w, h);
    box.state = QStyle::State_Enabled | (node->isChecked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    // The title stops 4 px before the check box column.
    right = column.left() - 4;
  }
  const TextStyle style = VelmoraTextStylesX::textStyle(
      option.widget, highlighted ? UITextRole::title : UITextRole::body, UIRegion::treeView);
  painter->setFont(style.toFont());
  painter->setPen(style.color.value_or(scheme.onSurface));
  // The title gets at most 300 px, and none when no room is left. Example: a 400 px row from x 0
  // with check boxes gives x = 48 and right = 372, so 324 px are available and the text rect is
  // 300 wide.
  const int available = std::max(0, std::min(300, right - x));
  const QRect textRect(x, row.top(), std::max(available, std::min(120, right - x)), row.height());
  painter->drawText(
      textRect, Qt::AlignVCenter | Qt::AlignLeft,
      painter->fontMetrics().elidedText(shownServerText(node->title), Qt::ElideRight, textRect.width()));
  painter->restore();
}

bool SuperTreeNodeTile::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
  const auto* model = qobject_cast<const SuperTreeModel*>(index.model());
  const SuperTreeNode* node = model ? model->nodeAt(index) : nullptr;
  // Only a parent's chevron column gets the collapse or expand caption, chosen by the node's
  // current state. Returning true keeps the default tooltip from replacing it; elsewhere the base
  // class handles the event.
  if (event->type() == QEvent::ToolTip && node && node->hasChildren() &&
      expanderRect(option.rect).contains(event->pos())) {
    QToolTip::showText(event->globalPos(),
                       node->isExpanded ? QStringLiteral("Zuklappen") : QStringLiteral("Aufklappen"), view);
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace velmora
