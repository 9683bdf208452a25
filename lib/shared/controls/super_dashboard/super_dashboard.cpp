/*
 * Lays out dashboard cards in one or two columns inside a scroll area and runs their drag and
 * keyboard editing. setCards keeps one card widget per id and calls relayout, which rebuilds each
 * column's layout from the models and adds drop zones and a footer in edit mode. During a drag,
 * dragMoveTo maps the pointer through spotAt and dropSpotAt to a card marker or an active zone;
 * dropAt and keyOnCard hand the resulting column and index to the move callback. The models change
 * only when the owner calls setCards again.
 */
#include "shared/controls/super_dashboard/super_dashboard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "shared/controls/super_dashboard/widgets/super_dashboard_card.h"
#include "shared/theme/app_theme.h"

namespace velmora {

// A drop zone between cards: thin and clear while idle, grown and tinted while a card hovers it.
class SuperDashboardDropZone : public QWidget {
 public:
  static constexpr int kIdleHeight = 8;
  static constexpr int kActiveHeight = 130;  // 110 and 10 px margin above and below

  SuperDashboardDropZone(int index, QWidget* parent) : QWidget(parent), index_(index) {
    setObjectName(QStringLiteral("dashboardDropZone"));
    setFixedHeight(kIdleHeight);
    animation_.setDuration(120);
    QObject::connect(&animation_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& value) { setFixedHeight(value.toInt()); });
  }
  int index() const { return index_; }
  bool isActive() const { return active_; }
  // Animates from the current height rather than a fixed one, so a zone toggled again
  // mid-animation turns back smoothly; an unchanged state returns early and leaves a running
  // animation alone.
  void setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    animation_.stop();
    animation_.setStartValue(height());
    animation_.setEndValue(active ? kActiveHeight : kIdleHeight);
    animation_.start();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Nothing is drawn while idle or while the zone is still within 20 px, where the 10 px inset
    // above and below would leave no room for the tint.
    if (!active_ || height() <= 20) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = currentTheme().colorScheme.primary;
    fill.setAlphaF(0.15);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0, 10, 0, -10), 12, 12);
    painter.fillPath(path, fill);
  }

 private:
  int index_;
  bool active_ = false;
  QVariantAnimation animation_;
};

// Cards are checked top to bottom, so a pointer above card i means the gap before it. With spans
// (0,100) and (120,220): y 110 gives zone 1; y 170 is 50 into card 1, not past half, so index 1
// before it; y 180 gives index 2 after it; y 300 gives index 2 as the last zone.
std::optional<SuperDashboard::DropSpot> SuperDashboard::dropSpotAt(
    const std::vector<std::pair<int, int>>& cardSpans, int draggedIndex, int y) {
  const int count = static_cast<int>(cardSpans.size());
  for (int i = 0; i < count; ++i) {
    const auto [top, bottom] = cardSpans[static_cast<std::size_t>(i)];
    if (y < top) return DropSpot{i, -1, false};
    if (y < bottom) {
      if (i == draggedIndex) return std::nullopt;
      const bool after = y - top > (bottom - top) / 2;
      return DropSpot{after ? i + 1 : i, i, after};
    }
  }
  return DropSpot{count, -1, false};
}

// With a height of 600, y 50 scrolls up by 14, y 530 down by 14 and y 300 not at all; below a
// height of 160 the two bands overlap and the top one wins.
int SuperDashboard::autoScrollDelta(int y, int height) {
  if (y < kAutoScrollEdge) return -kAutoScrollStep;
  if (y > height - kAutoScrollEdge) return kAutoScrollStep;
  return 0;
}

SuperDashboard::SuperDashboard(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("superDashboard"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("superDashboardContent"));
  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(12);
  for (int i = 0; i < 2; ++i) {
    auto& column = columns_[i];
    column.widget = new QWidget(content_);
    column.widget->setObjectName(QStringLiteral("superDashboardColumn%1").arg(i));
    column.layout = new QVBoxLayout(column.widget);
    column.layout->setContentsMargins(0, 0, 0, 0);
    column.layout->setSpacing(0);
    row->addWidget(column.widget, 1, Qt::AlignTop);
  }
  setWidget(content_);
  setStyleSheet(
      QStringLiteral("QScrollArea#superDashboard, QWidget#superDashboardContent{background:transparent;}"));
  // The drag image sits on the viewport above the scrolled content and lets mouse events through
  // to the widgets beneath it.
  dragImage_ = new QLabel(viewport());
  dragImage_->setObjectName(QStringLiteral("superDashboardDragImage"));
  dragImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
  dragImage_->hide();
}

SuperDashboard::~SuperDashboard() = default;

const SuperDashboardModel* SuperDashboard::model(const QString& id) const {
  const auto found =
      std::find_if(cards_.begin(), cards_.end(), [&](const auto& card) { return card.id == id; });
  return found == cards_.end() ? nullptr : &*found;
}

SuperDashboardCard* SuperDashboard::card(const QString& id) const {
  const auto found = widgets_.find(id);
  return found == widgets_.end() ? nullptr : found->second;
}

QStringList SuperDashboard::columnIds(int column) const {
  QStringList ids;
  if (column < 0 || column > 1) return ids;
  for (const auto* card : columns_[column].cards) ids << card->id();
  return ids;
}

QWidget* SuperDashboard::columnWidget(int column) const {
  return column >= 0 && column <= 1 ? columns_[column].widget : nullptr;
}

std::optional<int> SuperDashboard::activeZone(int column) const {
  if (column < 0 || column > 1) return std::nullopt;
  for (const auto* zone : columns_[column].zones)
    if (zone->isActive()) return zone->index();
  return std::nullopt;
}

// cards_ is replaced first because the loops below look ids up through model(). A new id gets its
// content from its builder, called once with no parent, or an empty widget when it has none; the
// card starts under content_ until relayout moves it into a column.
void SuperDashboard::setCards(const std::vector<SuperDashboardModel>& cards) {
  cards_ = cards;
  // Cards keep their widgets (and content) while their id stays; gone ids lose theirs.
  for (auto it = widgets_.begin(); it != widgets_.end();) {
    if (!model(it->first)) {
      it->second->deleteLater();
      it = widgets_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& card : cards_) {
    SuperDashboardCard* widget = this->card(card.id);
    if (!widget) {
      QWidget* content = card.builder ? card.builder(nullptr) : new QWidget;
      widget = new SuperDashboardCard(this, card.id, content, content_);
      widgets_.emplace(card.id, widget);
    }
    widget->setTitle(card.title);
  }
  relayout();
}

void SuperDashboard::setEditing(bool editing) {
  if (editing == editing_) return;
  if (!editing) cancelDrag();
  editing_ = editing;
  relayout();
}

void SuperDashboard::setDesktopLayout(bool desktop) {
  if (desktop == desktop_) return;
  desktop_ = desktop;
  relayout();
}

void SuperDashboard::relayout() {
  QWidget* focused = QApplication::focusWidget();
  for (auto& column : columns_) {
    while (QLayoutItem* item = column.layout->takeAt(0)) delete item;
    for (auto* zone : column.zones) zone->deleteLater();
    column.zones.clear();
    if (column.footer) column.footer->deleteLater();
    column.footer = nullptr;
    column.cards.clear();
  }
  std::vector<const SuperDashboardModel*> shown;
  for (const auto& card : cards_)
    if (editing_ || card.isVisible) shown.push_back(&card);
  // Outside edit mode a hidden card's widget is hidden but kept; every widget gets the edit flag
  // and its own visibility through setState.
  for (auto& [id, widget] : widgets_) {
    const auto* card = model(id);
    const bool show = card && (editing_ || card->isVisible);
    widget->setVisible(show);
    if (card) widget->setState(editing_, card->isVisible);
  }
  // The single list interleaves the columns by row: left rows 0, 1 and right row 0 come out as
  // left 0, right 0, left 1.
  const auto byRow = [](const SuperDashboardModel* a, const SuperDashboardModel* b) {
    return a->row != b->row ? a->row < b->row : a->column < b->column;
  };
  std::vector<const SuperDashboardModel*> left;
  std::vector<const SuperDashboardModel*> right;
  if (!desktop_) {
    left = shown;
    std::stable_sort(left.begin(), left.end(), byRow);
  } else {
    for (const auto* card : shown) (card->column == 0 ? left : right).push_back(card);
    const auto rowOnly = [](const SuperDashboardModel* a, const SuperDashboardModel* b) {
      return a->row < b->row;
    };
    std::stable_sort(left.begin(), left.end(), rowOnly);
    std::stable_sort(right.begin(), right.end(), rowOnly);
    // Outside edit mode, when only the right column has shown cards they move into the left one.
    if (!editing_ && left.empty() && !right.empty()) std::swap(left, right);
  }
  columns_[1].widget->setVisible(desktop_);
  const std::vector<const SuperDashboardModel*>* lists[2] = {&left, &right};
  for (int c = 0; c < 2; ++c) {
    Column& column = columns_[c];
    const auto& list = *lists[c];
    // In edit mode a column of two cards runs zone 0, card 0, zone 1, card 1, zone 2, footer, so
    // zone indexes match the DropSpot indexes of dropSpotAt; outside it the cards sit between 8 px
    // spaces.
    if (!editing_) column.layout->addSpacing(8);
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (editing_) {
        auto* zone = new SuperDashboardDropZone(static_cast<int>(i), column.widget);
        column.zones.push_back(zone);
        column.layout->addWidget(zone);
        zone->show();
      }
      SuperDashboardCard* widget = card(list[i]->id);
      // In the desktop layout a card can change columns, so its widget moves to this column widget
      // before it is added.
      if (widget->parentWidget() != column.widget) widget->setParent(column.widget);
      widget->setVisible(true);
      column.cards.push_back(widget);
      column.layout->addWidget(widget);
      if (!editing_) column.layout->addSpacing(8);
    }
    if (editing_) {
      auto* last = new SuperDashboardDropZone(static_cast<int>(list.size()), column.widget);
      column.zones.push_back(last);
      column.layout->addWidget(last);
      last->show();
      column.footer = new QWidget(column.widget);
      column.footer->setObjectName(QStringLiteral("dashboardFooterZone"));
      column.footer->setFixedHeight(260);
      column.layout->addWidget(column.footer);
      column.footer->show();
    }
    column.layout->addStretch(1);
  }
  // The focused card keeps the focus across the new layout.
  if (focused && focused->isVisible()) focused->setFocus();
}

// Works only in edit mode. The grab is in device pixels, so the label is sized in logical ones: a
// 600 by 400 grab at ratio 2 gives a 300 by 200 image.
void SuperDashboard::beginDrag(SuperDashboardCard* card, QPoint offset) {
  if (!editing_ || !card) return;
  dragged_ = card;
  dragOffset_ = offset;
  const QPixmap image = card->grab();
  dragImage_->setPixmap(image);
  dragImage_->resize(image.size() / std::max<qreal>(1.0, image.devicePixelRatio()));
  dragImage_->raise();
  card->setDragged(true);
}

std::optional<std::pair<int, SuperDashboard::DropSpot>> SuperDashboard::spotAt(QPoint globalPos) const {
  // The single list uses only the first column; a column counts when the pointer is within its
  // horizontal range, at any height.
  for (int c = 0; c < (desktop_ ? 2 : 1); ++c) {
    const Column& column = columns_[c];
    const QPoint local = column.widget->mapFromGlobal(globalPos);
    if (local.x() < 0 || local.x() >= column.widget->width()) continue;
    std::vector<std::pair<int, int>> spans;
    int draggedIndex = -1;
    for (std::size_t i = 0; i < column.cards.size(); ++i) {
      const QRect geometry = column.cards[i]->geometry();
      // QRect::bottom is the last pixel row, so one is added for the half-open span dropSpotAt
      // expects. A dragged card in the other column leaves draggedIndex at -1.
      spans.emplace_back(geometry.top(), geometry.bottom() + 1);
      if (column.cards[i] == dragged_) draggedIndex = static_cast<int>(i);
    }
    const auto spot = dropSpotAt(spans, draggedIndex, local.y());
    // Over the dragged card itself there is no spot, and no other column is tried.
    if (!spot) return std::nullopt;
    return std::make_pair(c, *spot);
  }
  return std::nullopt;
}

void SuperDashboard::clearMarks() {
  for (auto& column : columns_) {
    for (auto* card : column.cards) card->setDropMarker(SuperDashboardCard::DropMarker::none);
    for (auto* zone : column.zones) zone->setActive(false);
  }
}

void SuperDashboard::dragMoveTo(QPoint globalPos) {
  if (!dragged_) return;
  const QPoint inViewport = viewport()->mapFromGlobal(globalPos);
  // The offset keeps the point where the card was grabbed under the pointer; all marks are cleared
  // first so only the current spot is shown.
  dragImage_->move(inViewport - dragOffset_);
  dragImage_->show();
  dragImage_->raise();
  clearMarks();
  const auto spot = spotAt(globalPos);
  if (!spot) return;
  Column& column = columns_[spot->first];
  const DropSpot& where = spot->second;
  if (where.cardIndex >= 0) {
    column.cards[static_cast<std::size_t>(where.cardIndex)]->setDropMarker(
        where.after ? SuperDashboardCard::DropMarker::after : SuperDashboardCard::DropMarker::before);
  } else if (where.index >= 0 && where.index < static_cast<int>(column.zones.size())) {
    column.zones[static_cast<std::size_t>(where.index)]->setActive(true);
  }
  // Over a card or below the last one, the area follows the pointer near its edges.
  if (where.cardIndex >= 0 || where.index == static_cast<int>(column.cards.size())) {
    QScrollBar* bar = verticalScrollBar();
    const int delta = autoScrollDelta(inViewport.y(), viewport()->height());
    if (delta != 0) bar->setValue(std::clamp(bar->value() + delta, bar->minimum(), bar->maximum()));
  }
}

// The id and the spot are taken before cancelDrag clears dragged_, since spotAt needs it to refuse
// the card's own place. The index counts the column with the dragged card still in it, as
// SuperDashboardController::moveCard expects: with A, B, C and A dropped after B, index 2 becomes
// 1 there, giving B, A, C.
void SuperDashboard::dropAt(QPoint globalPos) {
  if (!dragged_) return;
  const QString id = dragged_->id();
  const auto spot = spotAt(globalPos);
  cancelDrag();
  if (spot && onMove_) onMove_(id, spot->first, spot->second.index);
}

// dragged_ is a guarded pointer, so a card deleted mid-drag reads as null here.
void SuperDashboard::cancelDrag() {
  if (dragged_) dragged_->setDragged(false);
  dragged_ = nullptr;
  dragImage_->hide();
  clearMarks();
}

// Returns whether the key was consumed; keys are handled only in edit mode and for a card that
// still has a model.
bool SuperDashboard::keyOnCard(SuperDashboardCard* card, QKeyEvent* event) {
  if (!editing_ || !card) return false;
  if (!model(card->id())) return false;
  int column = -1;
  int index = -1;
  for (int c = 0; c < 2; ++c) {
    const auto& list = columns_[c].cards;
    const auto found = std::find(list.begin(), list.end(), card);
    if (found != list.end()) {
      column = c;
      index = static_cast<int>(found - list.begin());
    }
  }
  if (column < 0) return false;
  const int count = static_cast<int>(columns_[column].cards.size());
  const bool moveKey = event->modifiers().testFlag(Qt::ControlModifier);
  // focusAt clamps the index, so focus lands on the last card when the target column is shorter
  // and stays put at either end of a column.
  const auto focusAt = [this](int c, int i) {
    const auto& list = columns_[c].cards;
    if (list.empty()) return;
    list[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(list.size()) - 1))]->setFocus(
        Qt::OtherFocusReason);
  };
  switch (event->key()) {
    case Qt::Key_Up:
      if (moveKey) {
        if (index > 0 && onMove_) onMove_(card->id(), column, index - 1);
      } else {
        focusAt(column, index - 1);
      }
      return true;
    case Qt::Key_Down:
      // With three cards and the card at index 0, Ctrl+Down asks for index 2, which moveCard
      // reduces to 1, one place down.
      if (moveKey) {
        // The index counts the column before the move: one place down is two slots on.
        if (index < count - 1 && onMove_) onMove_(card->id(), column, index + 2);
      } else {
        focusAt(column, index + 1);
      }
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      // In the single list the horizontal arrows are consumed and do nothing.
      if (!desktop_) return true;
      const int other = event->key() == Qt::Key_Left ? 0 : 1;
      if (other == column) return true;
      if (moveKey) {
        // The card keeps its index in the other column; moveCard clamps an index past that
        // column's end to its end.
        if (onMove_) onMove_(card->id(), other, index);
      } else {
        focusAt(other, index);
      }
      return true;
    }
    case Qt::Key_Space:
      if (onToggleVisible_) onToggleVisible_(card->id());
      return true;
    case Qt::Key_Escape:
      if (dragged_) {
        cancelDrag();
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace velmora
