#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/utils/zone_time.h"

namespace velmora {

// Calendar arithmetic in the application zone. Days are calendar days in Zurich, not multiples
// of 24 hours: across a daylight-saving change a day is 23 or 25 hours long.
class AppDate {
 public:
  static ZoneTime dateOnly(const ZoneTime& dateTime);
  static bool isSameDay(const ZoneTime& a, const ZoneTime& b);
  // Both bounds inclusive, compared by calendar day.
  static bool isWithinDateRange(const ZoneTime& date, const ZoneTime& start, const ZoneTime& end);
  // Calendar days from `second` to `first` (positive when `first` is later).
  static int64_t calendarDayDifference(const ZoneTime& first, const ZoneTime& second);
  // Same wall-clock time on the shifted calendar day.
  static ZoneTime addDays(const ZoneTime& dateTime, int64_t days);
  static ZoneTime addWeeks(const ZoneTime& dateTime, int64_t weeks) { return addDays(dateTime, 7 * weeks); }
  // Same wall-clock fields, year increased; 29 February moves to 1 March of a non-leap year.
  static ZoneTime addYears(const ZoneTime& dateTime, int years);
  // Monday 00:00 of the week.
  static ZoneTime startOfWeek(const ZoneTime& dateTime);
  // Monday 00:00 and Sunday 00:00 of the week.
  static std::pair<ZoneTime, ZoneTime> getMondayAndSunday(const ZoneTime& dateTime);
  static ZoneTime startOfYear(const ZoneTime& dateTime);
  // 31 December 00:00 (the start of the last day).
  static ZoneTime endOfYear(const ZoneTime& dateTime);
  // Calendar days since 1 January divided by 7, plus 1.
  static int getWeekInYear(const ZoneTime& dateTime);
  // ISO 8601 week number (1 January 2021 is week 53).
  static int getWeekInYearIso(const ZoneTime& dateTime);
  // 00:00 of the calendar day `days` after 1970-01-01; no value outside plus or minus 100,000.
  static std::optional<ZoneTime> fromProtoDays(int64_t days);
  static std::optional<int64_t> toProtoDays(const std::optional<ZoneTime>& dateTime);
  // "Sonntag, 30.03.2025": German weekday names whatever the interface language.
  static QString formatDate(const ZoneTime& dateTime);
};

}  // namespace velmora
