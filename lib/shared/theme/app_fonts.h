#pragma once

#include <QFont>
#include <QString>

namespace velmora {

// The fonts bundled as resources: Roboto for text, two icon fonts.
class AppFonts {
 public:
  // Registers the bundled text fonts and the Material Icons font with the font database once; true
  // when all were loaded. The community icon font is registered by communityIconsFamily(), when
  // first asked for.
  static bool ensureLoaded();
  static QString textFamily();           // "Roboto"
  static QString materialIconsFamily();  // family name of the Material Icons font
  static QString communityIconsFamily(); // family name of the Material Design Icons font
  // `font` made `factor` times as large, whether its size is set in points or in pixels (a font
  // sized in pixels has no point size: scaling its point size would ask for a negative one).
  static QFont scaled(QFont font, qreal factor);
};

}  // namespace velmora
