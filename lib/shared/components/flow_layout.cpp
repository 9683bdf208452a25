/*
 * Places items left to right in runs and wraps to a new run when the next item would overflow the
 * width. doLayout is the single algorithm behind both heightForWidth and setGeometry: it only
 * measures when apply is false and positions items when apply is true. Items are first grouped
 * into runs, then each run is aligned horizontally as a whole. Within a run, each item is centred
 * vertically. The layout owns its items and deletes them on destruction.
 */
#include "shared/components/flow_layout.h"

#include <QWidget>

namespace velmora {

FlowLayout::FlowLayout(QWidget* parent, int spacing, int runSpacing, Qt::Alignment alignment)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing), alignment_(alignment) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, so each one is taken out and deleted.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// Measures only: a zero-height rect at the given width, and no geometry is applied.
int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

// Any item may end up alone in its own run, so the minimum is the largest single item's minimum
// plus the margins.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One run holding every item.
  int w = 0;
  int h = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize s = item->sizeHint();
    w += (w > 0 ? spacing_ : 0) + s.width();
    h = std::max(h, s.height());
  }
  const QMargins m = contentsMargins();
  return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  // Split into runs first, so each run can be aligned as a whole.
  QList<QList<QLayoutItem*>> runs(1);
  int x = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const int w = item->sizeHint().width();
    // The first item of a run is always placed, even if wider than the area, so no run is ever
    // empty. For example, at width 100 with spacing 8, items of 60 and 40 need 108 and split into
    // two runs.
    if (!runs.last().isEmpty() && x + spacing_ + w > area.width()) {
      runs.append(QList<QLayoutItem*>());
      x = 0;
    }
    x += (runs.last().isEmpty() ? 0 : spacing_) + w;
    runs.last().append(item);
  }
  int y = area.y();
  for (const auto& run : runs) {
    if (run.isEmpty()) continue;
    int runWidth = 0;
    int runHeight = 0;
    for (QLayoutItem* item : run) {
      runWidth += (runWidth > 0 ? spacing_ : 0) + item->sizeHint().width();
      runHeight = std::max(runHeight, item->sizeHint().height());
    }
    int cx = area.x();
    // Right alignment puts the run's end at area.right() + 1; for example, an area at x 0 with
    // width 100 and a run 70 wide start at 30.
    if (alignment_ & Qt::AlignRight) cx = area.right() + 1 - runWidth;
    if (alignment_ & Qt::AlignHCenter) cx = area.x() + (area.width() - runWidth) / 2;
    // A run wider than the area starts at the left edge instead of reaching past it.
    cx = std::max(cx, area.x());
    for (QLayoutItem* item : run) {
      const QSize s = item->sizeHint();
      if (apply) item->setGeometry(QRect(QPoint(cx, y + (runHeight - s.height()) / 2), s));
      cx += s.width() + spacing_;
    }
    y += runHeight + runSpacing_;
  }
  // Removes the spacing added after the last run; with no runs, y stays at the area's top.
  if (y > area.y()) y -= runSpacing_;
  // Returns the full height from the rect's top, including the top and bottom margins.
  return y - rect.y() + m.bottom();
}

}  // namespace velmora
