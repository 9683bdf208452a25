/*
 * Turns a left-button drag on a thin strip into absolute positions. The press records a start
 * value from startPosition and the pointer coordinate along the drag axis. Each move then reports
 * that start value plus the pointer travel, and any release ends the drag. A centred SplitHandle
 * child is re-centred on every resize and kept above the strip.
 */
#include "shared/controls/perfect_splitter.h"

#include "shared/controls/split_handle.h"

#include <QMouseEvent>

namespace velmora {

PerfectSplitter::PerfectSplitter(Qt::Orientation axis, std::function<double()> startPosition,
                                 std::function<void(double)> onPositionChanged, QWidget* parent)
    : QWidget(parent),
      axis_(axis),
      startPosition_(std::move(startPosition)),
      onPositionChanged_(std::move(onPositionChanged)),
      handle_(new SplitHandle(axis, this)) {
  // A vertical axis makes the strip a column edge, so it gets a fixed width and the drag reads the
  // x coordinate.
  if (axis_ == Qt::Vertical) {
    setFixedWidth(kThickness);
    setCursor(Qt::SplitHCursor);
  } else {
    setFixedHeight(kThickness);
    setCursor(Qt::SplitVCursor);
  }
}

// Screen coordinates stay the same when the strip itself moves as its panel resizes during the
// drag; local coordinates would shift with it.
double PerfectSplitter::along(const QPointF& global) const {
  return axis_ == Qt::Vertical ? global.x() : global.y();
}

void PerfectSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = true;
  // Without a startPosition callback the drag starts from 0, so the reported positions are plain
  // pointer travel.
  startValue_ = startPosition_ ? startPosition_() : 0;
  pressAt_ = along(event->globalPosition());
  event->accept();
}

void PerfectSplitter::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  // Example: start value 240, press at x 500, pointer now at 530 reports 270.
  if (onPositionChanged_) onPositionChanged_(startValue_ + (along(event->globalPosition()) - pressAt_));
  event->accept();
}

void PerfectSplitter::mouseReleaseEvent(QMouseEvent* event) {
  // A release of any button ends the drag, not only the left one.
  dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

void PerfectSplitter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize s = handle_->size();
  handle_->move((width() - s.width()) / 2, (height() - s.height()) / 2);
  handle_->raise();
}

}  // namespace velmora
