#pragma once

#include <QColor>
#include <QSizeF>
#include <optional>

#include "shared/theme/color_schemes.h"
#include "shared/theme/input_theme.h"

namespace velmora {

// Shape and spacing of one kind of button. Colours that stay unset follow the scheme's defaults
// for that kind (filled: primary / onPrimary).
struct ButtonTheme {
  double paddingHorizontal = 0;
  double paddingVertical = 0;
  QSizeF minimumSize{0, 0};
  double borderRadius = 0;
  std::optional<BorderSide> side;
  std::optional<QColor> foreground;
  bool operator==(const ButtonTheme&) const = default;
};

ButtonTheme buildFilledButtonTheme();
ButtonTheme buildOutlinedButtonTheme(const ColorScheme& scheme);
ButtonTheme buildTextButtonTheme(const ColorScheme& scheme);

struct TooltipTheme {
  QColor background;
  BorderSide border;
  double borderRadius = 4;
  QColor textColor;
  bool operator==(const TooltipTheme&) const = default;
};

TooltipTheme buildTooltipTheme(const ColorScheme& scheme);

}  // namespace velmora
