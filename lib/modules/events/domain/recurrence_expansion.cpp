#include "modules/events/domain/recurrence_expansion.h"

#include <libical/ical.h>

#include <QStringList>
#include <mutex>

#include "core/utils/app_time.h"
#include "core/utils/civil_calendar.h"

namespace velmora {

using namespace civil;

namespace {

// A rule that would run away (FREQ=SECONDLY over years) stops after this many engine steps.
constexpr int kMaxSteps = 200'000;

icaltimetype toIcal(int64_t wallMicros) {
  const int64_t days = floorDiv(wallMicros, kMicrosPerDay);
  const int64_t ofDay = floorMod(wallMicros, kMicrosPerDay);
  const CivilDate date = civilFromDays(days);
  icaltimetype t = icaltime_null_time();
  t.year = static_cast<int>(date.year);
  t.month = date.month;
  t.day = date.day;
  t.hour = static_cast<int>(ofDay / kMicrosPerHour);
  t.minute = static_cast<int>(ofDay % kMicrosPerHour / kMicrosPerMinute);
  t.second = static_cast<int>(ofDay % kMicrosPerMinute / kMicrosPerSecond);
  t.is_date = 0;
  return t;
}

int64_t fromIcal(const icaltimetype& t) {
  return daysFromCivil(t.year, t.month, t.day) * kMicrosPerDay + t.hour * kMicrosPerHour +
         t.minute * kMicrosPerMinute + t.second * kMicrosPerSecond;
}

bool isPositiveInt(const QString& text, int* value = nullptr) {
  bool ok = false;
  const int parsed = text.toInt(&ok, 10);
  if (value) *value = parsed;
  return ok && parsed > 0;
}

int64_t startOfDay(int64_t wallMicros) { return floorDiv(wallMicros, kMicrosPerDay) * kMicrosPerDay; }

}  // namespace

int64_t WallClock::of(const ZoneTime& time) {
  return time.microsecondsSinceEpoch() + static_cast<int64_t>(time.offsetFromUtcSeconds()) * kMicrosPerSecond;
}

ZoneTime WallClock::toZone(int64_t wallMicros) {
  const int64_t ofDay = floorMod(wallMicros, kMicrosPerDay);
  const CivilDate date = civilFromDays(floorDiv(wallMicros, kMicrosPerDay));
  return AppTime::dateTime(static_cast<int>(date.year), date.month, date.day,
                           static_cast<int>(ofDay / kMicrosPerHour),
                           static_cast<int>(ofDay % kMicrosPerHour / kMicrosPerMinute),
                           static_cast<int>(ofDay % kMicrosPerMinute / kMicrosPerSecond),
                           static_cast<int>(ofDay % kMicrosPerSecond / 1000), static_cast<int>(ofDay % 1000));
}

QString RecurrenceExpansion::cleanRule(const QString& rule) {
  QString text = rule.trimmed();
  if (text.startsWith(QStringLiteral("RRULE:"), Qt::CaseInsensitive)) text = text.mid(6);
  QStringList kept;
  for (const QString& rawPiece : text.split(QLatin1Char(';'))) {
    QString piece = rawPiece;
    piece.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const auto eq = piece.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    const QString key = piece.left(eq).toUpper();
    const QString value = piece.mid(eq + 1).toUpper();
    if (key == QLatin1String("INTERVAL") && !isPositiveInt(value)) continue;
    if (key == QLatin1String("COUNT")) {
      bool ok = false;
      value.toInt(&ok, 10);
      if (!ok) continue;
    }
    kept << key + QLatin1Char('=') + value;
  }
  return kept.join(QLatin1Char(';'));
}

std::optional<std::vector<int64_t>> RecurrenceExpansion::expand(const QString& rule, int64_t seriesStart,
                                                                int64_t from, int64_t to, bool skipAhead) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { icalerror_set_errors_are_fatal(0); });

  const QString cleaned = cleanRule(rule);
  if (cleaned.isEmpty()) return std::nullopt;
  const QByteArray utf8 = cleaned.toUtf8();
  icalerror_clear_errno();
  const icalrecurrencetype recurrence = icalrecurrencetype_from_string(utf8.constData());
  if (recurrence.freq == ICAL_NO_RECURRENCE || icalerrno != ICAL_NO_ERROR) return std::nullopt;
  // COUNT=0 and negative counts mean "no limit" to the engine; such a rule is refused instead.
  if (cleaned.contains(QStringLiteral("COUNT=")) && recurrence.count <= 0) return std::nullopt;

  // The engine works in whole seconds; the start's fraction is carried over to every occurrence.
  const int64_t fraction = floorMod(seriesStart, kMicrosPerSecond);
  icalrecur_iterator* it = icalrecur_iterator_new(recurrence, toIcal(seriesStart - fraction));
  if (!it) return std::nullopt;
  if (skipAhead && recurrence.count == 0 && from - fraction > seriesStart - fraction + kMicrosPerSecond) {
    // Starts a little before the window: the engine may land on the first occurrence after it.
    if (!icalrecur_iterator_set_start(it, toIcal(from - fraction - kMicrosPerSecond))) {
      icalrecur_iterator_free(it);
      it = icalrecur_iterator_new(recurrence, toIcal(seriesStart - fraction));
      if (!it) return std::nullopt;
    }
  }
  std::vector<int64_t> out;
  for (int steps = 0; steps < kMaxSteps; ++steps) {
    const icaltimetype next = icalrecur_iterator_next(it);
    if (icaltime_is_null_time(next)) break;
    const int64_t occurrence = fromIcal(next) + fraction;
    if (occurrence > to) break;
    if (occurrence >= from && occurrence >= seriesStart) out.push_back(occurrence);
  }
  icalrecur_iterator_free(it);
  return out;
}

std::vector<RecurrenceExpansion::Occurrence> RecurrenceExpansion::occurrences(const AppointmentModel& appointment,
                                                                              int64_t from, int64_t to) {
  const int64_t start = WallClock::of(appointment.start);
  const int64_t length = WallClock::of(appointment.end) - start;
  std::optional<std::vector<int64_t>> starts;
  if (appointment.hasRecurrenceRule()) starts = expand(*appointment.recurrencePattern, start, from, to);
  std::vector<Occurrence> out;
  if (!starts) {
    if (start >= from && start <= to) out.push_back({appointment.start, appointment.end});
    return out;
  }
  std::vector<int64_t> exceptionDays;
  for (const ZoneTime& date : appointment.exceptionDates()) exceptionDays.push_back(startOfDay(WallClock::of(date)));
  out.reserve(starts->size());
  for (int64_t occurrence : *starts) {
    const int64_t day = startOfDay(occurrence);
    if (std::find(exceptionDays.begin(), exceptionDays.end(), day) != exceptionDays.end()) continue;
    out.push_back({WallClock::toZone(occurrence), WallClock::toZone(occurrence + length)});
  }
  return out;
}

}  // namespace velmora
