/*
 * Builds the shape and spacing of the three button kinds and the tooltip look from a colour
 * scheme. The filled kind takes no scheme because it leaves its colours unset, so they fall back
 * to the scheme's defaults; the outlined and text kinds set their text to primary, and only the
 * outlined kind gets a border.
 */
#include "shared/theme/button_theme.h"

namespace velmora {

// Only the outlined kind sets a border side; this builder and the text builder leave `side` empty.
ButtonTheme buildFilledButtonTheme() {
  ButtonTheme t;
  t.paddingHorizontal = 20;
  t.paddingVertical = 12;
  t.minimumSize = {64, 40};
  t.borderRadius = 10;
  return t;
}

ButtonTheme buildOutlinedButtonTheme(const ColorScheme& scheme) {
  ButtonTheme t;
  t.foreground = scheme.primary;
  t.side = BorderSide{scheme.outline, 1};
  t.paddingHorizontal = 18;
  t.paddingVertical = 10;
  t.minimumSize = {64, 40};
  t.borderRadius = 10;
  return t;
}

ButtonTheme buildTextButtonTheme(const ColorScheme& scheme) {
  ButtonTheme t;
  t.foreground = scheme.primary;
  t.paddingHorizontal = 12;
  t.paddingVertical = 8;
  t.borderRadius = 8;
  return t;
}

TooltipTheme buildTooltipTheme(const ColorScheme& scheme) {
  TooltipTheme t;
  t.background = scheme.surfaceContainerHigh;
  t.border = {scheme.outlineVariant, 1};
  t.borderRadius = 4;
  t.textColor = scheme.onSurface;
  return t;
}

}  // namespace velmora
