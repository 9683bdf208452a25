// The dashboard's occurrence list of an appointment, as golden tables: rule text, series start
// and end, window and limit in, the occurrence starts (Zurich wall clock and offset) out.
#include <gtest/gtest.h>

#include "core/utils/app_time.h"
#include "modules/events/domain/occurrences.h"
#include "modules/events/domain/r_rule_parts.h"

namespace velmora {
namespace {

// Parses in the app's zone; texts without an offset are wall-clock times there, which is why the
// expected offsets switch between +01:00 and +02:00 across the year.
ZoneTime occZ(const char* text) { return AppTime::parse(QString::fromLatin1(text)); }

// Leaves the rule and exception unset when nullopt, so cases without a rule take the
// single-appointment path; the id is fixed at 1.
AppointmentModel occSeries(const char* start, const char* end, std::optional<const char*> rule,
                           std::optional<const char*> exception = std::nullopt) {
  AppointmentModel a;
  a.id = 1;
  a.start = occZ(start);
  a.end = occZ(end);
  if (rule) a.recurrencePattern = QString::fromLatin1(*rule);
  if (exception) a.exception = QString::fromLatin1(*exception);
  return a;
}

std::vector<std::string> occTexts(const std::vector<ZoneTime>& times) {
  std::vector<std::string> out;
  // Keeps the first 16 and the last 6 characters of the ISO text, dropping seconds but keeping the
  // offset: "2025-09-01T09:00:00+02:00" becomes "2025-09-01T09:00+02:00".
  for (const ZoneTime& t : times) out.push_back(t.toIso8601().left(16).toStdString() + t.toIso8601().right(6).toStdString());
  return out;
}

struct OccurrenceCase {
  const char* name;
  const char* start;
  const char* end;
  std::optional<const char*> rule;
  std::optional<const char*> exception;
  const char* windowStart;
  const char* windowEnd;
  // Upper bound on the number of occurrences returned; 0 returns none.
  int limit;
  std::vector<std::string> expected;  // "yyyy-MM-ddTHH:mm+hh:mm"
};

// COUNT is counted from the series start: every second day from 1 September, five times, gives 1,
// 3, 5, 7, 9, and a window from the 4th keeps 5, 7, 9. An exception removes the occurrence in its
// minute (09:00:30 matches 09:00), which still uses up a count; "09:00Z" is 11:00 local and
// matches nothing. UNTIL at 15:59:59Z is 17:59:59 local, so 18:00 on 3 September falls outside.
TEST(EventsOccurrences, GoldenTable) {
  // Monthly dates come from the start's day each month, not from the previous occurrence: 31
  // January gives 28 February, then 31 March again. A weekly BYDAY list yields nothing before the
  // series start, so Monday 1 September is missing when the start is Wednesday the 3rd. An
  // occurrence counts when it overlaps the window: 09:00 to 10:00 on 2 September overlaps a window
  // opening at 09:30. A rule of blanks alone is treated as no rule, and a date-only window end
  // means midnight.
  const std::vector<OccurrenceCase> cases = {
      {"daily, every second day, five times", "2025-09-01T09:00", "2025-09-01T10:00", "FREQ=DAILY;INTERVAL=2;COUNT=5",
       std::nullopt, "2025-09-01", "2025-09-30T23:59", 100,
       {"2025-09-01T09:00+02:00", "2025-09-03T09:00+02:00", "2025-09-05T09:00+02:00", "2025-09-07T09:00+02:00",
        "2025-09-09T09:00+02:00"}},
      {"candidates before the window count toward COUNT", "2025-09-01T09:00", "2025-09-01T10:00",
       "FREQ=DAILY;INTERVAL=2;COUNT=5", std::nullopt, "2025-09-04", "2025-09-30T23:59", 100,
       {"2025-09-05T09:00+02:00", "2025-09-07T09:00+02:00", "2025-09-09T09:00+02:00"}},
      {"an exception in the same minute removes the occurrence and still counts", "2025-09-01T09:00",
       "2025-09-01T10:00", "FREQ=DAILY;INTERVAL=2;COUNT=5", "2025-09-03T09:00:30", "2025-09-01", "2025-09-30T23:59",
       100,
       {"2025-09-01T09:00+02:00", "2025-09-05T09:00+02:00", "2025-09-07T09:00+02:00", "2025-09-09T09:00+02:00"}},
      {"an exception a minute later does not", "2025-09-01T09:00", "2025-09-01T10:00",
       "FREQ=DAILY;INTERVAL=2;COUNT=5", "2025-09-03T09:01", "2025-09-01", "2025-09-30T23:59", 100,
       {"2025-09-01T09:00+02:00", "2025-09-03T09:00+02:00", "2025-09-05T09:00+02:00", "2025-09-07T09:00+02:00",
        "2025-09-09T09:00+02:00"}},
      {"exception list with an empty and an unreadable piece", "2025-09-01T09:00", "2025-09-01T10:00",
       "FREQ=DAILY;COUNT=4", "2025-09-02T09:00;;kaputt;2025-09-04T09:00Z", "2025-09-01", "2025-09-30", 100,
       {"2025-09-01T09:00+02:00", "2025-09-03T09:00+02:00", "2025-09-04T09:00+02:00"}},
      {"weekly on three days from a Wednesday", "2025-09-03T09:00", "2025-09-03T10:00", "FREQ=WEEKLY;BYDAY=MO,WE,FR",
       std::nullopt, "2025-09-01", "2025-09-14T23:59", 100,
       {"2025-09-03T09:00+02:00", "2025-09-05T09:00+02:00", "2025-09-08T09:00+02:00", "2025-09-10T09:00+02:00",
        "2025-09-12T09:00+02:00"}},
      {"weekly codes are trimmed and case-blind; every second week", "2025-09-01T18:00", "2025-09-01T19:00",
       "freq=weekly; interval=2; byday= tu , mo ,", std::nullopt, "2025-09-01", "2025-09-21", 100,
       {"2025-09-01T18:00+02:00", "2025-09-02T18:00+02:00", "2025-09-15T18:00+02:00", "2025-09-16T18:00+02:00"}},
      {"weekly with a numbered code yields nothing", "2025-09-01T09:00", "2025-09-01T10:00", "FREQ=WEEKLY;BYDAY=1MO",
       std::nullopt, "2025-09-01", "2025-12-31", 100, {}},
      {"weekly without BYDAY takes the start's weekday", "2025-09-04T20:00", "2025-09-04T21:00", "FREQ=WEEKLY;COUNT=3",
       std::nullopt, "2025-01-01", "2025-12-31", 100,
       {"2025-09-04T20:00+02:00", "2025-09-11T20:00+02:00", "2025-09-18T20:00+02:00"}},
      {"monthly from 31 January clamps to the month's end", "2025-01-31T10:00", "2025-01-31T11:00", "FREQ=MONTHLY",
       std::nullopt, "2025-01-01", "2025-05-01", 100,
       {"2025-01-31T10:00+01:00", "2025-02-28T10:00+01:00", "2025-03-31T10:00+02:00", "2025-04-30T10:00+02:00"}},
      {"monthly in a leap year reaches 29 February", "2024-01-31T10:00", "2024-01-31T11:00", "FREQ=MONTHLY;COUNT=2",
       std::nullopt, "2024-01-01", "2024-12-31", 100, {"2024-01-31T10:00+01:00", "2024-02-29T10:00+01:00"}},
      {"monthly every fifth month crosses the year", "2025-10-15T08:00", "2025-10-15T09:00",
       "FREQ=MONTHLY;INTERVAL=5;COUNT=3", std::nullopt, "2025-01-01", "2027-12-31", 100,
       {"2025-10-15T08:00+02:00", "2026-03-15T08:00+01:00", "2026-08-15T08:00+02:00"}},
      {"yearly from 29 February rolls over to 1 March and stays there", "2024-02-29T12:00", "2024-02-29T13:00",
       "FREQ=YEARLY", std::nullopt, "2024-01-01", "2028-12-31", 100,
       {"2024-02-29T12:00+01:00", "2025-03-01T12:00+01:00", "2026-03-01T12:00+01:00", "2027-03-01T12:00+01:00",
        "2028-03-01T12:00+01:00"}},
      {"an eight-digit UNTIL includes that whole day", "2025-09-01T18:00", "2025-09-01T19:00",
       "FREQ=DAILY;UNTIL=20250903", std::nullopt, "2025-09-01", "2025-09-30", 100,
       {"2025-09-01T18:00+02:00", "2025-09-02T18:00+02:00", "2025-09-03T18:00+02:00"}},
      {"an UNTIL in UTC ends at that instant", "2025-09-01T18:00", "2025-09-01T19:00",
       "FREQ=DAILY;UNTIL=20250903T155959Z", std::nullopt, "2025-09-01", "2025-09-30", 100,
       {"2025-09-01T18:00+02:00", "2025-09-02T18:00+02:00"}},
      {"an unreadable UNTIL counts as absent", "2025-09-01T18:00", "2025-09-01T19:00",
       "FREQ=DAILY;UNTIL=morgen;COUNT=2", std::nullopt, "2025-09-01", "2025-09-30", 100,
       {"2025-09-01T18:00+02:00", "2025-09-02T18:00+02:00"}},
      {"INTERVAL=0 behaves as 1", "2025-09-01T09:00", "2025-09-01T10:00", "FREQ=DAILY;INTERVAL=0;COUNT=3",
       std::nullopt, "2025-09-01", "2025-09-30", 100,
       {"2025-09-01T09:00+02:00", "2025-09-02T09:00+02:00", "2025-09-03T09:00+02:00"}},
      {"a later piece replaces an earlier one; a non-numeric COUNT is none", "2025-09-01T09:00", "2025-09-01T10:00",
       "FREQ=YEARLY;FREQ=DAILY;COUNT=x", std::nullopt, "2025-09-01", "2025-09-03T12:00", 100,
       {"2025-09-01T09:00+02:00", "2025-09-02T09:00+02:00", "2025-09-03T09:00+02:00"}},
      {"an unknown frequency gives the start only, exceptions not applied", "2025-09-01T09:00", "2025-09-01T10:00",
       "FREQ=HOURLY", "2025-09-01T09:00", "2025-09-01", "2025-09-30", 100, {"2025-09-01T09:00+02:00"}},
      {"a rule without FREQ likewise", "2025-09-01T09:00", "2025-09-01T10:00", "COUNT=4", std::nullopt, "2025-09-01",
       "2025-09-30", 100, {"2025-09-01T09:00+02:00"}},
      {"a step beyond the calendar's range ends the series", "2025-09-01T09:00", "2025-09-01T10:00",
       "FREQ=DAILY;INTERVAL=2000000000", std::nullopt, "2025-09-01", "2025-12-31", 100, {"2025-09-01T09:00+02:00"}},
      {"the limit cuts an endless series", "2025-09-01T09:00", "2025-09-01T10:00", "FREQ=DAILY", std::nullopt,
       "2025-09-01", "2026-09-30", 3, {"2025-09-01T09:00+02:00", "2025-09-02T09:00+02:00", "2025-09-03T09:00+02:00"}},
      {"a limit of 0 gives nothing", "2025-09-01T09:00", "2025-09-01T10:00", "FREQ=DAILY", std::nullopt, "2025-09-01",
       "2025-09-30", 0, {}},
      {"a window ending before it starts gives nothing", "2025-09-01T09:00", "2025-09-01T10:00", std::nullopt,
       std::nullopt, "2025-09-02", "2025-09-01", 100, {}},
      {"a window of one instant still returns the occurrence there", "2025-09-01T09:00", "2025-09-01T10:00",
       "FREQ=DAILY", std::nullopt, "2025-09-02T09:00", "2025-09-02T09:00", 100, {"2025-09-02T09:00+02:00"}},
      {"an occurrence that began before the window but reaches into it counts", "2025-09-01T09:00",
       "2025-09-01T10:00", "FREQ=DAILY;COUNT=3", std::nullopt, "2025-09-02T09:30", "2025-09-30", 100,
       {"2025-09-02T09:00+02:00", "2025-09-03T09:00+02:00"}},
      {"a single appointment reaching into the window", "2025-09-01T09:00", "2025-09-02T10:00", "   ", std::nullopt,
       "2025-09-02", "2025-09-30", 100, {"2025-09-01T09:00+02:00"}},
      {"a single appointment that ended before the window", "2025-09-01T09:00", "2025-09-01T10:00", std::nullopt,
       std::nullopt, "2025-09-02", "2025-09-30", 100, {}},
      // The weeks of the daylight-saving changes (30 March and 26 October 2025).
      {"daily at 09:00 across the spring change keeps the wall clock", "2025-03-29T09:00", "2025-03-29T10:00",
       "FREQ=DAILY;COUNT=3", std::nullopt, "2025-03-24", "2025-04-06", 100,
       {"2025-03-29T09:00+01:00", "2025-03-30T09:00+02:00", "2025-03-31T09:00+02:00"}},
      {"daily at 02:30: the missing hour moves the occurrence to 03:30 and later days follow from there",
       "2025-03-29T02:30", "2025-03-29T03:00", "FREQ=DAILY;COUNT=3", std::nullopt, "2025-03-24", "2025-04-06", 100,
       {"2025-03-29T02:30+01:00", "2025-03-30T03:30+02:00", "2025-03-31T03:30+02:00"}},
      {"weekly on Sundays at 02:30 takes the start's time every week", "2025-03-23T02:30", "2025-03-23T03:00",
       "FREQ=WEEKLY;COUNT=3", std::nullopt, "2025-03-17", "2025-04-13", 100,
       {"2025-03-23T02:30+01:00", "2025-03-30T03:30+02:00", "2025-04-06T02:30+02:00"}},
      {"daily at 02:30 across the autumn change takes the summer-time 02:30 of the doubled hour",
       "2025-10-25T02:30", "2025-10-25T03:00", "FREQ=DAILY;COUNT=3", std::nullopt, "2025-10-20", "2025-11-02", 100,
       {"2025-10-25T02:30+02:00", "2025-10-26T02:30+02:00", "2025-10-27T02:30+01:00"}},
      {"weekly on Sunday mornings across the autumn change", "2025-10-19T10:00", "2025-10-19T11:00",
       "FREQ=WEEKLY;BYDAY=SU,MO", std::nullopt, "2025-10-20", "2025-10-27T23:59", 100,
       {"2025-10-20T10:00+02:00", "2025-10-26T10:00+01:00", "2025-10-27T10:00+01:00"}},
  };
  // Each case builds a fresh appointment and compares the formatted lists, so a mismatch reports
  // both lists with the case name.
  for (const OccurrenceCase& c : cases) {
    const AppointmentModel a = occSeries(c.start, c.end, c.rule, c.exception);
    EXPECT_EQ(occTexts(generateOccurrences(a, occZ(c.windowStart), occZ(c.windowEnd), c.limit)), c.expected)
        << c.name;
  }
}

// Keys and the FREQ value are trimmed and upper-cased; pieces without a key or without '=', and
// unknown keys, are skipped; BYDAY drops blank entries and upper-cases the rest.
TEST(EventsOccurrences, RuleParsing) {
  const RRuleParts parts = RRuleParts::parse(
      QStringLiteral(" freq = weekly ;=x;junk;INTERVAL=-2;COUNT= 7 ;BYDAY=mo, ,We;UNTIL=20251231T235959Z;X-Y=1"));
  EXPECT_EQ(parts.freq, QStringLiteral("WEEKLY"));
  EXPECT_EQ(parts.interval, -2);  // kept here; the expansion treats it as 1
  // " 7 " is trimmed before it is converted.
  EXPECT_EQ(parts.count, 7);
  ASSERT_TRUE(parts.until);
  // An UNTIL ending in Z is read as UTC.
  EXPECT_EQ(parts.until->toUtc(), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59), Qt::UTC));
  EXPECT_EQ(parts.byDay, (std::set<QString>{QStringLiteral("MO"), QStringLiteral("WE")}));

  // A non-numeric INTERVAL leaves the default 1, and an empty UNTIL counts as absent.
  const RRuleParts empty = RRuleParts::parse(QStringLiteral("INTERVAL=zwei;UNTIL="));
  EXPECT_FALSE(empty.freq);
  EXPECT_EQ(empty.interval, 1);
  EXPECT_FALSE(empty.count);
  EXPECT_FALSE(empty.until);
  EXPECT_TRUE(empty.byDay.empty());

  const RRuleParts dateOnly = RRuleParts::parse(QStringLiteral("UNTIL=20250330"));
  ASSERT_TRUE(dateOnly.until);
  // A date-only UNTIL becomes the last second of that day in the app's zone, so the expansion
  // includes the whole day.
  EXPECT_EQ(dateOnly.until->toIso8601().left(19), QStringLiteral("2025-03-30T23:59:59"));
}

}  // namespace
}  // namespace velmora
