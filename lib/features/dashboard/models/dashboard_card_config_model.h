/*
 * Holds one dashboard card's saved layout entry; the defaulted equality compares it field by
 * field.
 */
#pragma once

#include <optional>

#include <QString>

namespace velmora {

// The saved place and visibility of one dashboard card.
struct DashboardCardConfigModel {
  QString cardKey;
  int columnIndex = 0;
  int rowIndex = 0;
  bool isVisible = true;

  // Returns a copy with only the given fields replaced; e.g. copyWith(std::nullopt, 3) keeps
  // column and visibility and sets the row to 3.
  DashboardCardConfigModel copyWith(std::optional<int> column = std::nullopt,
                                    std::optional<int> row = std::nullopt,
                                    std::optional<bool> visible = std::nullopt) const {
    DashboardCardConfigModel copy = *this;
    if (column) copy.columnIndex = *column;
    if (row) copy.rowIndex = *row;
    if (visible) copy.isVisible = *visible;
    return copy;
  }
  bool operator==(const DashboardCardConfigModel&) const = default;
};

}  // namespace velmora
