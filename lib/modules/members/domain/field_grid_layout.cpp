/*
 * Turns configured field placements into the desktop grid. compute clamps each placement into the
 * grid's bounds and sizes the grid from the furthest row and column ends. When those columns fit
 * the area at the narrowed width, each field keeps its configured place; otherwise flow packs the
 * fields into fewer columns. Either way cells[i] belongs to input field i.
 */
#include "modules/members/domain/field_grid_layout.h"

#include <algorithm>

namespace velmora {

namespace {

// A placement inside the grid's bounds: positions below 0 count as the first row or column and
// those past the last as the last; spans below 1 count as 1 and end at the grid's edge.
FieldGridPlacement bounded(const FieldGridPlacement& field) {
  FieldGridPlacement inside = field;
  inside.row = std::clamp(field.row, 0, FieldGridLayout::kMaxRows - 1);
  inside.column = std::clamp(field.column, 0, FieldGridLayout::kMaxColumns - 1);
  // Row and column are clamped first so that the room left to the edge is at least 1: column 70
  // with span 3 becomes column 63 with span 1.
  inside.rowSpan = std::clamp(field.rowSpan, 1, FieldGridLayout::kMaxRows - inside.row);
  inside.columnSpan = std::clamp(field.columnSpan, 1, FieldGridLayout::kMaxColumns - inside.column);
  return inside;
}

int position(int value) { return std::max(value, 0); }
int span(int value) { return std::max(value, 1); }

// Whether `columns` columns `width` wide with their gaps fit `available`.
bool columnsFit(int columns, int width, int available) {
  return columns * width + (columns - 1) * FieldGridLayout::kColumnGap <= available;
}

// The fields flowed into `columns` columns: in the order of their configured rows and columns,
// each in the first free place after the one before, a separator on a row of its own.
std::vector<FieldGridCell> flow(const std::vector<FieldGridPlacement>& fields, int columns, int& rows) {
  // Indexes are sorted instead of fields, so each cell goes back to its field's input index;
  // fields with the same row and column keep their input order.
  std::vector<std::size_t> order(fields.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const FieldGridPlacement& x = fields[a];
    const FieldGridPlacement& y = fields[b];
    if (position(x.row) != position(y.row)) return position(x.row) < position(y.row);
    return position(x.column) < position(y.column);
  });
  // Rows past the end of taken count as free, so every search below ends.
  std::vector<std::vector<bool>> taken;
  const auto free = [&](int row, int column, int width, int height) {
    for (int r = row; r < row + height; ++r)
      for (int c = column; c < column + width; ++c)
        if (r < static_cast<int>(taken.size()) && taken[r][c]) return false;
    return true;
  };
  const auto take = [&](int row, int column, int width, int height) {
    while (static_cast<int>(taken.size()) < row + height) taken.emplace_back(columns, false);
    for (int r = row; r < row + height; ++r)
      for (int c = column; c < column + width; ++c) taken[r][c] = true;
  };
  std::vector<FieldGridCell> cells(fields.size());
  int row = 0;
  int column = 0;
  for (const std::size_t index : order) {
    const FieldGridPlacement& field = fields[index];
    if (field.isSeparator) {
      // A separator never shares a row: it moves on when the current row is already begun or is
      // still covered by a taller cell from above.
      if (column > 0 || !free(row, 0, columns, 1)) ++row;
      while (!free(row, 0, columns, 1)) ++row;
      cells[index] = {.row = row, .column = 0, .rowSpan = 1, .columnSpan = columns};
      take(row, 0, columns, 1);
      ++row;
      column = 0;
      continue;
    }
    const int width = std::min(span(field.columnSpan), columns);
    const int height = span(field.rowSpan);
    // The cursor only moves forward, so a field never lands before the field placed before it,
    // even where an earlier gap would fit it.
    while (column + width > columns || !free(row, column, width, height)) {
      if (++column + width > columns) {
        column = 0;
        ++row;
      }
    }
    cells[index] = {.row = row, .column = column, .rowSpan = height, .columnSpan = width};
    take(row, column, width, height);
    column += width;
  }
  rows = std::max(1, static_cast<int>(taken.size()));
  return cells;
}

}  // namespace

bool FieldGridLayout::exceedsGrid(const FieldGridPlacement& field) {
  // The sums are taken in 64 bits on the unclamped placement, so a position or span near the
  // integer limit cannot overflow.
  const int64_t rowEnd = static_cast<int64_t>(position(field.row)) + span(field.rowSpan);
  const int64_t columnEnd = static_cast<int64_t>(position(field.column)) + span(field.columnSpan);
  return rowEnd > kMaxRows || columnEnd > kMaxColumns;
}

FieldGridLayout FieldGridLayout::compute(const std::vector<FieldGridPlacement>& placements,
                                         int minColumnWidth, int availableWidth) {
  std::vector<FieldGridPlacement> fields;
  fields.reserve(placements.size());
  for (const FieldGridPlacement& field : placements) fields.push_back(bounded(field));
  FieldGridLayout layout;
  // Positions below 0 would land outside the grid; they count as the first row or column.
  for (const FieldGridPlacement& field : fields) {
    layout.columns = std::max(layout.columns, position(field.column) + span(field.columnSpan));
    layout.rows = std::max(layout.rows, position(field.row) + span(field.rowSpan));
  }
  // Example: width 220 narrows to max(165, 120) = 165, while width 100 stays 100; no column
  // narrows below min(width, kNarrowestColumn).
  const int width = std::max(minColumnWidth, 0);
  const int narrowed = std::max(width * 3 / 4, std::min(width, kNarrowestColumn));
  const bool placed = availableWidth <= 0 || columnsFit(layout.columns, narrowed, availableWidth);
  if (placed) {
    for (const FieldGridPlacement& field : fields) {
      if (field.isSeparator) {
        layout.cells.push_back(
            {.row = position(field.row), .column = 0, .rowSpan = 1, .columnSpan = layout.columns});
      } else {
        layout.cells.push_back({.row = position(field.row),
                                .column = position(field.column),
                                .rowSpan = span(field.rowSpan),
                                .columnSpan = span(field.columnSpan)});
      }
    }
    const int gaps = (layout.columns - 1) * kColumnGap;
    // A known width is shared in full: 3 columns at 220 in 600 fit (505) and get (600 - 10) / 3 =
    // 196 each.
    layout.gridWidth = availableWidth <= 0 ? layout.columns * width + gaps : availableWidth;
    layout.columnWidth = (layout.gridWidth - gaps) / layout.columns;
    return layout;
  }
  int columns = layout.columns;
  while (columns > 1 && !columnsFit(columns, narrowed, availableWidth)) --columns;
  layout.columns = columns;
  layout.cells = flow(fields, columns, layout.rows);
  const int gaps = (columns - 1) * kColumnGap;
  // Here 2 columns in 400 give (400 - 5) / 2 = 197 each; only an area narrower than the narrowest
  // columns widens the grid.
  layout.gridWidth = std::max(availableWidth, columns * std::min(narrowed, kNarrowestColumn) + gaps);
  layout.columnWidth = (layout.gridWidth - gaps) / columns;
  return layout;
}

}  // namespace velmora
