#pragma once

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

  // The grid for the fields in an area `availableWidth` wide with columns at least
  // `minColumnWidth` wide. The grid grows past the area (and then scrolls) rather than squeezing
  // its columns.
  static FieldGridLayout compute(const std::vector<FieldGridPlacement>& fields, int minColumnWidth,
                                 int availableWidth);
};

}  // namespace velmora
