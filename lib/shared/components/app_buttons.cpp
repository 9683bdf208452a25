/*
 * Builds themed buttons: each QPushButton factory takes a style from VelmoraButtonStylesX for the
 * parent and region, and the shared helper applies it with the variant name and an 18-pixel icon
 * tinted in that variant's colour. Icon buttons are QToolButtons marked only by dynamic
 * properties, not a style object. Each button is created with the given parent, which in Qt owns
 * and deletes it; a null parent leaves ownership with the caller.
 */
#include "shared/components/app_buttons.h"

#include <QPushButton>
#include <QToolButton>

#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "shared/extensions/button_style_extensions.h"

namespace velmora {

namespace {
QPushButton* make(const QString& text, QWidget* parent, const ButtonStyle& style, const char* variant,
                  std::uint32_t icon, const QColor& iconColor) {
  auto* b = new QPushButton(text, parent);
  // The style is copied so the variant can be set without touching the caller's object; tonal
  // buttons reuse the filled style and differ only by this variant.
  ButtonStyle s = style;
  s.variant = variant;
  VelmoraButtonStylesX::applyTo(b, s);
  // Code point 0 means no icon, so the button shows text only and the icon colour goes unused.
  if (icon != 0) {
    b->setIcon(AppIcons::icon(icon, iconColor));
    b->setIconSize(QSize(18, 18));
  }
  return b;
}
}  // namespace

QPushButton* createFilledButton(const QString& text, QWidget* parent, UIRegion region, std::uint32_t icon) {
  return make(text, parent, VelmoraButtonStylesX::filledButtonStyle(parent, region), ButtonVariant::kFilled, icon,
              currentTheme().colorScheme.onPrimary);
}

QPushButton* createTonalButton(const QString& text, QWidget* parent, UIRegion region, std::uint32_t icon) {
  return make(text, parent, VelmoraButtonStylesX::filledButtonStyle(parent, region), ButtonVariant::kTonal, icon,
              currentTheme().colorScheme.onSecondaryContainer);
}

QPushButton* createOutlinedButton(const QString& text, QWidget* parent, UIRegion region, std::uint32_t icon) {
  return make(text, parent, VelmoraButtonStylesX::outlinedButtonStyle(parent, region), ButtonVariant::kOutlined,
              icon, currentTheme().colorScheme.primary);
}

QPushButton* createTextButton(const QString& text, QWidget* parent, UIRegion region, std::uint32_t icon) {
  return make(text, parent, VelmoraButtonStylesX::textButtonStyle(parent, region), ButtonVariant::kText, icon,
              currentTheme().colorScheme.primary);
}

QPushButton* createDangerTextButton(const QString& text, QWidget* parent, UIRegion region) {
  // This button never has an icon, so the error colour passed here is never used by make.
  return make(text, parent, VelmoraButtonStylesX::textButtonStyle(parent, region), ButtonVariant::kDangerText, 0,
              currentTheme().colorScheme.error);
}

QToolButton* createIconButton(std::uint32_t icon, const QString& tooltip, QWidget* parent, int size, bool compact) {
  auto* b = new QToolButton(parent);
  // The variant and, when compact, the density are stored as properties; the icon takes AppIcons'
  // default colour, unlike the push buttons.
  b->setProperty(ButtonVariant::kProperty, QString::fromLatin1(ButtonVariant::kIcon));
  if (compact) b->setProperty(ButtonVariant::kDensityProperty, QString::fromLatin1(ButtonVariant::kCompact));
  b->setIcon(AppIcons::icon(icon));
  b->setIconSize(QSize(size, size));
  b->setToolTip(tooltip);
  b->setCursor(Qt::PointingHandCursor);
  // Auto-raise draws the button flat until the pointer hovers over it.
  b->setAutoRaise(true);
  return b;
}

}  // namespace velmora
