/*
 * Shows configured fields in a scroll area on a QGridLayout whose cells come from
 * FieldGridLayout::compute. The constructor turns each field into a placement and a widget, a
 * section title for a separator and a FieldBuilder widget otherwise, and keeps `placements_`,
 * `widgets_` and `layout_.cells` in the same index order. Every resize recomputes the layout for
 * the viewport width. The grid is rebuilt by place() only when the cells differ from those last
 * placed; column widths and the grid's size are set on every pass.
 */
#include "modules/members/presentation/widgets/field_grid_builder.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>

#include "core/utils/server_text.h"
#include "shared/theme/app_style.h"
namespace velmora {

// The holder adds 4 below the label, so a title keeps a small gap above the fields of its section.
QWidget* FieldGridBuilder::sectionTitle(const QString& title, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 4);
  auto* label = new QLabel(shownServerText(title), holder);
  label->setObjectName(QStringLiteral("memberFieldSection"));
  label->setTextFormat(Qt::PlainText);
  // The pill is a translucent grey, so it reads on light and dark themes alike.
  label->setStyleSheet(QStringLiteral(
      "#memberFieldSection { background: rgba(128, 128, 128, 26); border-radius: 8px; padding: 6px 16px; }"));
  column->addWidget(label);
  return holder;
}

FieldGridBuilder::FieldGridBuilder(std::vector<ResolvedViewFieldModel> fields, const FieldValueMap& values,
                                   const MemberTxtMap& txtMap, const AppLocalizations& l10n, int minColumnWidth,
                                   QWidget* parent)
    : QScrollArea(parent), minColumnWidth_(minColumnWidth) {
  setObjectName(QStringLiteral("memberFieldGrid"));
  setFrameShape(QFrame::NoFrame);
  // The content's size is set by relayout() itself (fixed width, at least the viewport's height),
  // not by the scroll area.
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // A Tab stop of its own (the arrows scroll it): it shows when it has the focus.
  FocusRing::attach(this);

  // Made without a parent; setWidget() below hands it to the scroll area.
  grid_ = new QWidget;
  grid_->setObjectName(QStringLiteral("memberFieldGridContent"));
  placements_.reserve(fields.size());
  for (const ResolvedViewFieldModel& field : fields) {
    placements_.push_back({.row = field.viewField.row,
                           .rowSpan = field.viewField.rowSpan,
                           .column = field.viewField.column,
                           .columnSpan = field.viewField.columnSpan,
                           .isSeparator = field.isSeparator()});
  }
  // A width of 0 only gives place() a first set of cells; relayout() at the end computes again for
  // the real viewport width.
  layout_ = FieldGridLayout::compute(placements_, minColumnWidth_, 0);
  widgets_.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Built in the order of `placements_`, so `layout_.cells[i]` is the cell of `widgets_[i]`.
    widgets_.push_back(fields[i].isSeparator()
                           ? sectionTitle(FieldBuilder::label(fields[i].field, l10n), grid_)
                           : FieldBuilder::build(fields[i], values.value(fields[i].field.id), txtMap, l10n, grid_));
  }
  place();
  setWidget(grid_);
  relayout();
}

void FieldGridBuilder::place() {
  // A fresh grid: one that had more rows or columns would keep them.
  delete gridLayout_;
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(0, 0, 0, 0);
  gridLayout_->setHorizontalSpacing(FieldGridLayout::kColumnGap);
  gridLayout_->setVerticalSpacing(FieldGridLayout::kRowGap);
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    const FieldGridCell& cell = layout_.cells[i];
    gridLayout_->addWidget(widgets_[i], cell.row, cell.column, cell.rowSpan, cell.columnSpan, Qt::AlignTop);
  }
  // Rows take the height of their content; what is left stays below the last row.
  gridLayout_->setRowStretch(layout_.rows, 1);
  // Kept so relayout() can tell whether a new layout moves any field.
  placedCells_ = layout_.cells;
}

void FieldGridBuilder::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  relayout();
}

void FieldGridBuilder::relayout() {
  // The same placements are laid out again for the width now visible.
  layout_ = FieldGridLayout::compute(placements_, minColumnWidth_, viewport()->width());
  // Narrowed below the configured columns, the fields flow into fewer: they move to their new cells.
  if (layout_.cells != placedCells_) place();
  for (int column = 0; column < layout_.columns; ++column) {
    gridLayout_->setColumnMinimumWidth(column, layout_.columnWidth);
    gridLayout_->setColumnStretch(column, 1);
  }
  grid_->setFixedWidth(layout_.gridWidth);
  grid_->setMinimumHeight(gridLayout_->sizeHint().height());
  // The height is the larger of content and viewport, so the grid fills a tall viewport while a
  // short one scrolls down.
  grid_->resize(layout_.gridWidth, std::max(gridLayout_->sizeHint().height(), viewport()->height()));
}

}  // namespace velmora
