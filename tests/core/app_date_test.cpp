/*
 * Checks AppDate's calendar arithmetic on ZoneTime values, where every calendar question is
 * answered in Zurich. The zurich helper builds wall-clock inputs through AppTime::dateTime, and
 * each expectation is compared as ISO 8601 text with its offset, so a result pins both the wall
 * clock and the instant. The tests cover day and week steps across daylight-saving changes, which
 * Zurich day an instant falls on, inclusive day ranges, week and year bounds, two week-numbering
 * schemes, day counts since the epoch and German date formatting.
 */
#include "core/utils/app_date.h"

#include <gtest/gtest.h>

#include "core/utils/app_time.h"

namespace velmora {
namespace {

using std::chrono::hours;

ZoneTime zurich(int y, int mo, int d, int h = 0, int mi = 0) {
  return AppTime::dateTime(y, mo, d, h, mi);
}

TEST(AppDate, AddDaysKeepsTheWallClockAcrossDaylightSavingChanges) {
  const ZoneTime beforeSpring = zurich(2025, 3, 29, 9, 0);
  const ZoneTime afterSpring = AppDate::addDays(beforeSpring, 1);
  EXPECT_EQ(afterSpring.toIso8601(), "2025-03-30T09:00:00.000000+02:00");
  // The wall clock stays at 09:00 while the offset moves from +01:00 to +02:00, so only 23 hours
  // really pass.
  EXPECT_EQ(afterSpring - beforeSpring, hours(23));
  // Days are counted as Zurich dates, not 24-hour spans, so the 23-hour step is still one day; the
  // sign is the first argument's date minus the second's.
  EXPECT_EQ(AppDate::calendarDayDifference(afterSpring, beforeSpring), 1);
  EXPECT_EQ(AppDate::calendarDayDifference(beforeSpring, afterSpring), -1);

  const ZoneTime beforeAutumn = zurich(2025, 10, 25, 9, 0);
  // In autumn the clock falls back, so the same one-day step spans 25 hours.
  EXPECT_EQ(AppDate::addDays(beforeAutumn, 1) - beforeAutumn, hours(25));
  // 25 October is day 298 of 2025, so 300 days back is two days before 31 December 2024, which is
  // 29 December, in winter time.
  EXPECT_EQ(AppDate::addDays(beforeAutumn, -300).toIso8601(), "2024-12-29T09:00:00.000000+01:00");
  EXPECT_EQ(AppDate::addWeeks(beforeSpring, 2).toIso8601(), "2025-04-12T09:00:00.000000+02:00");
  // A wall-clock time that falls into the gap moves forward like every other gap time.
  EXPECT_EQ(AppDate::addDays(zurich(2025, 3, 29, 2, 30), 1).toIso8601(), "2025-03-30T03:30:00.000000+02:00");
}

TEST(AppDate, CalendarDaysAreZurichDays) {
  // 23:30 UTC on 29 March is already 30 March in Zurich (and 30 March midday in Auckland).
  const ZoneTime lateUtc = AppTime::parse("2025-03-29T23:30:00Z");
  // lateUtc is 00:30 on 30 March in Zurich (+01:00, before the change at 02:00), so it shares a
  // day with 23:59 that evening and not with 23:59 on 29 March.
  EXPECT_TRUE(AppDate::isSameDay(lateUtc, zurich(2025, 3, 30, 23, 59)));
  EXPECT_FALSE(AppDate::isSameDay(lateUtc, zurich(2025, 3, 29, 23, 59)));
  // The Zurich date is kept and set to midnight, which on 30 March still has the winter offset.
  EXPECT_EQ(AppDate::dateOnly(lateUtc).toIso8601(), "2025-03-30T00:00:00.000000+01:00");
  // Ten minutes apart but on either side of midnight, so one calendar day.
  EXPECT_EQ(AppDate::calendarDayDifference(zurich(2025, 3, 31, 0, 5), zurich(2025, 3, 30, 23, 55)), 1);
  // 2024 is a leap year, so the span is 366 days.
  EXPECT_EQ(AppDate::calendarDayDifference(zurich(2025, 1, 1), zurich(2024, 1, 1)), 366);
}

// Only the days of start and end count; their 18:00 and 06:00 are ignored, so any time from 10 May
// 00:00 through 12 May 23:59 is inside.
TEST(AppDate, DateRangeBoundsAreInclusiveByDay) {
  const ZoneTime start = zurich(2025, 5, 10, 18, 0);
  const ZoneTime end = zurich(2025, 5, 12, 6, 0);
  struct Case {
    ZoneTime date;
    bool inside;
  };
  const Case cases[] = {{zurich(2025, 5, 10, 0, 0), true},
                        {zurich(2025, 5, 12, 23, 59), true},
                        {zurich(2025, 5, 11, 12, 0), true},
                        {zurich(2025, 5, 9, 23, 59), false},
                        {zurich(2025, 5, 13, 0, 0), false}};
  for (const auto& c : cases) EXPECT_EQ(AppDate::isWithinDateRange(c.date, start, end), c.inside) << c.date;
}

TEST(AppDate, WeeksYearsAndYearBounds) {
  // 2025 has no 29 February, so one year on rolls over to 1 March; four years on lands on the next
  // leap day.
  EXPECT_EQ(AppDate::addYears(zurich(2024, 2, 29, 8, 0), 1).toIso8601(), "2025-03-01T08:00:00.000000+01:00");
  EXPECT_EQ(AppDate::addYears(zurich(2024, 2, 29, 8, 0), 4).toIso8601(), "2028-02-29T08:00:00.000000+01:00");

  // Weeks run Monday to Sunday, so Sunday 30 March belongs to the week begun on 24 March; both
  // bounds are midnights, and Sunday's midnight precedes the change and keeps +01:00.
  const auto [monday, sunday] = AppDate::getMondayAndSunday(zurich(2025, 3, 30, 23, 30));
  EXPECT_EQ(monday.toIso8601(), "2025-03-24T00:00:00.000000+01:00");
  EXPECT_EQ(sunday.toIso8601(), "2025-03-30T00:00:00.000000+01:00");
  EXPECT_EQ(AppDate::startOfWeek(zurich(2025, 3, 31, 0, 0)).toIso8601(), "2025-03-31T00:00:00.000000+02:00");
  // 1 January 2025 is a Wednesday, so its week starts in the year before.
  EXPECT_EQ(AppDate::startOfWeek(zurich(2025, 1, 1, 12, 0)).toIso8601(), "2024-12-30T00:00:00.000000+01:00");

  EXPECT_EQ(AppDate::startOfYear(zurich(2025, 7, 4)).toIso8601(), "2025-01-01T00:00:00.000000+01:00");
  // The end of the year is the midnight that starts 31 December, not the year's last instant.
  EXPECT_EQ(AppDate::endOfYear(zurich(2025, 7, 4)).toIso8601(), "2025-12-31T00:00:00.000000+01:00");
}

// Every simple value in the table equals counting seven-day blocks from 1 January: 8 January gives
// (8 − 1) / 7 + 1 = 2, and 31 December 2024, day 366, gives 53. The iso column follows ISO weeks,
// which start on Monday with week 1 holding the first Thursday, so Friday 1 January 2021 is week
// 53 and 31 December 2024 is week 1.
TEST(AppDate, WeekNumbers) {
  struct Case {
    int y, m, d;
    int simple;
    int iso;
  };
  const Case cases[] = {
      {2025, 1, 1, 1, 1},  {2025, 1, 7, 1, 2},  {2025, 1, 8, 2, 2},     {2024, 12, 31, 53, 1},
      {2021, 1, 1, 1, 53}, {2021, 1, 4, 1, 1},  {2020, 12, 31, 53, 53}, {2026, 1, 1, 1, 1},
      {2027, 1, 1, 1, 53}, {2027, 1, 3, 1, 53}, {2015, 12, 31, 53, 53}, {2025, 12, 29, 52, 1},
  };
  for (const auto& c : cases) {
    // A late hour, at which a zone ahead of Zurich would already read the next date, so only the
    // Zurich date gives the expected week.
    const ZoneTime t = zurich(c.y, c.m, c.d, 23, 30);
    EXPECT_EQ(AppDate::getWeekInYear(t), c.simple) << t;
    EXPECT_EQ(AppDate::getWeekInYearIso(t), c.iso) << t;
    // QDate::weekNumber on the Zurich date is a second, independent source for the ISO column.
    EXPECT_EQ(AppDate::getWeekInYearIso(t), t.date().weekNumber()) << t;
  }
}

// Days count from 1 January 1970 as Zurich dates: 20177 is 55 years of 365 days plus 14 leap days
// (20089) plus the 88 days before 30 March.
TEST(AppDate, ProtoDays) {
  EXPECT_EQ(AppDate::fromProtoDays(0)->toIso8601(), "1970-01-01T00:00:00.000000+01:00");
  EXPECT_EQ(AppDate::fromProtoDays(20177)->toIso8601(), "2025-03-30T00:00:00.000000+01:00");
  EXPECT_EQ(AppDate::fromProtoDays(-1)->toIso8601(), "1969-12-31T00:00:00.000000+01:00");
  EXPECT_TRUE(AppDate::fromProtoDays(100000).has_value());
  EXPECT_TRUE(AppDate::fromProtoDays(-100000).has_value());
  // The accepted range is ±100000 days with both ends included; one day further yields nullopt.
  EXPECT_FALSE(AppDate::fromProtoDays(100001).has_value());
  EXPECT_FALSE(AppDate::fromProtoDays(-100001).has_value());

  // The Zurich date decides, not the UTC one.
  EXPECT_EQ(AppDate::toProtoDays(zurich(1970, 1, 1, 0, 30)), 0);  // 23:30 UTC the day before
  EXPECT_EQ(AppDate::toProtoDays(zurich(2025, 3, 30, 23, 59)), 20177);
  EXPECT_FALSE(AppDate::toProtoDays(std::nullopt).has_value());
  for (const int64_t days : {-100000LL, -1LL, 0LL, 20177LL, 100000LL}) {
    EXPECT_EQ(AppDate::toProtoDays(AppDate::fromProtoDays(days)), days);
  }
}

TEST(AppDate, FormatsWithGermanWeekdaysInZurich) {
  EXPECT_EQ(AppDate::formatDate(zurich(2025, 3, 30, 10, 0)), "Sonntag, 30.03.2025");
  // The instant is still 29 March in UTC and already 30 March in Zurich.
  EXPECT_EQ(AppDate::formatDate(AppTime::parse("2025-03-29T23:30:00Z")), "Sonntag, 30.03.2025");
  EXPECT_EQ(AppDate::formatDate(zurich(2024, 12, 30)), "Montag, 30.12.2024");
  EXPECT_EQ(AppDate::formatDate(zurich(1, 1, 1)), "Montag, 01.01.0001");
}

}  // namespace
}  // namespace velmora
