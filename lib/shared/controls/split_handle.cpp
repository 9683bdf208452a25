/*
 * Paints the splitter grip as a fully rounded pill in the theme's outline colour, sized once from
 * its own sizeHint.
 */
#include "shared/controls/split_handle.h"

#include "shared/theme/app_theme.h"

#include <QPainter>

namespace velmora {

SplitHandle::SplitHandle(Qt::Orientation axis, QWidget* parent) : QWidget(parent), axis_(axis) {
  // Mouse events pass through to the splitter underneath, so pressing on the grip still starts a
  // drag.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(sizeHint());
}

QSize SplitHandle::sizeHint() const {
  return axis_ == Qt::Vertical ? QSize(2, 32) : QSize(32, 2);
}

void SplitHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor color = currentTheme().colorScheme.outline;
  color.setAlphaF(0.95f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  const QRectF r = rect();
  // Half the short side, e.g. 1 for a 2 px wide pill, makes both ends fully round.
  const double radius = std::min(r.width(), r.height()) / 2;
  painter.drawRoundedRect(r, radius, radius);
}

}  // namespace velmora
