/*
 * Holds the application's two colour schemes as fixed role tables, one for each brightness, kept
 * private in this unit. `generatedFromSeed` hands out a fresh copy of a table as it stands.
 * `light()` and `dark()` build a copy once on first call, replace its surface, and return a
 * reference that stays valid for the rest of the process. Every role of both tables is assigned,
 * so no colour in a returned scheme is left invalid.
 */
#include "shared/theme/color_schemes.h"

namespace velmora::AppColorSchemes {

namespace {

// Fills in the alpha byte, so every 24-bit role value below is an opaque colour.
QColor rgb(QRgb value) { return QColor::fromRgb(0xFF000000u | value); }

// Role values of the Material tonal-spot scheme (2021 colour guidelines, contrast 0) for the seed
// #0DA8FF, computed once with the public Material colour utilities and kept as constants.
ColorScheme tonalLight() {
  ColorScheme s;
  // Sets the brightness that `isDark()` and `AppTheme::brightness()` report.
  s.brightness = Brightness::light;
  s.primary = rgb(0x2e628c);
  s.onPrimary = rgb(0xffffff);
  s.primaryContainer = rgb(0xcde5ff);
  s.onPrimaryContainer = rgb(0x0c4a72);
  s.primaryFixed = rgb(0xcde5ff);
  s.primaryFixedDim = rgb(0x9acbfa);
  s.onPrimaryFixed = rgb(0x001d32);
  s.onPrimaryFixedVariant = rgb(0x0c4a72);
  s.secondary = rgb(0x51606f);
  s.onSecondary = rgb(0xffffff);
  s.secondaryContainer = rgb(0xd5e4f6);
  s.onSecondaryContainer = rgb(0x3a4857);
  s.secondaryFixed = rgb(0xd5e4f6);
  s.secondaryFixedDim = rgb(0xb9c8da);
  s.onSecondaryFixed = rgb(0x0e1d2a);
  s.onSecondaryFixedVariant = rgb(0x3a4857);
  s.tertiary = rgb(0x67587a);
  s.onTertiary = rgb(0xffffff);
  s.tertiaryContainer = rgb(0xeedcff);
  s.onTertiaryContainer = rgb(0x4f4061);
  s.tertiaryFixed = rgb(0xeedcff);
  s.tertiaryFixedDim = rgb(0xd2bfe7);
  s.onTertiaryFixed = rgb(0x221533);
  s.onTertiaryFixedVariant = rgb(0x4f4061);
  s.error = rgb(0xba1a1a);
  s.onError = rgb(0xffffff);
  s.errorContainer = rgb(0xffdad6);
  s.onErrorContainer = rgb(0x93000a);
  s.surface = rgb(0xf7f9ff);
  s.onSurface = rgb(0x181c20);
  s.surfaceDim = rgb(0xd8dae0);
  s.surfaceBright = rgb(0xf7f9ff);
  s.surfaceContainerLowest = rgb(0xffffff);
  s.surfaceContainerLow = rgb(0xf1f4f9);
  s.surfaceContainer = rgb(0xeceef3);
  s.surfaceContainerHigh = rgb(0xe6e8ee);
  s.surfaceContainerHighest = rgb(0xe0e2e8);
  s.onSurfaceVariant = rgb(0x42474e);
  s.outline = rgb(0x72777f);
  s.outlineVariant = rgb(0xc2c7cf);
  // Shadow and scrim are the same in both brightnesses.
  s.shadow = rgb(0x000000);
  s.scrim = rgb(0x000000);
  s.inverseSurface = rgb(0x2d3135);
  s.onInverseSurface = rgb(0xeef1f6);
  s.inversePrimary = rgb(0x9acbfa);
  s.surfaceTint = rgb(0x2e628c);
  return s;
}

ColorScheme tonalDark() {
  ColorScheme s;
  // Marks the scheme dark, so `AppTheme::isDark()` is true for themes built from it.
  s.brightness = Brightness::dark;
  s.primary = rgb(0x9acbfa);
  s.onPrimary = rgb(0x003352);
  s.primaryContainer = rgb(0x0c4a72);
  s.onPrimaryContainer = rgb(0xcde5ff);
  // The four primary "fixed" roles, like the secondary and tertiary ones, hold the same values as
  // in the light table.
  s.primaryFixed = rgb(0xcde5ff);
  s.primaryFixedDim = rgb(0x9acbfa);
  s.onPrimaryFixed = rgb(0x001d32);
  s.onPrimaryFixedVariant = rgb(0x0c4a72);
  s.secondary = rgb(0xb9c8da);
  s.onSecondary = rgb(0x233240);
  s.secondaryContainer = rgb(0x3a4857);
  s.onSecondaryContainer = rgb(0xd5e4f6);
  s.secondaryFixed = rgb(0xd5e4f6);
  s.secondaryFixedDim = rgb(0xb9c8da);
  s.onSecondaryFixed = rgb(0x0e1d2a);
  s.onSecondaryFixedVariant = rgb(0x3a4857);
  s.tertiary = rgb(0xd2bfe7);
  s.onTertiary = rgb(0x382a49);
  s.tertiaryContainer = rgb(0x4f4061);
  s.onTertiaryContainer = rgb(0xeedcff);
  s.tertiaryFixed = rgb(0xeedcff);
  s.tertiaryFixedDim = rgb(0xd2bfe7);
  s.onTertiaryFixed = rgb(0x221533);
  s.onTertiaryFixedVariant = rgb(0x4f4061);
  s.error = rgb(0xffb4ab);
  s.onError = rgb(0x690005);
  s.errorContainer = rgb(0x93000a);
  s.onErrorContainer = rgb(0xffdad6);
  s.surface = rgb(0x101418);
  s.onSurface = rgb(0xe0e2e8);
  s.surfaceDim = rgb(0x101418);
  s.surfaceBright = rgb(0x36393e);
  s.surfaceContainerLowest = rgb(0x0b0f12);
  s.surfaceContainerLow = rgb(0x181c20);
  s.surfaceContainer = rgb(0x1c2024);
  s.surfaceContainerHigh = rgb(0x272a2f);
  s.surfaceContainerHighest = rgb(0x323539);
  s.onSurfaceVariant = rgb(0xc2c7cf);
  s.outline = rgb(0x8c9198);
  s.outlineVariant = rgb(0x42474e);
  s.shadow = rgb(0x000000);
  s.scrim = rgb(0x000000);
  s.inverseSurface = rgb(0xe0e2e8);
  s.onInverseSurface = rgb(0x2d3135);
  // The inverse roles mirror the light table: inversePrimary here equals the light primary, and
  // the light inversePrimary equals this primary.
  s.inversePrimary = rgb(0x2e628c);
  s.surfaceTint = rgb(0x9acbfa);
  return s;
}

}  // namespace

// Any brightness other than dark yields the light table. The result is a new copy on each call,
// unlike the cached schemes below.
ColorScheme generatedFromSeed(Brightness brightness) {
  return brightness == Brightness::dark ? tonalDark() : tonalLight();
}

// The function-local static is initialised once, on first call, by the lambda. Only `surface` is
// replaced, so `surfaceBright`, `surfaceDim` and the container roles keep their generated values;
// in light, surface then no longer equals surfaceBright.
const ColorScheme& light() {
  static const ColorScheme scheme = [] {
    ColorScheme s = tonalLight();
    s.surface = QColor(0xff, 0xff, 0xff);
    return s;
  }();
  return scheme;
}

// Initialised once, like `light()`. The replacement `QColor(36, 36, 36)` is the #242424 that the
// header names; the other surface roles stay as generated.
const ColorScheme& dark() {
  static const ColorScheme scheme = [] {
    ColorScheme s = tonalDark();
    s.surface = QColor(36, 36, 36);
    return s;
  }();
  return scheme;
}

}  // namespace velmora::AppColorSchemes
