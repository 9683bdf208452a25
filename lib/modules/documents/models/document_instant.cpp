#include "modules/documents/models/document_instant.h"

#include <QDateTime>

#include "core/utils/app_time.h"
#include "core/utils/civil_calendar.h"

namespace velmora {

QString documentInstantText(const ZoneTime& instant) {
  const int64_t ms = instant.millisecondsSinceEpoch();
  const int64_t days = civil::floorDiv(ms, 86'400'000);
  const civil::CivilDate date = civil::civilFromDays(days);
  if (date.year >= 1 && date.year <= 9999) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
  }
  // Qt writes four-digit years only (and nothing at all for others): ISO 8601's expanded form, a
  // sign and six digits, which AppTime reads back.
  const int64_t ofDay = ms - days * 86'400'000;
  const auto two = [](int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  return QStringLiteral("%1%2-%3-%4T%5:%6:%7.%8Z")
      .arg(date.year < 0 ? QLatin1Char('-') : QLatin1Char('+'))
      .arg(date.year < 0 ? -date.year : date.year, 6, 10, QLatin1Char('0'))
      .arg(two(date.month), two(date.day), two(ofDay / 3'600'000), two(ofDay / 60'000 % 60),
           two(ofDay / 1000 % 60))
      .arg(ofDay % 1000, 3, 10, QLatin1Char('0'));
}

std::optional<ZoneTime> parseDocumentInstant(const std::optional<QString>& text) {
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  return AppTime::tryParse(text->trimmed());
}

}  // namespace velmora
