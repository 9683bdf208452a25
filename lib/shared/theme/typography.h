#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

#include "shared/theme/color_schemes.h"

namespace velmora {

// One text style: sizes are logical pixels, weight 100..900, line height a multiple of the size.
struct TextStyle {
  QString family = QStringLiteral("Roboto");
  double fontSize = 14;
  int weight = 400;
  double letterSpacing = 0;
  std::optional<double> height;
  std::optional<QColor> color;

  // The QFont for this style (pixel size, weight, absolute letter spacing).
  QFont toFont() const;
  // Line height in logical pixels: size x height, or the font's own line spacing when unset.
  double lineHeightPx() const;

  TextStyle withSize(double size) const;
  TextStyle withWeight(int w) const;
  TextStyle withHeight(double h) const;
  TextStyle withColor(const QColor& c) const;
  TextStyle withLetterSpacing(double s) const;

  bool operator==(const TextStyle&) const = default;
};

// The fifteen slots of the type scale.
struct AppTextTheme {
  TextStyle displayLarge, displayMedium, displaySmall;
  TextStyle headlineLarge, headlineMedium, headlineSmall;
  TextStyle titleLarge, titleMedium, titleSmall;
  TextStyle bodyLarge, bodyMedium, bodySmall;
  TextStyle labelLarge, labelMedium, labelSmall;

  bool operator==(const AppTextTheme&) const = default;
};

// The Material 3 (2021) type scale, uncoloured.
AppTextTheme material2021TypeScale();

// Roboto on every slot and the application's adjustments; every slot coloured `onSurface`.
AppTextTheme buildAppTextTheme(const AppTextTheme& base, const ColorScheme& scheme);

}  // namespace velmora
