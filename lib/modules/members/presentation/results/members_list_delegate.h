#pragma once

#include <QStyledItemDelegate>

namespace velmora {

// Paints a person row of the member list: the title and the birth date below it, each on one
// line with an ellipsis, as plain text. Every row has the same height.
class MembersListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 48;

  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace velmora
