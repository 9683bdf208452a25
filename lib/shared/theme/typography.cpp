/*
 * Turns text styles into fonts and line heights and builds the fifteen-slot type scale.
 * `material2021TypeScale` gives sizes, weights and spacing only; `buildAppTextTheme` then sets the
 * family, colours every slot and adjusts a few of them. The `with…` helpers each return a modified
 * copy.
 */
#include "shared/theme/typography.h"

#include <QFontMetricsF>
#include <cmath>

namespace velmora {

QFont TextStyle::toFont() const {
  QFont font(family);
  // The size is rounded to whole pixels and kept at least 1, so a size of 0.4 becomes 1 pixel and
  // 14.5 becomes 15.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
  // Qt 6 weight values run from 100 to 900, so a weight such as 500 casts straight to the matching
  // `QFont::Weight`.
  font.setWeight(static_cast<QFont::Weight>(weight));
  // A spacing of zero leaves the font's default letter spacing alone.
  if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

double TextStyle::lineHeightPx() const {
  // A multiplier wins over the font. For example, bodySmall at 12 px with height 1.3 gives 15.6
  // px.
  if (height) return fontSize * *height;
  // Without a multiplier, the line height depends on the font actually resolved on this system.
  return QFontMetricsF(toFont()).lineSpacing();
}

TextStyle TextStyle::withSize(double size) const {
  TextStyle s = *this;
  s.fontSize = size;
  return s;
}
TextStyle TextStyle::withWeight(int w) const {
  TextStyle s = *this;
  s.weight = w;
  return s;
}
TextStyle TextStyle::withHeight(double h) const {
  TextStyle s = *this;
  s.height = h;
  return s;
}
TextStyle TextStyle::withColor(const QColor& c) const {
  TextStyle s = *this;
  s.color = c;
  return s;
}
TextStyle TextStyle::withLetterSpacing(double v) const {
  TextStyle s = *this;
  s.letterSpacing = v;
  return s;
}

namespace {
// Family, height and colour keep their `TextStyle` defaults; `buildAppTextTheme` fills in family
// and colour later.
TextStyle slot(double size, int weight, double spacing) {
  TextStyle s;
  s.fontSize = size;
  s.weight = weight;
  s.letterSpacing = spacing;
  return s;
}
}  // namespace

AppTextTheme material2021TypeScale() {
  AppTextTheme t;
  t.displayLarge = slot(57, 400, -0.25);
  t.displayMedium = slot(45, 400, 0);
  t.displaySmall = slot(36, 400, 0);
  t.headlineLarge = slot(32, 400, 0);
  t.headlineMedium = slot(28, 400, 0);
  t.headlineSmall = slot(24, 400, 0);
  t.titleLarge = slot(22, 400, 0);
  t.titleMedium = slot(16, 500, 0.15);
  t.titleSmall = slot(14, 500, 0.1);
  t.bodyLarge = slot(16, 400, 0.5);
  t.bodyMedium = slot(14, 400, 0.25);
  t.bodySmall = slot(12, 400, 0.4);
  t.labelLarge = slot(14, 500, 0.1);
  t.labelMedium = slot(12, 500, 0.5);
  t.labelSmall = slot(11, 500, 0.5);
  return t;
}

AppTextTheme buildAppTextTheme(const AppTextTheme& base, const ColorScheme& scheme) {
  AppTextTheme t = base;
  for (TextStyle* s : {&t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge, &t.headlineMedium,
                       &t.headlineSmall, &t.titleLarge, &t.titleMedium, &t.titleSmall, &t.bodyLarge, &t.bodyMedium,
                       &t.bodySmall, &t.labelLarge, &t.labelMedium, &t.labelSmall}) {
    s->family = QStringLiteral("Roboto");
    s->color = scheme.onSurface;
  }
  // 500 matches the scale's value, so this line only pins it in case a different base is passed.
  t.titleMedium.weight = 500;
  // Labels are heavier than the scale (600 instead of 500), and both labelLarge and labelMedium
  // get spacing 0.1.
  t.labelLarge.weight = 600;
  t.labelLarge.letterSpacing = 0.1;
  t.labelMedium.weight = 500;
  t.labelMedium.letterSpacing = 0.1;
  // bodySmall is the only slot given a height multiplier; every other slot's line height comes
  // from its font.
  t.bodySmall.height = 1.3;
  return t;
}

}  // namespace velmora
