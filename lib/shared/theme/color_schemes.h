#pragma once

#include <QColor>

namespace velmora {

enum class Brightness { light, dark };

// The colour roles of a tonal colour scheme. Every painted widget and the generated style sheet
// read their colours from here, never from raw values.
struct ColorScheme {
  Brightness brightness = Brightness::light;
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant;
  QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  QColor tertiaryFixed, tertiaryFixedDim, onTertiaryFixed, onTertiaryFixedVariant;
  QColor error, onError, errorContainer, onErrorContainer;
  QColor surface, onSurface, surfaceDim, surfaceBright;
  QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
      surfaceContainerHighest;
  QColor onSurfaceVariant, outline, outlineVariant, shadow, scrim;
  QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;

  bool isDark() const { return brightness == Brightness::dark; }
  bool operator==(const ColorScheme&) const = default;
};

namespace AppColorSchemes {

// sRGB #0DA8FF, the colour both schemes are generated from.
inline constexpr QRgb kSeedColor = 0xFF0DA8FF;

// Tonal scheme from the seed with brightness light, surface replaced by pure white.
const ColorScheme& light();
// Tonal scheme from the seed with brightness dark, surface replaced by #242424.
const ColorScheme& dark();

// The schemes as generated from the seed, before the surface replacement.
ColorScheme generatedFromSeed(Brightness brightness);

}  // namespace AppColorSchemes

}  // namespace velmora
