/*
 * Builds ButtonStyle values for the filled, outlined and text button kinds from the current theme
 * and a region's label text style, and applies one to a button. applyTo sets the variant as a
 * dynamic property, the label font and a pointing-hand cursor, then re-polishes so style-sheet
 * rules keyed on that property take effect.
 */
#include "shared/extensions/button_style_extensions.h"

#include <QAbstractButton>
#include <QStyle>

#include "shared/theme/app_theme.h"
#include "core/extensions/context_extensions.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

namespace {
// All three kinds go through this helper, differing only in the variant string and the theme entry
// copied into shape. The text style is the label role of the region.
ButtonStyle make(const char* variant, const ButtonTheme& shape, const QWidget* context, UIRegion region) {
  ButtonStyle s;
  s.variant = variant;
  s.shape = shape;
  s.textStyle = VelmoraTextStylesX::textStyle(context, UITextRole::label, region);
  s.textStyle.color.reset();  // the button's own foreground colour applies
  return s;
}
}  // namespace

ButtonStyle VelmoraButtonStylesX::filledButtonStyle(const QWidget* context, UIRegion region) {
  return make(ButtonVariant::kFilled, currentTheme().filledButton, context, region);
}
ButtonStyle VelmoraButtonStylesX::outlinedButtonStyle(const QWidget* context, UIRegion region) {
  return make(ButtonVariant::kOutlined, currentTheme().outlinedButton, context, region);
}
ButtonStyle VelmoraButtonStylesX::textButtonStyle(const QWidget* context, UIRegion region) {
  return make(ButtonVariant::kText, currentTheme().textButton, context, region);
}

int VelmoraButtonStylesX::iconButtonSize(const QWidget* context) {
  (void)context;
  // The context is unused; the size depends only on the device class.
  return ContextExtensions::deviceClass() == DeviceClass::desktop ? 18 : 20;
}

void VelmoraButtonStylesX::applyTo(QAbstractButton* button, const ButtonStyle& style) {
  if (!button) return;
  button->setProperty(ButtonVariant::kProperty, QString::fromLatin1(style.variant));
  button->setFont(style.textStyle.toFont());
  button->setCursor(Qt::PointingHandCursor);
  // Unpolish followed by polish re-evaluates style-sheet selectors against the changed property.
  // Without it, a button that was already polished would keep its old look.
  button->style()->unpolish(button);
  button->style()->polish(button);
}

}  // namespace velmora
