/*
 * Paints an on/off switch by hand: the constructor makes a checkable fixed-size button, the colour
 * setters store optional overrides and repaint, and paintEvent uses theme colours wherever an
 * override is unset. setScale changes both the size hint and the drawing, so it also calls
 * updateGeometry.
 */
#include "shared/components/app_switch.h"

#include <QPainter>
#include <QPainterPath>

#include "shared/theme/app_theme.h"

namespace velmora {

AppSwitch::AppSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppSwitch::setActiveColor(std::optional<QColor> c) {
  active_ = c;
  update();
}
void AppSwitch::setThumbColor(std::optional<QColor> c) {
  thumb_ = c;
  update();
}
void AppSwitch::setTrackColor(std::optional<QColor> c) {
  track_ = c;
  update();
}
void AppSwitch::setScale(double s) {
  // A scale of zero or less falls back to 1.0, keeping the size hint positive.
  scale_ = s > 0 ? s : 1.0;
  updateGeometry();
  update();
}

QSize AppSwitch::sizeHint() const {
  // Rounded up, e.g. scale 0.7 gives ceil(36.4) x ceil(22.4) = 37 x 23.
  return {static_cast<int>(std::ceil(52 * scale_)), static_cast<int>(std::ceil(32 * scale_))};
}

void AppSwitch::paintEvent(QPaintEvent*) {
  const ColorScheme& s = currentTheme().colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Scaled about the right-centre point, aligned to the right-centre of the box.
  const QSizeF size(52 * scale_, 32 * scale_);
  const QRectF track(QPointF(width() - size.width(), (height() - size.height()) / 2), size);
  const bool on = isChecked();
  const QColor accent = active_.value_or(s.primary);
  // The track override applies only when off; when on, the track takes the active colour.
  QColor trackColor = on ? accent : track_.value_or(s.surfaceContainerHighest);
  QColor thumbColor = on ? thumb_.value_or(s.onPrimary) : thumb_.value_or(s.outline);
  if (!isEnabled()) {
    // A disabled switch is faded rather than recoloured.
    trackColor.setAlphaF(0.12f);
    thumbColor.setAlphaF(0.38f);
  }
  QPainterPath path;
  path.addRoundedRect(track.adjusted(1, 1, -1, -1), track.height() / 2 - 1, track.height() / 2 - 1);
  p.fillPath(path, trackColor);
  if (!on) p.strokePath(path, QPen(isEnabled() ? s.outline : thumbColor, 2 * scale_));
  // The thumb grows from 16 to 24 when on; its centre sits 16 scaled units in from the left or
  // right end.
  const double d = (on ? 24 : 16) * scale_;
  const double cx = on ? track.right() - 16 * scale_ : track.left() + 16 * scale_;
  p.setBrush(thumbColor);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(cx, track.center().y()), d / 2, d / 2);
}

}  // namespace velmora
