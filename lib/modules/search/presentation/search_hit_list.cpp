/*
 * Shows search hits as a list view over a ResultListModel, keeping the owning pointers of the hits
 * itself. A nested delegate paints each row with ResultTileBuilder, optionally on a rounded card,
 * and outlines the current row while the list has focus. The layout fixes the flow: horizontal is
 * one non-wrapping row with a horizontal scroll bar, vertical one column. A click or Enter calls
 * the onOpen callback with the hit, and emptySearchColumn clears a layout for redrawing.
 */
#include "modules/search/presentation/search_hit_list.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "core/results/presentation/inside_result_view.h"
#include "core/results/presentation/result_tile_builder.h"
#include "shared/theme/app_theme.h"

namespace velmora {

class SearchHitList::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(SearchHitList* list) : QStyledItemDelegate(list), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // The 12 extra pixels match the 6-pixel inset above and below the card in paint.
    const int height = ResultTileBuilder::tileHeight() + (list_->cards() ? 12 : 0);
    if (list_->layout() == Layout::horizontal) return {list_->cardWidth(), height};
    // Vertical rows take the view's width, or 200 while the option has no width yet.
    return {option.rect.width() > 0 ? option.rect.width() : 200, height};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ResultModel* hit = list_->hitAt(index.row());
    if (!hit) return;
    const auto& colors = currentTheme().colorScheme;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRect tile = option.rect;
    if (list_->cards()) {
      tile = option.rect.adjusted(4, 6, -4, -6);
      QPainterPath card;
      card.addRoundedRect(QRectF(tile), 10, 10);
      painter->fillPath(card, colors.surfaceContainerLow);
    }
    const bool current = list_->currentIndex() == index;
    ResultTileBuilder::paint(painter, tile, *hit, current, option.widget);
    // The outline appears only while the list has focus, so of several lists on a page only the
    // focused one marks its current row.
    if (current && list_->hasFocus()) {
      painter->setPen(QPen(colors.primary, 2));
      painter->setBrush(Qt::NoBrush);
      painter->drawRoundedRect(QRectF(tile).adjusted(3, 2, -3, -2), 8, 8);
    }
    painter->restore();
  }

 private:
  SearchHitList* list_;
};

SearchHitList::SearchHitList(Layout layout, QWidget* parent) : QListView(parent), layout_(layout) {
  model_ = new ResultListModel(this);
  setModel(model_);
  setItemDelegate(new Delegate(this));
  // Uniform sizes hold because every row's size hint depends only on the list's settings, never on
  // the hit.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  if (layout_ == Layout::horizontal) {
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (const ResultModel* hit = hitAt(index.row()); hit && onOpen_) onOpen_(*hit);
  });
}

// hits_ is assigned first: the model receives raw pointers that stay valid only while hits_ holds
// their owners.
void SearchHitList::setHits(std::vector<ResultModelPtr> hits) {
  hits_ = std::move(hits);
  std::vector<const ResultModel*> items;
  items.reserve(hits_.size());
  for (const ResultModelPtr& hit : hits_) items.push_back(hit.get());
  model_->setItems(std::move(items), -1);
}

const ResultModel* SearchHitList::hitAt(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= hits_.size()) return nullptr;
  return hits_[static_cast<size_t>(row)].get();
}

void SearchHitList::setCardWidth(int width) {
  // An unchanged width skips the relayout; otherwise the items are laid out again because sizeHint
  // reads the width.
  if (cardWidth_ == width) return;
  cardWidth_ = width;
  scheduleDelayedItemsLayout();
}

int SearchHitList::contentHeight() const {
  const int row = ResultTileBuilder::tileHeight() + (cards_ ? 12 : 0);
  if (layout_ == Layout::horizontal) return row;
  // Example: three hits as cards give 3 × (tile height + 12) + 2.
  return row * static_cast<int>(hits_.size()) + 2;
}

bool SearchHitList::moveCurrent(int step) {
  const int count = static_cast<int>(hits_.size());
  if (count == 0) return false;
  // Example: with 5 hits and row 4 current, step +1 stays at 4 and still returns true; with no
  // current row a negative step starts at the last row, any other at the first.
  const int row = currentIndex().isValid() ? std::clamp(currentIndex().row() + step, 0, count - 1)
                                           : (step < 0 ? count - 1 : 0);
  setCurrentIndex(model_->index(row));
  viewport()->update();
  return true;
}

bool SearchHitList::openCurrent() {
  // Returns false without a current row, so keyPressEvent hands Enter on to QListView.
  const ResultModel* hit = hitAt(currentIndex().isValid() ? currentIndex().row() : -1);
  if (!hit) return false;
  if (onOpen_) onOpen_(*hit);
  return true;
}

void SearchHitList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (openCurrent()) {
      event->accept();
      return;
    }
  }
  QListView::keyPressEvent(event);
}

void emptySearchColumn(QLayout* column, QWidget* keep) {
  // Each widget except keep is hidden at once and deleted through the event loop, while its layout
  // item, and with it any spacer or stretch, is deleted immediately; keep stays alive but leaves
  // the layout.
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* widget = item->widget(); widget && widget != keep) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace velmora
