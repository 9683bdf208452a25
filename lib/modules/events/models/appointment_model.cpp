#include "modules/events/models/appointment_model.h"

#include "core/utils/app_time.h"

namespace velmora {

namespace {

int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// An integer literal: optional sign, then "0x" and hexadecimal digits or decimal digits. Only
// the low 32 bits are kept (a colour value); none when the text is no such literal or longer
// than 64 bits.
std::optional<uint32_t> parseColorValue(const QString& input) {
  const QString text = input.trimmed();
  int pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) negative = text[pos++] == u'-';
  uint64_t value = 0;
  if (text.mid(pos, 2).compare(QStringLiteral("0x"), Qt::CaseInsensitive) == 0) {
    pos += 2;
    const int digits = static_cast<int>(text.size()) - pos;
    if (digits <= 0 || digits > 16) return std::nullopt;
    for (; pos < text.size(); ++pos) {
      const int d = hexDigit(text[pos]);
      if (d < 0) return std::nullopt;
      value = (value << 4) | static_cast<uint64_t>(d);
    }
  } else {
    if (pos >= text.size()) return std::nullopt;
    bool ok = false;
    value = text.mid(pos).toULongLong(&ok, 10);
    if (!ok) return std::nullopt;
    for (int i = pos; i < text.size(); ++i)
      if (!text[i].isDigit()) return std::nullopt;
  }
  if (negative) value = ~value + 1;
  return static_cast<uint32_t>(value & 0xffffffffu);
}

}  // namespace

std::vector<ZoneTime> AppointmentModel::exceptionDates() const {
  std::vector<ZoneTime> dates;
  if (!exception || exception->isEmpty()) return dates;
  for (const QString& piece : exception->split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (const auto date = AppTime::tryParse(piece)) dates.push_back(*date);
  }
  return dates;
}

std::optional<QColor> AppointmentModel::backgroundColor() const {
  if (!colorHex) return std::nullopt;
  QString text = *colorHex;
  const auto hash = text.indexOf(QLatin1Char('#'));
  if (hash >= 0) text.replace(hash, 1, QStringLiteral("0xff"));
  const auto value = parseColorValue(text);
  if (!value) return std::nullopt;
  return QColor::fromRgba(*value);
}

}  // namespace velmora
