#pragma once

#include <functional>
#include <vector>

#include <QListView>

#include "core/results/result_model.h"

class QLayout;

namespace velmora {

class ResultListModel;

// A list of search hits drawn as tiles (ResultTileBuilder): vertical, one card per row, or a
// horizontal strip of cards of one width. A click or Enter on a hit opens it; the arrows move
// the current hit, which is drawn highlighted.
class SearchHitList : public QListView {
  Q_OBJECT
 public:
  enum class Layout { vertical, horizontal };

  explicit SearchHitList(Layout layout = Layout::vertical, QWidget* parent = nullptr);

  void setHits(std::vector<ResultModelPtr> hits);
  const std::vector<ResultModelPtr>& hits() const { return hits_; }
  // The hit of the row, or null.
  const ResultModel* hitAt(int row) const;
  // A card per hit (rounded surface) instead of plain rows.
  void setCards(bool cards) { cards_ = cards; }
  bool cards() const { return cards_; }
  // The width of a card in the horizontal strip.
  void setCardWidth(int width);
  int cardWidth() const { return cardWidth_; }
  Layout layout() const { return layout_; }
  // The height the list needs to show every row (vertical) or one row of cards (horizontal).
  int contentHeight() const;

  void setOnOpen(std::function<void(const ResultModel&)> onOpen) { onOpen_ = std::move(onOpen); }
  // Moves the current hit by `step` rows (clamped); whether there is one now.
  bool moveCurrent(int step);
  // Opens the current hit; whether there was one.
  bool openCurrent();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class Delegate;
  Layout layout_;
  ResultListModel* model_ = nullptr;
  std::vector<ResultModelPtr> hits_;
  bool cards_ = false;
  int cardWidth_ = 300;
  std::function<void(const ResultModel&)> onOpen_;
};

// Empties a column of the search's views, but for `keep`: its widgets are hidden at once, so that
// the old face goes in the same paint as the new one comes, and deleted later, as the press that
// led here may come from one of them.
void emptySearchColumn(QLayout* column, QWidget* keep = nullptr);

}  // namespace velmora
