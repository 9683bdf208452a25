/*
 * Derives the text-field look from a scheme: the colours and border sides come from scheme roles,
 * while padding, radius and density keep the struct's defaults.
 */
#include "shared/theme/input_theme.h"

namespace velmora {

namespace {
// Replaces the alpha rather than scaling it, on a copy; the caller's colour is untouched.
QColor withAlpha(QColor c, double opacity) {
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}
}  // namespace

InputDecorationTheme buildInputDecorationTheme(const ColorScheme& scheme) {
  InputDecorationTheme t;
  t.fillColor = scheme.surface;
  t.labelColor = scheme.onSurfaceVariant;
  t.hintColor = withAlpha(scheme.onSurfaceVariant, 0.7);
  t.errorColor = scheme.error;
  t.border = {withAlpha(scheme.outline, 0.6), 1};
  t.focusedBorder = {scheme.primary, 1.5};
  t.errorBorder = {scheme.error, 1.3};
  return t;
}

}  // namespace velmora
