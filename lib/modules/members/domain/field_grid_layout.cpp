#include "modules/members/domain/field_grid_layout.h"

#include <algorithm>

namespace velmora {

FieldGridLayout FieldGridLayout::compute(const std::vector<FieldGridPlacement>& fields, int minColumnWidth,
                                         int availableWidth) {
  FieldGridLayout layout;
  // Positions below 0 would land outside the grid; they count as the first row or column.
  const auto position = [](int value) { return std::max(value, 0); };
  const auto span = [](int value) { return std::max(value, 1); };
  for (const FieldGridPlacement& field : fields) {
    layout.columns = std::max(layout.columns, position(field.column) + span(field.columnSpan));
    layout.rows = std::max(layout.rows, position(field.row) + span(field.rowSpan));
  }
  const int gaps = (layout.columns - 1) * kColumnGap;
  layout.gridWidth = std::max(availableWidth, layout.columns * std::max(minColumnWidth, 0) + gaps);
  layout.columnWidth = (layout.gridWidth - gaps) / layout.columns;

  layout.cells.reserve(fields.size());
  for (const FieldGridPlacement& field : fields) {
    if (field.isSeparator) {
      layout.cells.push_back({.row = position(field.row), .column = 0, .rowSpan = 1, .columnSpan = layout.columns});
    } else {
      layout.cells.push_back({.row = position(field.row),
                              .column = position(field.column),
                              .rowSpan = span(field.rowSpan),
                              .columnSpan = span(field.columnSpan)});
    }
  }
  return layout;
}

}  // namespace velmora
