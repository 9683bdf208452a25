/*
 * Paints a fixed-size circle with an icon and a status dot. All drawing is done in a 44-unit
 * design square scaled to the widget's smaller side, and the colours come from the current theme
 * at paint time.
 */
#include "modules/members/presentation/widgets/person_status_avatar.h"

#include <QPainter>

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

PersonStatusAvatar::PersonStatusAvatar(char32_t icon, const QColor& statusColor, int size, QWidget* parent)
    : QWidget(parent), icon_(icon), statusColor_(statusColor) {
  setFixedSize(size, size);
  // Clicks and hovers pass through to the widget below, such as a list row holding the avatar.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PersonStatusAvatar::paintEvent(QPaintEvent*) {
  constexpr qreal kDesign = 44.0;
  const ColorScheme& colors = currentTheme().colorScheme;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A size of 88 gives a scale of 2, so the 12-unit dot is drawn 24 pixels wide.
  const qreal scale = std::min(width(), height()) / kDesign;
  painter.scale(scale, scale);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colors.primaryContainer);
  painter.drawEllipse(QRectF(0, 0, kDesign, kDesign));
  AppIcons::paint(painter, QRectF(0, 0, kDesign, kDesign), icon_, colors.onPrimaryContainer, 26);
  // The status dot: 12 wide with a 2 wide border in the surface colour.
  painter.setPen(QPen(colors.surface, 2));
  painter.setBrush(statusColor_);
  // The dot spans 31 to 43, 1 unit inside the lower right of the 44 square, so its 2-unit border
  // stays inside the widget.
  painter.drawEllipse(QRectF(kDesign - 13, kDesign - 13, 12, 12));
}

}  // namespace velmora
