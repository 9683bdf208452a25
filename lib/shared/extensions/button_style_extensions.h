#pragma once

#include <QString>

#include "shared/theme/button_theme.h"
#include "shared/theme/typography.h"
#include "shared/extensions/ui_region.h"

class QAbstractButton;
class QPushButton;
class QWidget;

namespace velmora {

// A button look: the theme of its kind plus the label style of a region.
struct ButtonStyle {
  const char* variant = "filled";
  ButtonTheme shape;
  TextStyle textStyle;
};

struct VelmoraButtonStylesX {
  static ButtonStyle filledButtonStyle(const QWidget* context, UIRegion region);
  static ButtonStyle outlinedButtonStyle(const QWidget* context, UIRegion region);
  static ButtonStyle textButtonStyle(const QWidget* context, UIRegion region);
  // 18 on desktop layouts, else 20.
  static int iconButtonSize(const QWidget* context);

  // Gives a button the look: sets the style-sheet variant and the label font.
  static void applyTo(QAbstractButton* button, const ButtonStyle& style);
};

}  // namespace velmora
