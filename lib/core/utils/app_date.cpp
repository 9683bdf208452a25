/*
 * Does calendar arithmetic on day numbers. Each ZoneTime's wall-clock year, month and day in the
 * application zone becomes a day count through daysFromCivil, and that count is shifted or
 * compared. Results are rebuilt through AppTime::dateTime, which resolves the wall-clock time
 * again. Only calendar fields are compared, so an hour-long daylight-saving shift never changes a
 * day count.
 */
#include "core/utils/app_date.h"

#include "core/utils/app_time.h"
#include "core/utils/civil_calendar.h"
#include "core/utils/icu_date_format.h"

namespace velmora {

using namespace civil;

namespace {
// Uses the wall-clock date of t, so two instants share a number only when they fall on the same
// calendar day in the zone.
int64_t dayNumber(const ZoneTime& t) {
  return daysFromCivil(t.year(), t.month(), t.day());
}

ZoneTime midnightOfDay(int64_t days) {
  const CivilDate date = civilFromDays(days);
  return AppTime::dateTime(static_cast<int>(date.year), date.month, date.day);
}
}  // namespace

ZoneTime AppDate::dateOnly(const ZoneTime& t) {
  return AppTime::dateTime(t.year(), t.month(), t.day());
}

bool AppDate::isSameDay(const ZoneTime& a, const ZoneTime& b) {
  return dayNumber(a) == dayNumber(b);
}

bool AppDate::isWithinDateRange(const ZoneTime& date, const ZoneTime& start, const ZoneTime& end) {
  const int64_t day = dayNumber(date);
  return day >= dayNumber(start) && day <= dayNumber(end);
}

int64_t AppDate::calendarDayDifference(const ZoneTime& first, const ZoneTime& second) {
  return dayNumber(first) - dayNumber(second);
}

ZoneTime AppDate::addDays(const ZoneTime& t, int64_t days) {
  // Time fields are kept and re-resolved on the new day, so 02:30 moved onto a spring-forward day
  // ends up at 03:30.
  const CivilDate date = civilFromDays(dayNumber(t) + days);
  return AppTime::dateTime(static_cast<int>(date.year), date.month, date.day, t.hour(), t.minute(),
                           t.second(), t.millisecond(), t.microsecond());
}

ZoneTime AppDate::addYears(const ZoneTime& t, int years) {
  // An impossible day such as 29 February in a non-leap year rolls over in AppTime::dateTime's
  // field arithmetic.
  return AppTime::dateTime(t.year() + years, t.month(), t.day(), t.hour(), t.minute(), t.second(),
                           t.millisecond(), t.microsecond());
}

ZoneTime AppDate::startOfWeek(const ZoneTime& t) {
  // weekday() counts from 1 on Monday, so a Wednesday (3) goes back 2 days.
  return midnightOfDay(dayNumber(t) - (t.weekday() - 1));
}

std::pair<ZoneTime, ZoneTime> AppDate::getMondayAndSunday(const ZoneTime& t) {
  const int64_t monday = dayNumber(t) - (t.weekday() - 1);
  return {midnightOfDay(monday), midnightOfDay(monday + 6)};
}

ZoneTime AppDate::startOfYear(const ZoneTime& t) {
  return AppTime::dateTime(t.year(), 1, 1);
}

ZoneTime AppDate::endOfYear(const ZoneTime& t) {
  return AppTime::dateTime(t.year(), 12, 31);
}

int AppDate::getWeekInYear(const ZoneTime& t) {
  // Example: 1 to 7 January give week 1, 8 January gives week 2, and 31 December of a leap year
  // gives 365 / 7 + 1 = 53.
  return static_cast<int>((dayNumber(t) - daysFromCivil(t.year(), 1, 1)) / 7 + 1);
}

int AppDate::getWeekInYearIso(const ZoneTime& t) {
  const ZoneTime day = dateOnly(t);
  // The Thursday of the same Monday-based week decides both the year and the week, and 4 January
  // always lies in week 1.
  const ZoneTime thursday = addDays(day, 4 - day.weekday());
  const ZoneTime jan4 = AppTime::dateTime(thursday.year(), 1, 4);
  const ZoneTime firstThursday = addDays(jan4, 4 - jan4.weekday());
  // Trace for 1 January 2021, a Friday. Its Thursday is 31 December 2020. 4 January 2020 was a
  // Saturday, so the first Thursday is 2 January 2020. That gives 364 / 7 + 1 = 53.
  return static_cast<int>(calendarDayDifference(thursday, firstThursday) / 7 + 1);
}

std::optional<ZoneTime> AppDate::fromProtoDays(int64_t days) {
  if (days < -100'000 || days > 100'000) return std::nullopt;
  return midnightOfDay(days);
}

std::optional<int64_t> AppDate::toProtoDays(const std::optional<ZoneTime>& t) {
  if (!t) return std::nullopt;
  return dayNumber(*t);
}

QString AppDate::formatDate(const ZoneTime& t) {
  return formatZoneTime(t, QStringLiteral("EEEE, dd.MM.yyyy"), QStringLiteral("de_CH"));
}

}  // namespace velmora
