#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QPointer>
#include <QScrollArea>

#include "shared/controls/super_dashboard/models/super_dashboard_model.h"

class QLabel;
class QVBoxLayout;

namespace velmora {

class SuperDashboardCard;
class SuperDashboardDropZone;

// The dashboard grid: the cards in two columns (one list on small screens). In edit mode every
// card shows, hidden ones dimmed; a card is dragged with the pointer onto a drop zone between
// cards, onto another card (before or after it, by the half the pointer is in) or onto the space
// below a column; near the top or bottom edge the area scrolls along. With the keyboard, a focused
// card moves with Ctrl+arrows (up and down within its column, left and right to the other column),
// the arrows move the focus between cards and Space switches the card on or off. The grid itself
// changes nothing: it reports moves and switches to its owner, which hands back the new cards.
class SuperDashboard : public QScrollArea {
  Q_OBJECT
 public:
  using MoveCallback = std::function<void(const QString& id, int column, int index)>;
  using ToggleCallback = std::function<void(const QString& id)>;

  static constexpr int kAutoScrollEdge = 80;
  static constexpr int kAutoScrollStep = 14;

  // Where a drop lands in a column: the index the card takes there (counted in the column as it
  // is before the move), and the card it lands on (with the side), or -1 for a drop zone.
  struct DropSpot {
    int index = 0;
    int cardIndex = -1;
    bool after = false;
    bool operator==(const DropSpot&) const = default;
  };
  // The spot for a pointer at `y` over a column whose cards span [top, bottom) in order; the
  // dragged card, when it is in this column, refuses itself (none).
  static std::optional<DropSpot> dropSpotAt(const std::vector<std::pair<int, int>>& cardSpans,
                                            int draggedIndex, int y);
  // The scroll step for a pointer at `y` in a viewport of `height`: up near the top, down near the bottom.
  static int autoScrollDelta(int y, int height);

  explicit SuperDashboard(QWidget* parent = nullptr);
  ~SuperDashboard() override;

  void setCards(const std::vector<SuperDashboardModel>& cards);
  void setEditing(bool editing);
  bool isEditing() const { return editing_; }
  void setDesktopLayout(bool desktop);
  void setOnMove(MoveCallback callback) { onMove_ = std::move(callback); }
  void setOnToggleVisible(ToggleCallback callback) { onToggleVisible_ = std::move(callback); }

  // The card widget of the id (also while it is hidden outside edit mode), or null.
  SuperDashboardCard* card(const QString& id) const;
  // The ids shown in a column, top to bottom.
  QStringList columnIds(int column) const;
  QWidget* columnWidget(int column) const;
  // The highlighted drop zone of a column (its index), or none.
  std::optional<int> activeZone(int column) const;

  // Used by the cards.
  void beginDrag(SuperDashboardCard* card, QPoint offset);
  void dragMoveTo(QPoint globalPos);
  void dropAt(QPoint globalPos);
  void cancelDrag();
  bool keyOnCard(SuperDashboardCard* card, QKeyEvent* event);
  void requestToggle(const QString& id) {
    if (onToggleVisible_) onToggleVisible_(id);
  }

 private:
  struct Column {
    QWidget* widget = nullptr;
    QVBoxLayout* layout = nullptr;
    std::vector<SuperDashboardCard*> cards;
    std::vector<SuperDashboardDropZone*> zones;
    QWidget* footer = nullptr;
  };
  void relayout();
  void clearMarks();
  std::optional<std::pair<int, DropSpot>> spotAt(QPoint globalPos) const;
  const SuperDashboardModel* model(const QString& id) const;

  std::vector<SuperDashboardModel> cards_;
  std::map<QString, SuperDashboardCard*> widgets_;
  Column columns_[2];
  QWidget* content_ = nullptr;
  bool editing_ = false;
  bool desktop_ = true;
  MoveCallback onMove_;
  ToggleCallback onToggleVisible_;
  QPointer<SuperDashboardCard> dragged_;
  QPoint dragOffset_;
  QLabel* dragImage_ = nullptr;
};

}  // namespace velmora
