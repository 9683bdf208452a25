#pragma once

#include <QColor>
#include <QString>
#include <algorithm>

namespace velmora {

class ColorSuperUtils {
 public:
  // "#RRGGBB" (opaque) or "#AARRGGBB"; every "#" is removed first. Text that does not parse gives
  // opaque white.
  static QColor hexToColor(const QString& hex);
  // "#AARRGGBB" in upper case: opaque red gives "#FFFF0000".
  static QString colorToHex(const QColor& color);
};

}  // namespace velmora
