#pragma once

#include <functional>
#include <optional>

#include <QString>

class QWidget;

namespace velmora {

// One card slot of the dashboard grid: its key, title, place (column 0 or 1, row from 0 within
// the column), whether it shows outside edit mode, and what builds its content.
struct SuperDashboardModel {
  using Builder = std::function<QWidget*(QWidget* parent)>;

  QString id;
  QString title;
  int column = 0;
  int row = 0;
  bool isVisible = true;
  Builder builder;

  // Place and visibility replaced; id, title and builder kept.
  SuperDashboardModel copyWith(std::optional<int> newColumn = std::nullopt,
                               std::optional<int> newRow = std::nullopt,
                               std::optional<bool> newIsVisible = std::nullopt) const {
    SuperDashboardModel copy = *this;
    if (newColumn) copy.column = *newColumn;
    if (newRow) copy.row = *newRow;
    if (newIsVisible) copy.isVisible = *newIsVisible;
    return copy;
  }

  // Builders are not compared: two slots are the same when key, title and place agree.
  bool sameSlot(const SuperDashboardModel& other) const {
    return id == other.id && title == other.title && column == other.column && row == other.row &&
           isVisible == other.isVisible;
  }
};

}  // namespace velmora
