#pragma once

#include <QColor>
#include <QMarginsF>

#include "shared/theme/color_schemes.h"

namespace velmora {

struct BorderSide {
  QColor color;
  double width = 1;
  bool operator==(const BorderSide&) const = default;
};

// How text fields look: dense, filled, outlined with rounded corners.
struct InputDecorationTheme {
  bool dense = true;
  bool filled = true;
  QColor fillColor;
  double paddingHorizontal = 12;
  double paddingVertical = 10;
  QColor labelColor;
  QColor hintColor;
  QColor errorColor;
  double errorFontSize = 12;
  double errorLineHeight = 1.2;
  double borderRadius = 10;
  double gapPadding = 4;
  BorderSide border;         // normal and enabled
  BorderSide focusedBorder;  // focused
  BorderSide errorBorder;    // error and focused error
  bool operator==(const InputDecorationTheme&) const = default;
};

InputDecorationTheme buildInputDecorationTheme(const ColorScheme& scheme);

}  // namespace velmora
