/*
 * Calls back with a widget's size only when it changes: the filter installed on the widget runs
 * report() on resize, show and layout-request events, and report() skips hidden widgets and
 * repeated sizes.
 */
#include "shared/layout/measure_size.h"

#include <QEvent>

namespace velmora {

MeasureSize::MeasureSize(QWidget* child, Callback onChange)
    : QObject(child), child_(child), onChange_(std::move(onChange)) {
  child->installEventFilter(this);
}

bool MeasureSize::eventFilter(QObject* watched, QEvent* event) {
  if (watched == child_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                            event->type() == QEvent::LayoutRequest)) {
    report();
  }
  return QObject::eventFilter(watched, event);
}

void MeasureSize::report() {
  if (!child_ || !child_->isVisible()) return;
  const QSize size = child_->size();
  // last_ starts at -1 by -1, which no widget size equals, so the first visible report always
  // calls back.
  if (size == last_) return;
  last_ = size;
  if (onChange_) onChange_(size);
}

}  // namespace velmora
