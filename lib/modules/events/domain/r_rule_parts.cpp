/*
 * Splits an iCalendar recurrence rule of KEY=VALUE pieces separated by ';' into its frequency,
 * interval, count, end time and weekday codes.
 */
#include "modules/events/domain/r_rule_parts.h"

#include <QMap>
#include <QRegularExpression>

#include "core/utils/app_time.h"

namespace velmora {

namespace {

std::optional<int> parseInt(const QString& text) {
  bool ok = false;
  // Reads base 10 only; text that is not a number gives no value.
  const int value = text.toInt(&ok, 10);
  return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<ZoneTime> parseUntil(const QString& value) {
  if (value.isEmpty()) return std::nullopt;
  static const QRegularExpression kDateOnly(QStringLiteral("^\\d{8}$"));
  // A bare eight-digit date with no 'Z' becomes that day at 23:59:59, so occurrences on the end
  // day still count.
  if (!value.endsWith(QLatin1Char('Z')) && kDateOnly.match(value).hasMatch()) {
    const auto day = AppTime::tryParse(value);
    if (!day) return std::nullopt;
    return AppTime::dateTime(day->year(), day->month(), day->day(), 23, 59, 59);
  }
  return AppTime::tryParse(value);
}

}  // namespace

RRuleParts RRuleParts::parse(const QString& rule) {
  QMap<QString, QString> values;
  for (const QString& piece : rule.split(QLatin1Char(';'))) {
    const auto eq = piece.indexOf(QLatin1Char('='));
    // Skips pieces with no '=' or with nothing before it. Keys are trimmed and uppercased, and a
    // repeated key replaces the earlier one.
    if (eq <= 0) continue;
    values.insert(piece.left(eq).trimmed().toUpper(), piece.mid(eq + 1).trimmed());
  }
  RRuleParts parts;
  if (values.contains(QStringLiteral("FREQ"))) parts.freq = values.value(QStringLiteral("FREQ")).toUpper();
  if (values.contains(QStringLiteral("INTERVAL")))
    parts.interval = parseInt(values.value(QStringLiteral("INTERVAL"))).value_or(1);
  if (values.contains(QStringLiteral("COUNT"))) parts.count = parseInt(values.value(QStringLiteral("COUNT")));
  parts.until = parseUntil(values.value(QStringLiteral("UNTIL")));
  // A missing BYDAY splits into one empty piece, which the check below drops.
  for (const QString& code : values.value(QStringLiteral("BYDAY")).split(QLatin1Char(','))) {
    const QString trimmed = code.trimmed().toUpper();
    if (!trimmed.isEmpty()) parts.byDay.insert(trimmed);
  }
  return parts;
}

}  // namespace velmora
