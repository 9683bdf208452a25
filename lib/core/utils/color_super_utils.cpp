/*
 * Converts between colours and hexadecimal ARGB text. A six-digit form gets an FF alpha prefix, so
 * both forms end as one 32-bit value with alpha in the top byte, which goes to QColor::fromRgba;
 * colorToHex writes that same value back.
 */
#include "core/utils/color_super_utils.h"

namespace velmora {

QColor ColorSuperUtils::hexToColor(const QString& hex) {
  QString digits = hex;
  digits.remove(QLatin1Char('#'));
  if (digits.size() == 6) digits.prepend(QStringLiteral("FF"));
  bool ok = false;
  // More than eight digits would not fit 32 bits, so they are refused without parsing and end as
  // white below.
  const uint argb = digits.size() <= 8 ? digits.toUInt(&ok, 16) : 0;
  // toUInt accepts a sign and surrounding blanks; only bare hexadecimal digits count.
  const bool onlyHexDigits = !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
  });
  if (!ok || !onlyHexDigits) return QColor::fromRgba(0xFFFFFFFFu);
  return QColor::fromRgba(argb);
}

std::optional<QColor> ColorSuperUtils::tryHexToColor(const QString& hex) {
  QString digits = hex.trimmed();
  digits.remove(QLatin1Char('#'));
  if (digits.size() == 6) digits.prepend(QStringLiteral("FF"));
  if (digits.size() != 8) return std::nullopt;
  uint argb = 0;
  for (const QChar c : digits) {
    const char16_t u = c.unicode();
    uint digit = 0;
    if (u >= u'0' && u <= u'9') {
      digit = u - u'0';
    } else if (u >= u'a' && u <= u'f') {
      digit = u - u'a' + 10;
    } else if (u >= u'A' && u <= u'F') {
      digit = u - u'A' + 10;
    } else {
      return std::nullopt;
    }
    // Each digit shifts in four bits: "80FF0000" gives 0x80FF0000, half-transparent red.
    argb = (argb << 4) | digit;
  }
  return QColor::fromRgba(argb);
}

QString ColorSuperUtils::colorToHex(const QColor& color) {
  return QStringLiteral("#%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}

}  // namespace velmora
