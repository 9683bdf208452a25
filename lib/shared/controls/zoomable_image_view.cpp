/*
 * Holds one picture with a scale and an offset, and draws it at that place and size. fit sets the
 * scale from fitScale and centres the picture; zoomBy and panBy change the scale and offset in
 * response to the wheel, drags and keys. Each of the three repaints and emits viewChanged. fitted_
 * stays true only until a zoom or a pan, and while it holds, a resize fits the picture again.
 */
#include "shared/controls/zoomable_image_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

constexpr qreal kZoomStep = 1.25;
constexpr qreal kMaxScale = 20.0;
constexpr int kPanStep = 40;

}  // namespace

ZoomableImageView::ZoomableImageView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::OpenHandCursor);
  setMinimumSize(48, 48);
}

void ZoomableImageView::setImage(const QImage& image) {
  image_ = image;
  fit();
}

// Example: a 400×300 view and an 800×400 picture give min(0.5, 0.75) = 0.5. With no picture, or a
// view with no size, the scale is 1.
qreal ZoomableImageView::fitScale() const {
  if (image_.isNull() || width() <= 0 || height() <= 0) return 1.0;
  const qreal fitted = std::min(qreal(width()) / image_.width(), qreal(height()) / image_.height());
  // A small picture is not blown up to fill the view.
  return std::min<qreal>(fitted, 1.0);
}

void ZoomableImageView::fit() {
  scale_ = fitScale();
  // Centres the scaled picture: in the example above it is drawn 400×200 at offset (0, 50).
  offset_ = QPointF((width() - image_.width() * scale_) / 2.0, (height() - image_.height() * scale_) / 2.0);
  fitted_ = true;
  update();
  emit viewChanged();
}

void ZoomableImageView::zoomBy(qreal factor, QPointF anchor) {
  if (image_.isNull() || factor <= 0) return;
  // The lower bound follows the current view size, so it shrinks when the view does.
  const qreal minScale = fitScale() / 10.0;
  const qreal wanted = std::clamp(scale_ * factor, minScale, kMaxScale);
  // A zoom that the bounds cancel, as at a limit already reached, changes nothing and emits no
  // signal.
  if (qFuzzyCompare(wanted, scale_)) return;
  // The picture's point under the anchor stays under it.
  const QPointF imagePoint = (anchor - offset_) / scale_;
  // Example: anchor (200, 150), offset (0, 50) and scale 0.5 give the picture point (400, 200);
  // doubling the scale to 1 moves the offset to (-200, -50), which maps that point back to (200,
  // 150).
  scale_ = wanted;
  offset_ = anchor - imagePoint * scale_;
  fitted_ = false;
  update();
  emit viewChanged();
}

void ZoomableImageView::panBy(QPointF delta) {
  if (image_.isNull()) return;
  offset_ += delta;
  fitted_ = false;
  update();
  emit viewChanged();
}

void ZoomableImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Filtering is smooth only below double size; from 2× up, the picture's pixels show as sharp
  // blocks.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, scale_ < 2.0);
  if (!image_.isNull()) {
    const QRectF target(offset_, QSizeF(image_.width() * scale_, image_.height() * scale_));
    painter.drawImage(target, image_);
  }
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void ZoomableImageView::resizeEvent(QResizeEvent*) {
  // Once the picture has been zoomed or panned, the view keeps its scale and offset across
  // resizes.
  if (fitted_) fit();
}

void ZoomableImageView::wheelEvent(QWheelEvent* event) {
  // angleDelta counts eighths of a degree, 120 per usual wheel notch. One notch up zooms by 1.25,
  // one notch down by 0.8, and a 60-unit touchpad step by about 1.12. A purely horizontal scroll
  // is ignored and passes on to the parent.
  const int steps = event->angleDelta().y();
  if (steps == 0) return event->ignore();
  zoomBy(std::pow(kZoomStep, steps / 120.0), event->position());
  event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Clicking takes the keyboard, so the keys below act after a drag.
  setFocus(Qt::MouseFocusReason);
  dragging_ = true;
  dragStart_ = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QWidget::mouseMoveEvent(event);
  const QPointF delta = event->position() - dragStart_;
  // The start point moves with each event, so every move pans only by the distance since the last
  // one.
  dragStart_ = event->position();
  panBy(delta);
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return QWidget::mouseReleaseEvent(event);
  dragging_ = false;
  setCursor(Qt::OpenHandCursor);
}

void ZoomableImageView::keyPressEvent(QKeyEvent* event) {
  const QPointF centre(width() / 2.0, height() / 2.0);
  switch (event->key()) {
    case Qt::Key_Plus:
    // Key_Equal zooms in too, since = shares a key with + on common layouts and needs no Shift.
    case Qt::Key_Equal:
      zoomBy(kZoomStep, centre);
      break;
    case Qt::Key_Minus:
      zoomBy(1.0 / kZoomStep, centre);
      break;
    case Qt::Key_0:
      fit();
      break;
    case Qt::Key_Left:
      // The arrows move the picture by 40 px opposite to the key, as scrolling the view would:
      // Left brings the picture's left part into sight.
      panBy({kPanStep, 0});
      break;
    case Qt::Key_Right:
      panBy({-kPanStep, 0});
      break;
    case Qt::Key_Up:
      panBy({0, kPanStep});
      break;
    case Qt::Key_Down:
      panBy({0, -kPanStep});
      break;
    default:
      return QWidget::keyPressEvent(event);
  }
  event->accept();
}

}  // namespace velmora
