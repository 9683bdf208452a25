#pragma once

#include <QColor>
#include <QString>
#include <algorithm>
#include <optional>

namespace velmora {

class ColorSuperUtils {
 public:
  // "#RRGGBB" (opaque) or "#AARRGGBB"; every "#" is removed first. Text that does not parse gives
  // opaque white.
  static QColor hexToColor(const QString& hex);
  // A colour written as six (opaque) or eight (alpha first) hexadecimal digits, blanks around it and
  // every "#" ignored; none for anything else ("0x00FF00", "red", "#FFF").
  static std::optional<QColor> tryHexToColor(const QString& hex);
  // "#AARRGGBB" in upper case: opaque red gives "#FFFF0000".
  static QString colorToHex(const QColor& color);
};

}  // namespace velmora
