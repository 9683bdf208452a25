/*
 * Keeps the dashboard's card list in the order the grid shows it and derives each card's column
 * and row from that order. The static helpers work on copies: movedCards rebuilds the list and
 * passes it to reindexRows, and the object's methods store the result and emit changed.
 */
#include "shared/controls/super_dashboard/controller/super_dashboard_controller.h"

#include <algorithm>

namespace velmora {

std::vector<SuperDashboardModel> SuperDashboardController::reindexRows(
    std::vector<SuperDashboardModel> cards) {
  // One running row counter per column: columns 0, 1, 0, 1, 0 get rows 0, 0, 1, 1, 2.
  int next[2] = {0, 0};
  for (auto& card : cards) {
    const int column = std::clamp(card.column, 0, 1);
    card = card.copyWith(column, next[column]++);
  }
  return cards;
}

std::vector<SuperDashboardModel> SuperDashboardController::movedCards(
    const std::vector<SuperDashboardModel>& cards, const QString& id, int targetColumn, int targetIndex) {
  const auto found =
      std::find_if(cards.begin(), cards.end(), [&](const auto& card) { return card.id == id; });
  if (found == cards.end()) return cards;
  const SuperDashboardModel moving = *found;
  std::vector<SuperDashboardModel> left;
  std::vector<SuperDashboardModel> right;
  for (auto it = cards.begin(); it != cards.end(); ++it) {
    if (it == found) continue;
    (it->column == 0 ? left : right).push_back(*it);
  }
  const int column = std::clamp(targetColumn, 0, 1);
  auto& target = column == 0 ? left : right;
  int index = targetIndex;
  // The card's own slot is gone from its column, so a later target shifts up one: from row 1 to
  // index 3 of the same column it lands at 2.
  if (std::clamp(moving.column, 0, 1) == column && targetIndex > moving.row) --index;
  index = std::clamp(index, 0, static_cast<int>(target.size()));
  target.insert(target.begin() + index, moving.copyWith(column));
  left.insert(left.end(), right.begin(), right.end());
  return reindexRows(std::move(left));
}

void SuperDashboardController::setCards(std::vector<SuperDashboardModel> cards) {
  cards_ = reindexRows(std::move(cards));
  emit changed();
}

void SuperDashboardController::toggleVisible(const QString& id) {
  for (auto& card : cards_) {
    if (card.id != id) continue;
    card = card.copyWith(std::nullopt, std::nullopt, !card.isVisible);
    emit changed();
    return;
  }
}

void SuperDashboardController::moveCard(const QString& id, int targetColumn, int targetIndex) {
  const bool known =
      std::any_of(cards_.begin(), cards_.end(), [&](const auto& card) { return card.id == id; });
  // Checked first so that an unknown id emits no changed signal.
  if (!known) return;
  cards_ = movedCards(cards_, id, targetColumn, targetIndex);
  emit changed();
}

}  // namespace velmora
