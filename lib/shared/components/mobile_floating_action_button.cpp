/*
 * Sets up a fixed 56×56 tool button with a 24 px "add" icon on the primary container colour, 12 px
 * corners and a slightly darker hover fill; the colours are read once, at construction.
 */
#include "shared/components/mobile_floating_action_button.h"

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

MobileFloatingActionButton::MobileFloatingActionButton(const QString& tooltip, QWidget* parent) : QToolButton(parent) {
  const ColorScheme& s = currentTheme().colorScheme;
  setToolTip(tooltip);
  setIcon(AppIcons::icon(0xE047, s.onPrimaryContainer));
  setIconSize(QSize(24, 24));
  setFixedSize(56, 56);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: none; border-radius: 12px; }"
                               "QToolButton:hover { background-color: %2; }")
                    .arg(s.primaryContainer.name(), s.primaryContainer.darker(106).name()));
}

}  // namespace velmora
