/*
 * Lays a fixed list of labelled inputs out in a grid whose column count follows the widget's
 * width, and narrows a pane's side padding when space is short. columnsForWidth picks the count,
 * buildRows groups item positions into rows, and relayout rebuilds the QGridLayout and every
 * labelled cell whenever resizeEvent sees the count change. cells_ and positions_ run parallel to
 * items_ and are what cellOf and setLabel read. NarrowingSidePadding keeps no state and works on
 * any box layout it is given.
 */
#include "modules/key_management/presentation/form/form_widgets/key_form_responsive.h"

#include <algorithm>

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>

#include "modules/key_management/presentation/form/form_widgets/key_management_form_fields.h"

namespace velmora {

namespace {
constexpr int kMinColumn = 320;
constexpr int kGap = 16;
}  // namespace

// Tries four, three, then two columns, each needing n × 320 plus (n − 1) × 16. For example, 1000
// is below 1328 for four but reaches 992 for three, so it gives 3; anything under 672 gives 1.
int ResponsiveFormGrid::columnsForWidth(double width) {
  const double w = std::max(width, double(kMinColumn));
  for (int n = 4; n >= 2; --n)
    if (w >= n * kMinColumn + (n - 1) * kGap) return n;
  return 1;
}

// Indices fill rows of up to `columns` items; a full-width item first closes any partly filled
// row, then takes a row alone. With [false, false, true, false] and 3 columns the rows are {0, 1},
// {2}, {3}, so rows may hold fewer than `columns` items.
std::vector<std::vector<int>> ResponsiveFormGrid::buildRows(const std::vector<bool>& fullWidth, int columns) {
  std::vector<std::vector<int>> rows;
  std::vector<int> current;
  for (int i = 0; i < static_cast<int>(fullWidth.size()); ++i) {
    if (fullWidth[i]) {
      if (!current.empty()) rows.push_back(std::exchange(current, {}));
      rows.push_back({i});
      continue;
    }
    current.push_back(i);
    if (static_cast<int>(current.size()) == columns) rows.push_back(std::exchange(current, {}));
  }
  if (!current.empty()) rows.push_back(current);
  return rows;
}

ResponsiveFormGrid::ResponsiveFormGrid(QList<ResponsiveFieldItem> items, bool endAlignLastRow,
                                       QWidget* parent)
    : QWidget(parent), items_(std::move(items)), endAlignLastRow_(endAlignLastRow) {
  setObjectName(QStringLiteral("responsiveFormGrid"));
  setMinimumWidth(kMinColumn);
  // The first layout uses the width the widget has now; a later resize that changes the column
  // count lays everything out again.
  for (const auto& item : items_) item.child->setParent(this);
  relayout(columnsForWidth(width()));
}

QPoint ResponsiveFormGrid::cellOf(QWidget* child) const {
  for (int i = 0; i < items_.size(); ++i)
    if (items_[i].child == child && i < positions_.size()) return positions_[i];
  return {-1, -1};
}

void ResponsiveFormGrid::setLabel(QWidget* child, const QString& label) {
  for (int i = 0; i < items_.size(); ++i) {
    if (items_[i].child != child) continue;
    // The label is kept in items_ as well, so a later relayout builds its cell with the new text.
    items_[i].label = label;
    // The QPointer is null if the cell has been deleted, and then only the stored label changes.
    if (i < cells_.size() && cells_[i])
      if (auto* text =
              cells_[i]->findChild<QLabel*>(QStringLiteral("keyFieldLabel"), Qt::FindDirectChildrenOnly))
        text->setText(label);
  }
}

QSize ResponsiveFormGrid::minimumSizeHint() const {
  int width = kMinColumn;
  // Takes the widest input's minimum or 320, whichever is larger, whatever the current column
  // count, so a parent can squeeze the grid down to one column.
  for (const auto& item : items_) width = std::max(width, item.child->minimumSizeHint().width());
  return {width, QWidget::minimumSizeHint().height()};
}

void ResponsiveFormGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int columns = columnsForWidth(event->size().width());
  // Relayout only when the count changes, so resizes that stay within one column band keep the
  // existing cells.
  if (columns != columns_) relayout(columns);
}

void ResponsiveFormGrid::relayout(int columns) {
  columns_ = columns;
  // The inputs move to new labelled cells; the old cells go.
  for (const auto& item : items_) item.child->setParent(this);
  for (const auto& cell : cells_) delete cell.data();
  cells_.clear();
  positions_.clear();
  // The old layout is deleted before a new one is made on this widget, since a widget holds only
  // one layout.
  delete grid_;
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(kGap);
  grid_->setVerticalSpacing(10);
  for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);

  // With one column the label is stacked above its input; with more it sits beside it.
  const bool stacked = columns == 1;
  for (const auto& item : items_) {
    cells_.append(KeyManagementFormFields::labeledField(this, item.label, item.child, stacked));
    item.child->show();
    // Placeholder positions keep positions_ indexed like items_; the loop below fills them in.
    positions_.append(QPoint());
  }
  std::vector<bool> fullWidth;
  for (const auto& item : items_) fullWidth.push_back(item.fullWidth);
  const auto rows = buildRows(fullWidth, columns);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const auto& row = rows[r];
    // A full-width item spans every column of its row.
    if (row.size() == 1 && items_[row[0]].fullWidth) {
      grid_->addWidget(cells_[row[0]], r, 0, 1, columns, Qt::AlignTop);
      positions_[row[0]] = {0, r};
      continue;
    }
    const int empty = columns - static_cast<int>(row.size());
    // Only the last row is shifted, and only when it is short. With 3 columns and 1 item left,
    // empty is 2 and the item goes into column 2.
    const bool endAligned = endAlignLastRow_ && r + 1 == static_cast<int>(rows.size()) && empty > 0;
    const int first = endAligned ? empty : 0;
    for (int i = 0; i < static_cast<int>(row.size()); ++i) {
      grid_->addWidget(cells_[row[i]], r, first + i, Qt::AlignTop);
      positions_[row[i]] = {first + i, r};
    }
  }
}

int NarrowingSidePadding::contentMinimumWidth(const QBoxLayout& column) {
  const QMargins margins = column.contentsMargins();
  // The column's minimum width without its current side margins, so the result does not depend on
  // the padding fit last set.
  return column.minimumSize().width() - margins.left() - margins.right();
}

void NarrowingSidePadding::fit(QBoxLayout& column, int width) {
  // Half of the spare width, held between 4 and 16. A pane 340 wide with content needing 320 gets
  // 10 per side, one 400 wide gets 16, and one 300 wide gets 4.
  const int side = std::clamp((width - contentMinimumWidth(column)) / 2, kNarrow, kFull);
  const QMargins margins = column.contentsMargins();
  // Margins are set only when they differ, which avoids invalidating the layout on every resize.
  if (margins.left() != side || margins.right() != side)
    column.setContentsMargins(side, margins.top(), side, margins.bottom());
}

}  // namespace velmora
