#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

// Where a configured field goes in the desktop field grid, as the view configuration places it.
struct FieldGridPlacement {
  int row = 0;
  int rowSpan = 0;
  int column = 0;
  int columnSpan = 0;
  // A separator is a section title across the whole row.
  bool isSeparator = false;
};

// One cell of the computed grid (0-based; spans at least 1).
struct FieldGridCell {
  int row = 0;
  int column = 0;
  int rowSpan = 1;
  int columnSpan = 1;

  bool operator==(const FieldGridCell&) const = default;
};

// The computed grid: its size, the width of each column and a cell per input field (same order).
struct FieldGridLayout {
  static constexpr int kColumnGap = 5;
  static constexpr int kRowGap = 0;
  // Column widths of the two grids of the detail page.
  static constexpr int kHouseholdColumnWidth = 320;
  static constexpr int kPersonColumnWidth = 220;

  int columns = 1;
  int rows = 1;
  int gridWidth = 0;
  int columnWidth = 0;
  std::vector<FieldGridCell> cells;

  // The narrowest a field may get before the grid scrolls across.
  static constexpr int kNarrowestColumn = 120;
  // The most rows and columns a grid lays out. A view configuration that places a field past them
  // (a row or column, or a span, near the end of the integers) has it at the last row or column,
  // its span ending at the grid's edge; the rest of the grid stays as configured.
  static constexpr int kMaxRows = 1000;
  static constexpr int kMaxColumns = 64;

  // Whether the field reaches past kMaxRows or kMaxColumns, and the grid moves or cuts it.
  static bool exceedsGrid(const FieldGridPlacement& field);

  // The grid for the fields in an area `availableWidth` wide (0: not known yet) with columns
  // `minColumnWidth` wide. A wider area is shared by the columns. A narrower one first narrows the
  // columns to three quarters of that width; when even that does not fit, the fields flow into
  // as many such columns as fit, in the order of their rows and columns (a separator still starts
  // a row of its own), down to a single column as wide as the area. Only an area narrower than
  // kNarrowestColumn makes the grid wider than its area.
  static FieldGridLayout compute(const std::vector<FieldGridPlacement>& fields, int minColumnWidth,
                                 int availableWidth);
};

}  // namespace velmora
