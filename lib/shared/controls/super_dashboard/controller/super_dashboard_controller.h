#pragma once

#include <vector>

#include <QObject>

#include "shared/controls/super_dashboard/models/super_dashboard_model.h"

namespace velmora {

// The ordered card list of a dashboard grid with its two columns. The list order is the source of
// truth: after every change the rows are numbered again from it.
class SuperDashboardController : public QObject {
  Q_OBJECT
 public:
  explicit SuperDashboardController(QObject* parent = nullptr) : QObject(parent) {}

  std::vector<SuperDashboardModel> cards() const { return cards_; }

  void setCards(std::vector<SuperDashboardModel> cards);
  // Shows or hides the first card with the id; an unknown id changes nothing.
  void toggleVisible(const QString& id);
  // Moves the card to `targetIndex` of `targetColumn` (clamped to 0..1), the index counted in the
  // column as it was before the move; an unknown id changes nothing.
  void moveCard(const QString& id, int targetColumn, int targetIndex);

  // Columns clamped to 0..1 and rows numbered per column in list order.
  static std::vector<SuperDashboardModel> reindexRows(std::vector<SuperDashboardModel> cards);
  // The list after the move (unchanged when the id is unknown).
  static std::vector<SuperDashboardModel> movedCards(const std::vector<SuperDashboardModel>& cards,
                                                     const QString& id, int targetColumn, int targetIndex);

 signals:
  void changed();

 private:
  std::vector<SuperDashboardModel> cards_;
};

}  // namespace velmora
