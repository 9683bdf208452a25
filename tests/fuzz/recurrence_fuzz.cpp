// The recurrence rule of an appointment series: the rule's cleaning, the parts the dashboard
// reads, the expansion into occurrences inside a window, and the calendar's items of that window
// (its expansion path): never more than the cap of occurrences per series, all inside the window.
//
// Input: up to four lines: the rule text, the exception dates (";"-separated), the series start
// and the window's start (ISO 8601; a line that does not parse takes a fixed default). The window
// spans five weeks (as the calendar's month view does) and starts within ten years of the series,
// so that no input runs into a slow path that is legitimate.
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "fuzz_support.h"
#include "modules/events/domain/event_calendar_items.h"
#include "modules/events/domain/occurrences.h"
#include "modules/events/domain/r_rule_parts.h"
#include "modules/events/domain/recurrence_expansion.h"
#include "modules/events/models/appointment_model.h"

using namespace velmora;

namespace {

ZoneTime timeOr(const QStringList& lines, int index, const ZoneTime& fallback) {
  if (index >= lines.size()) return fallback;
  return AppTime::tryParse(lines.at(index)).value_or(fallback);
}

QString describe(const QString& rule, int64_t start, int64_t from, int64_t to) {
  return QStringLiteral("rule %1, start %2, window %3 .. %4")
      .arg(rule, QString::number(start), QString::number(from), QString::number(to));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpOnce();
  const QStringList lines = fuzz::textOf(data, size).split(QLatin1Char('\n'));
  const QString rule = lines.value(0);

  const QString cleaned = RecurrenceExpansion::cleanRule(rule);
  // Cleaning is done once and for all: a cleaned rule stays as it is (white space other than the
  // blanks it removes is only trimmed at the ends, so a rule holding such is left out).
  const bool otherSpace = std::any_of(cleaned.begin(), cleaned.end(), [](QChar c) { return c.isSpace(); });
  if (!otherSpace) FUZZ_CHECK(RecurrenceExpansion::cleanRule(cleaned) == cleaned, rule + " -> " + cleaned);
  RRuleParts::parse(rule);

  AppointmentModel appointment;
  appointment.id = 1;
  appointment.name = QStringLiteral("Probe");
  appointment.start = timeOr(lines, 2, AppTime::dateTime(2025, 3, 10, 9, 30));
  try {
    appointment.end = appointment.start.add(std::chrono::hours(1));
  } catch (const std::exception&) {
    appointment.end = appointment.start;  // at the end of the supported range
  }
  appointment.recurrencePattern = rule;
  appointment.exception = lines.value(1);
  appointment.exceptionDates();

  // A window far from the series start only repeats the walk up to it, slowly: a window start more
  // than ten years away is taken as the series start.
  ZoneTime windowStart = timeOr(lines, 3, appointment.start);
  constexpr auto kTenYears = std::chrono::hours(24 * 3653);
  if (windowStart - appointment.start > kTenYears || appointment.start - windowStart > kTenYears) {
    windowStart = appointment.start;
  }
  ZoneTime windowEnd;
  try {
    windowEnd = windowStart.add(std::chrono::hours(24 * 35));
  } catch (const std::exception&) {
    return 0;
  }

  generateOccurrences(appointment, windowStart, windowEnd, 400);

  const int64_t start = WallClock::of(appointment.start);
  const int64_t from = WallClock::of(windowStart);
  const int64_t to = WallClock::of(windowEnd);
  const auto fast = RecurrenceExpansion::expand(rule, start, from, to);
  if (fast) {
    FUZZ_CHECK(std::ssize(*fast) <= kMaxOccurrencesPerSeries, describe(rule, start, from, to));
    for (size_t i = 0; i < fast->size(); ++i) {
      FUZZ_CHECK((*fast)[i] >= from && (*fast)[i] <= to && (*fast)[i] >= start,
                 describe(rule, start, from, to));
      if (i > 0) FUZZ_CHECK((*fast)[i - 1] < (*fast)[i], describe(rule, start, from, to));
    }
  }
  // Starting near the window and the plain rules' own expansion are shortcuts: the engine from
  // the series start gives the same occurrences. Compared where the engine's step limit cannot
  // cut its walk short: at most a few occurrences a day; and where the engine works at all (it
  // gives no occurrence from years past about 2582 on).
  static const QRegularExpression kFewPerDay(QStringLiteral("(^|;)FREQ=(DAILY|WEEKLY|MONTHLY|YEARLY)(;|$)"));
  static const QRegularExpression kWithinTheDay(QStringLiteral("(^|;)BY(HOUR|MINUTE|SECOND)="));
  const bool fewPerDay = kFewPerDay.match(cleaned).hasMatch() && !kWithinTheDay.match(cleaned).hasMatch();
  const auto supported = [](const ZoneTime& t) { return t.year() >= 1900 && t.year() <= 2500; };
  if (fewPerDay && supported(appointment.start) && supported(windowEnd)) {
    const auto engine = RecurrenceExpansion::expand(rule, start, from, to, false, false);
    FUZZ_CHECK(fast == engine, describe(rule, start, from, to));
  }

  RecurrenceExpansion::occurrences(appointment, from, to);

  // The calendar's path: the items of the days the window covers, in the years the engine works in.
  const QDate firstDay = windowStart.date();
  const QDate lastDay = windowEnd.date();
  if (supported(windowStart) && supported(windowEnd)) {
    const std::vector<CalendarItem> items = calendarItemsBetween({appointment}, firstDay, lastDay);
    FUZZ_CHECK(std::ssize(items) <= kMaxOccurrencesPerSeries, describe(rule, start, from, to));
    const ZoneTime dayOne = AppTime::fromWallClock(firstDay);
    const ZoneTime dayAfter = AppTime::fromWallClock(lastDay.addDays(1));
    for (const CalendarItem& item : items)
      FUZZ_CHECK(reachesInto(item.appointment, dayOne, dayAfter), describe(rule, start, from, to));
  }
  return 0;
}
