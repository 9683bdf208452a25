// The full-rule expansion (libical) that the calendar and the double-booking check share, and
// the double-booking check itself, as golden tables.
#include <gtest/gtest.h>

#include "core/utils/app_time.h"
#include "modules/events/domain/occurrences.h"
#include "modules/events/domain/recurrence_expansion.h"
#include "modules/events/domain/room_booking_conflict.h"

namespace velmora {

// gtest looks up PrintTo overloads through argument-dependent lookup to print values in failure
// messages, so this overload sits in the velmora namespace, not the anonymous one, to be found for
// OccurrenceInstants. A failing comparison of instant lists then shows each pair as "[start,
// end]".
void PrintTo(const RecurrenceExpansion::OccurrenceInstants& instants, std::ostream* out) {
  *out << "[" << instants.start << ", " << instants.end << "]";
}

namespace {

// Parses a "yyyy-MM-ddTHH:mm" text through AppTime::parse into a ZoneTime. Latin-1 conversion is
// enough because every text in this file is plain ASCII.
ZoneTime bookZ(const char* text) { return AppTime::parse(QString::fromLatin1(text)); }

// A wall-clock value from "yyyy-MM-ddTHH:mm" text.
int64_t bookWall(const char* text) { return WallClock::of(bookZ(text)); }

// Turns wall-clock values back into "yyyy-MM-ddTHH:mm" texts so that golden tables can be written
// and compared as readable strings. Seconds and anything finer are dropped by the format, so tests
// that must see sub-minute parts compare the raw values instead.
std::vector<std::string> bookWallTexts(const std::vector<int64_t>& values) {
  std::vector<std::string> out;
  for (int64_t v : values) {
    // The values are microseconds, hence the division by 1000 for Qt's milliseconds. Reading them
    // as UTC prints the wall-clock count as it stands, with no zone offset added: a value made
    // from "2025-09-03T09:00" prints as "2025-09-03T09:00" in summer and in winter alike.
    out.push_back(QDateTime::fromMSecsSinceEpoch(v / 1000, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm")).toStdString());
  }
  return out;
}

// Each row shows one cleaning rule. A leading "RRULE:" prefix is dropped in any case and even
// after other parts, names and values are upper-cased, surrounding spaces and empty parts go, and
// parts without "=" such as "F" go. An INTERVAL that is not a positive number and a COUNT that is
// not a number are removed rather than kept. FREQ=MO survives, so cleaning does not check that a
// frequency is known; that is left to expansion.
TEST(EventsRecurrenceExpansion, CleansTheRuleTextBeforeTheEngineReadsIt) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {" RRULE:FREQ=WEEKLY; INTERVAL=0 ;COUNT=abc;BYDAY=mo, we ", "FREQ=WEEKLY;BYDAY=MO,WE"},
      {"rrule:freq=daily;interval=2", "FREQ=DAILY;INTERVAL=2"},
      {"FREQ=DAILY;;INTERVAL=-1;COUNT=3;", "FREQ=DAILY;COUNT=3"},
      {"FREQ=MONTHLY;INTERVAL=x", "FREQ=MONTHLY"},
      {"   ", ""},
      {"F;;;RRULE:FREQ=MO;", "FREQ=MO"},
  };
  // The raw input is streamed after the check so that a failure names the row that failed.
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(RecurrenceExpansion::cleanRule(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
  }
}

// One row of the expansion golden table. All times are Zurich wall-clock texts for bookWall, and
// the window runs from `from` to `to`.
struct ExpansionCase {
  const char* name;
  // Raw rule text: expand cleans it itself, as the "cleaned prefix" row relies on.
  const char* rule;
  const char* seriesStart;
  const char* from;
  const char* to;
  std::optional<std::vector<std::string>> expected;  // none: the engine refuses the rule
};

// Rows pin down calendar behaviour. A monthly series on the 31st skips months without that day
// rather than moving to their last day, so COUNT=3 from 31 January gives January, March and May.
// COUNT counts from the series start: the five daily starts are 1 to 5 September, and a window
// from the 4th sees only the 4th and 5th. Refused rules give no list at all, which is different
// from an empty list.
TEST(EventsRecurrenceExpansion, GoldenTable) {
  using List = std::vector<std::string>;
  // The spring-change row expects 02:30 on 30 March even though that time does not exist in Zurich
  // that night. Expansion works on wall-clock values, and the gap is only resolved when an
  // occurrence is read back into the zone.
  const std::vector<ExpansionCase> cases = {
      {"weekly on three days from a Wednesday", "FREQ=WEEKLY;BYDAY=MO,WE,FR", "2025-09-03T09:00", "2025-09-01T00:00",
       "2025-09-14T23:59", List{"2025-09-03T09:00", "2025-09-05T09:00", "2025-09-08T09:00", "2025-09-10T09:00",
                                "2025-09-12T09:00"}},
      {"monthly on the 31st skips the short months", "FREQ=MONTHLY;COUNT=3", "2025-01-31T10:00", "2025-01-01T00:00",
       "2025-12-31T00:00", List{"2025-01-31T10:00", "2025-03-31T10:00", "2025-05-31T10:00"}},
      {"the first Monday of each month", "FREQ=MONTHLY;BYDAY=1MO;COUNT=3", "2025-09-01T19:00", "2025-09-01T00:00",
       "2026-12-31T00:00", List{"2025-09-01T19:00", "2025-10-06T19:00", "2025-11-03T19:00"}},
      {"the last Friday of each month", "FREQ=MONTHLY;BYDAY=-1FR", "2025-09-26T19:00", "2025-10-01T00:00",
       "2025-12-31T00:00", List{"2025-10-31T19:00", "2025-11-28T19:00", "2025-12-26T19:00"}},
      {"yearly on 29 February only in leap years", "FREQ=YEARLY;COUNT=2", "2024-02-29T12:00", "2024-01-01T00:00",
       "2032-12-31T00:00", List{"2024-02-29T12:00", "2028-02-29T12:00"}},
      {"every other day with a cleaned prefix and INTERVAL", "RRULE:FREQ=DAILY;INTERVAL=2", "2025-09-01T08:00",
       "2025-09-04T00:00", "2025-09-08T23:00", List{"2025-09-05T08:00", "2025-09-07T08:00"}},
      {"UNTIL ends the series", "FREQ=DAILY;UNTIL=20250903T235959Z", "2025-09-01T08:00", "2025-09-01T00:00",
       "2025-09-30T00:00", List{"2025-09-01T08:00", "2025-09-02T08:00", "2025-09-03T08:00"}},
      {"COUNT counts from the series start, not from the window", "FREQ=DAILY;COUNT=5", "2025-09-01T08:00",
       "2025-09-04T00:00", "2025-09-30T00:00", List{"2025-09-04T08:00", "2025-09-05T08:00"}},
      {"a series far back is expanded only in the window", "FREQ=WEEKLY;BYDAY=TU", "2015-01-06T19:00",
       "2025-09-01T00:00", "2025-09-14T23:59", List{"2025-09-02T19:00", "2025-09-09T19:00"}},
      {"the spring-change Sunday keeps its wall-clock time", "FREQ=WEEKLY", "2025-03-23T02:30", "2025-03-24T00:00",
       "2025-04-01T00:00", List{"2025-03-30T02:30"}},
      {"the autumn-change Sunday keeps its wall-clock time", "FREQ=WEEKLY", "2025-10-19T10:00", "2025-10-20T00:00",
       "2025-10-27T00:00", List{"2025-10-26T10:00"}},
      {"no FREQ is refused", "COUNT=3", "2025-09-01T08:00", "2025-09-01T00:00", "2025-09-30T00:00", std::nullopt},
      {"an unknown frequency is refused", "FREQ=SOMETIMES", "2025-09-01T08:00", "2025-09-01T00:00",
       "2025-09-30T00:00", std::nullopt},
      {"COUNT=0 is refused rather than read as endless", "FREQ=DAILY;COUNT=0", "2025-09-01T08:00",
       "2025-09-01T00:00", "2025-09-30T00:00", std::nullopt},
      {"empty text is refused", "", "2025-09-01T08:00", "2025-09-01T00:00", "2025-09-30T00:00", std::nullopt},
  };
  for (const ExpansionCase& c : cases) {
    const auto got = RecurrenceExpansion::expand(QString::fromLatin1(c.rule), bookWall(c.seriesStart),
                                                 bookWall(c.from), bookWall(c.to));
    // ASSERT rather than EXPECT: if the engine returned a list where the row expects a refusal,
    // the line below would dereference an empty optional.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (got) {
      EXPECT_EQ(bookWallTexts(*got), *c.expected) << c.name;
    }
  }
}

// The fifth argument of expand is compared on and off: with it set, expansion may begin near the
// window instead of walking from a start almost three years earlier, and both must give the same
// starts. A 31 January 18:45 start stresses month-end rules such as BYMONTHDAY=15,31 and INTERVAL
// counts kept across many periods.
TEST(EventsRecurrenceExpansion, StartingNearTheWindowGivesWhatTheFullRunGives) {
  const char* rules[] = {"FREQ=DAILY",
                         "FREQ=DAILY;INTERVAL=3",
                         "FREQ=WEEKLY;BYDAY=MO,TH",
                         "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU",
                         "FREQ=MONTHLY;BYMONTHDAY=15,31",
                         "FREQ=MONTHLY;BYDAY=2TU",
                         "FREQ=MONTHLY;INTERVAL=4;BYDAY=-1SA",
                         "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
                         "FREQ=DAILY;UNTIL=20260115T000000Z"};
  // The start lies well before the window, so expansion has to cover a long stretch before it
  // reaches the window.
  const int64_t start = bookWall("2023-01-31T18:45");
  const int64_t from = bookWall("2025-10-20T00:00");
  const int64_t to = bookWall("2026-04-05T00:00");
  for (const char* rule : rules) {
    const auto fast = RecurrenceExpansion::expand(QString::fromLatin1(rule), start, from, to, true, false);
    const auto full = RecurrenceExpansion::expand(QString::fromLatin1(rule), start, from, to, false, false);
    ASSERT_TRUE(fast && full) << rule;
    // Every rule here has occurrences in the window, including the UNTIL one, since 15 January
    // 2026 falls inside it. Without this check two empty lists would compare equal and the test
    // would prove nothing.
    EXPECT_FALSE(full->empty()) << rule;
    EXPECT_EQ(bookWallTexts(*fast), bookWallTexts(*full)) << rule;
  }
}

// A window never changes which occurrences a series has: windows that start inside hourly, minutely,
// secondly and daily series give the series' own occurrences, the same as a run from the series start.
TEST(EventsRecurrenceExpansion, AWindowInsideTheSeriesKeepsTheSeriesOwnOccurrences) {
  using List = std::vector<std::string>;
  // One row: the series start, the window and the starts expected in it. Both window ends are
  // inclusive, as the rows ending exactly on an occurrence (12:00, 10:00, 20:00) show.
  struct WindowCase {
    const char* rule;
    const char* seriesStart;
    const char* from;
    const char* to;
    List expected;
  };
  // Most rows start their series here, so that each window has to land on the series' own grid.
  // For example, 2027-01-10T09:00 is 130 days, or 3120 hours, after it, a multiple of 3, so the
  // every-3-hours series has 09:00 and 12:00 in that window. FREQ=SECONDLY;INTERVAL=5400 steps by
  // 90 minutes, and 5 September 00:00 is 63 hours, or 42 steps, on.
  const char* sep2 = "2026-09-02T09:00";  // a Wednesday
  // Further worked rows. The 45-minute series from 09:10 reaches 12:10 after 4 steps.
  // UNTIL=20260903T120000 without Z is wall-clock time, so the every-4-hours series stops at 09:00
  // because 13:00 is past it. The daily BYDAY=MO,WE,FR series from Wednesday 2 September gives
  // Friday 4, Monday 7 and Wednesday 9.
  const std::vector<WindowCase> cases = {
      {"FREQ=HOURLY;INTERVAL=3", sep2, "2026-09-03T08:00", "2026-09-03T16:00",
       List{"2026-09-03T09:00", "2026-09-03T12:00", "2026-09-03T15:00"}},
      {"FREQ=HOURLY;INTERVAL=3", sep2, "2026-09-03T09:00", "2026-09-03T12:00",
       List{"2026-09-03T09:00", "2026-09-03T12:00"}},
      {"FREQ=HOURLY;INTERVAL=3", sep2, "2027-01-10T07:30", "2027-01-10T13:00",
       List{"2027-01-10T09:00", "2027-01-10T12:00"}},
      // Every 20 minutes from 9:00 to 16:40, on a later day.
      {"FREQ=MINUTELY;INTERVAL=20;BYHOUR=9,10,11,12,13,14,15,16", sep2, "2026-09-03T08:00", "2026-09-03T10:00",
       List{"2026-09-03T09:00", "2026-09-03T09:20", "2026-09-03T09:40", "2026-09-03T10:00"}},
      {"FREQ=MINUTELY;INTERVAL=20;BYHOUR=9,10,11,12,13,14,15,16", sep2, "2026-09-04T16:30", "2026-09-05T09:30",
       List{"2026-09-04T16:40", "2026-09-05T09:00", "2026-09-05T09:20"}},
      {"FREQ=MINUTELY;INTERVAL=45", "2026-09-02T09:10", "2026-09-02T12:00", "2026-09-02T14:00",
       List{"2026-09-02T12:10", "2026-09-02T12:55", "2026-09-02T13:40"}},
      {"FREQ=SECONDLY;INTERVAL=5400", sep2, "2026-09-05T00:00", "2026-09-05T04:00",
       List{"2026-09-05T00:00", "2026-09-05T01:30", "2026-09-05T03:00"}},
      {"FREQ=HOURLY;INTERVAL=5;BYMINUTE=0,30", sep2, "2026-09-03T08:00", "2026-09-03T20:00",
       List{"2026-09-03T10:00", "2026-09-03T10:30", "2026-09-03T15:00", "2026-09-03T15:30", "2026-09-03T20:00"}},
      {"FREQ=HOURLY;INTERVAL=2;BYHOUR=9,11,13", sep2, "2026-09-03T08:00", "2026-09-03T23:00",
       List{"2026-09-03T09:00", "2026-09-03T11:00", "2026-09-03T13:00"}},
      {"FREQ=HOURLY;INTERVAL=4;UNTIL=20260903T120000", sep2, "2026-09-03T00:00", "2026-09-03T23:00",
       List{"2026-09-03T01:00", "2026-09-03T05:00", "2026-09-03T09:00"}},
      {"FREQ=DAILY;INTERVAL=3;BYHOUR=9,15", sep2, "2026-09-03T08:00", "2026-09-08T23:00",
       List{"2026-09-05T09:00", "2026-09-05T15:00", "2026-09-08T09:00", "2026-09-08T15:00"}},
      {"FREQ=DAILY;INTERVAL=2", "2026-09-02T18:45", "2026-09-03T19:00", "2026-09-08T23:00",
       List{"2026-09-04T18:45", "2026-09-06T18:45", "2026-09-08T18:45"}},
      {"FREQ=DAILY;BYDAY=MO,WE,FR", "2026-09-02T07:30", "2026-09-03T00:00", "2026-09-09T23:00",
       List{"2026-09-04T07:30", "2026-09-07T07:30", "2026-09-09T07:30"}},
  };
  // SCOPED_TRACE labels every failure in this row with the rule and the window start.
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " in " + c.from);
    const QString rule = QString::fromLatin1(c.rule);
    const int64_t start = bookWall(c.seriesStart);
    // Three ways of calling expand: the default arguments, the fifth argument set with the sixth
    // cleared, and both cleared. All three must match the same table row, so none of them may
    // shift the grid to the window's edge.
    const auto windowed = RecurrenceExpansion::expand(rule, start, bookWall(c.from), bookWall(c.to));
    const auto engineOnly = RecurrenceExpansion::expand(rule, start, bookWall(c.from), bookWall(c.to), true, false);
    const auto whole = RecurrenceExpansion::expand(rule, start, bookWall(c.from), bookWall(c.to), false, false);
    ASSERT_TRUE(windowed && engineOnly && whole);
    EXPECT_EQ(bookWallTexts(*windowed), c.expected);
    EXPECT_EQ(bookWallTexts(*engineOnly), c.expected);
    EXPECT_EQ(bookWallTexts(*whole), c.expected);
  }
}

// BYMINUTE=0,0 names minute 0 twice. Each hour must still appear once, and UNTIL 11:00 in
// wall-clock time is inclusive, giving four starts from 08:00 to 11:00.
TEST(EventsRecurrenceExpansion, AValueRepeatedInARulePartGivesEachOccurrenceOnce) {
  const int64_t start = bookWall("2025-03-14T08:00");
  const int64_t to = bookWall("2025-03-15T00:00");
  const QString rule = QStringLiteral("FREQ=HOURLY;BYMINUTE=0,0;UNTIL=20250314T110000");
  // Both settings of the fifth argument must remove the duplicate the same way.
  for (const bool skipAhead : {true, false}) {
    const auto got = RecurrenceExpansion::expand(rule, start, start, to, skipAhead, false);
    ASSERT_TRUE(got);
    const std::vector<std::string> expected{"2025-03-14T08:00", "2025-03-14T09:00", "2025-03-14T10:00",
                                            "2025-03-14T11:00"};
    EXPECT_EQ(bookWallTexts(*got), expected) << skipAhead;
  }
}

// Plain daily, weekly and monthly rules are expanded without the engine: the same occurrences, for
// starts on and off the rule's days, windows before, across and after the series' end.
TEST(EventsRecurrenceExpansion, PlainRulesExpandAsTheEngineDoes) {
  // Calls with both flags set are compared against calls with both cleared. The rows cover the
  // cases where a plain path could drift from the engine: COUNT and INTERVAL together, UNTIL as a
  // UTC instant, as a date alone and as a wall-clock time, BYDAY lists out of order, WKST=SU with
  // a two-week interval, and a positioned weekday inside a weekly rule.
  const char* rules[] = {"FREQ=DAILY",
                         "FREQ=DAILY;INTERVAL=3",
                         "FREQ=DAILY;COUNT=10",
                         "FREQ=DAILY;INTERVAL=2;COUNT=7",
                         "FREQ=DAILY;UNTIL=20250910T184500Z",
                         "FREQ=DAILY;UNTIL=20250910T184459Z",
                         "FREQ=DAILY;UNTIL=20250910",
                         "FREQ=DAILY;UNTIL=20250910T184500",
                         "FREQ=WEEKLY",
                         "FREQ=WEEKLY;INTERVAL=2",
                         "FREQ=WEEKLY;BYDAY=MO,WE,FR",
                         "FREQ=WEEKLY;BYDAY=SU,MO",
                         "FREQ=WEEKLY;BYDAY=TU,SA;INTERVAL=3",
                         "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR,SA,SU;COUNT=9",
                         "FREQ=WEEKLY;BYDAY=WE,MO;COUNT=5",
                         "FREQ=WEEKLY;BYDAY=FR,MO;UNTIL=20251003T184500Z",
                         "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU;COUNT=4",
                         "FREQ=WEEKLY;WKST=SU;INTERVAL=2;BYDAY=SU,MO",
                         "FREQ=WEEKLY;BYDAY=1MO",
                         "FREQ=MONTHLY",
                         "FREQ=MONTHLY;INTERVAL=2",
                         "FREQ=MONTHLY;COUNT=4",
                         "FREQ=MONTHLY;INTERVAL=5;UNTIL=20270101T000000Z",
                         "FREQ=MONTHLY;UNTIL=20251101"};
  // Starts on and off the rules' weekdays, just before midnight, at midnight and at the end of a
  // year, so the first period begins on a weekday that is not in the rule.
  const char* starts[] = {"2025-09-01T18:45", "2025-09-03T07:00", "2025-09-07T23:30", "2025-08-30T00:00",
                          "2024-12-31T10:00"};
  // The windows lie before, across and after the series' ends. The last one has no length and sits
  // on the first start, which checks that a window of zero length is inclusive at both ends.
  const std::pair<const char*, const char*> windows[] = {{"2025-08-01T00:00", "2025-09-30T00:00"},
                                                          {"2025-09-08T00:00", "2025-09-20T00:00"},
                                                          {"2025-11-01T00:00", "2026-01-31T23:59"},
                                                          {"2025-09-01T18:45", "2025-09-01T18:45"}};
  for (const char* rule : rules) {
    for (const char* start : starts) {
      for (const auto& [from, to] : windows) {
        const auto plain = RecurrenceExpansion::expand(QString::fromLatin1(rule), bookWall(start), bookWall(from),
                                                       bookWall(to), true, true);
        const auto engine = RecurrenceExpansion::expand(QString::fromLatin1(rule), bookWall(start), bookWall(from),
                                                        bookWall(to), false, false);
        ASSERT_TRUE(plain && engine) << rule;
        EXPECT_EQ(bookWallTexts(*plain), bookWallTexts(*engine)) << rule << " from " << start << " in " << from;
      }
    }
  }
}

// Series of a calendar share what their rule text reads as, each keeping its own start: the same
// text for starts on and off the rule's days, at other times of day and fractions of a second, one
// series after the other, gives each series what the engine gives it walked from its own start,
// over windows of a week and a month and across both changes of the clocks.
TEST(EventsRecurrenceExpansion, SeriesSharingARuleTextExpandEachFromTheirOwnStart) {
  // The same rule text is prepared once per start and each prepared rule is expanded on its own. A
  // result that depended on another series sharing the text, or on the order of preparation, would
  // differ from the engine run built from the text and that one start.
  const char* rules[] = {"FREQ=WEEKLY",
                         "FREQ=WEEKLY;BYDAY=MO,WE",
                         "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SU;COUNT=12",
                         "FREQ=WEEKLY;UNTIL=20261101T090000Z",
                         "FREQ=DAILY;INTERVAL=3;UNTIL=20261030",
                         "FREQ=DAILY;COUNT=40",
                         "FREQ=MONTHLY",
                         "FREQ=MONTHLY;INTERVAL=2;UNTIL=20270301T000000",
                         "FREQ=MONTHLY;BYDAY=-1SU",
                         "FREQ=MONTHLY;BYMONTHDAY=29,30,31"};
  // A quarter of a second in microseconds. It gives one start a part finer than a minute, which
  // the text helper would hide, so this test compares raw values.
  constexpr int64_t kQuarterSecond = 250'000;
  // 29 March 2026 is the spring-change Sunday, so the last start does not exist as a Zurich time.
  const std::vector<int64_t> starts = {bookWall("2026-01-05T09:00"),  // a Monday
                                       bookWall("2026-01-06T19:30"),  // a Tuesday
                                       bookWall("2026-01-31T02:30") + kQuarterSecond,
                                       bookWall("2025-12-28T00:00"),  // a Sunday
                                       bookWall("2026-03-29T02:30")};  // in the spring gap
  // Windows around the spring change, around the autumn change, and one spanning February's end
  // into April.
  const std::pair<const char*, const char*> windows[] = {{"2026-03-23T00:00", "2026-03-30T00:00"},
                                                          {"2026-03-30T00:00", "2026-05-11T00:00"},
                                                          {"2026-10-19T00:00", "2026-11-30T00:00"},
                                                          {"2026-02-23T00:00", "2026-04-06T00:00"}};
  for (const char* rule : rules) {
    const QString text = QString::fromLatin1(rule);
    // All the prepared rules are built before any window is expanded, so expanding one series
    // comes after the others have been prepared.
    std::vector<std::shared_ptr<const RecurrenceExpansion::PreparedRule>> series;
    for (const int64_t start : starts) series.push_back(RecurrenceExpansion::prepare(text, start));
    for (const auto& [from, to] : windows) {
      for (size_t i = 0; i < starts.size(); ++i) {
        const auto shared = RecurrenceExpansion::expand(*series[i], bookWall(from), bookWall(to));
        const auto engine =
            RecurrenceExpansion::expand(text, starts[i], bookWall(from), bookWall(to), false, false);
        ASSERT_TRUE(shared && engine) << rule;
        // Raw microsecond values are compared, so the quarter second must come through unchanged.
        EXPECT_EQ(*shared, *engine) << rule << ", series " << i << " in " << from;
      }
    }
  }
}

// Expansion yields wall-clock starts, and here occurrences are read back as Zurich times, which is
// where the gap and the doubled hour are settled.
TEST(EventsRecurrenceExpansion, OccurrencesReadBackInZurichAcrossBothChanges) {
  AppointmentModel sundays;
  sundays.start = bookZ("2025-03-23T02:30");
  sundays.end = bookZ("2025-03-23T04:00");
  sundays.recurrencePattern = QStringLiteral("FREQ=WEEKLY");
  const auto spring = RecurrenceExpansion::occurrences(sundays, bookWall("2025-03-24T00:00"), bookWall("2025-04-07T00:00"));
  // The window from 24 March to 7 April holds the Sundays of 30 March and 6 April.
  ASSERT_EQ(spring.size(), 2u);
  // 02:30 does not exist on 30 March: read as 03:30 summer time; the end keeps 04:00.
  EXPECT_EQ(spring[0].start.toIso8601().left(16) + spring[0].start.toIso8601().right(6),
            QStringLiteral("2025-03-30T03:30+02:00"));
  // Only the start moves out of the gap: the end stays 04:00, so this occurrence lasts 30 minutes
  // instead of 90.
  EXPECT_EQ(spring[0].end.toIso8601().left(16), QStringLiteral("2025-03-30T04:00"));
  EXPECT_EQ(spring[1].start.toIso8601().left(16) + spring[1].start.toIso8601().right(6),
            QStringLiteral("2025-04-06T02:30+02:00"));

  sundays.start = bookZ("2025-10-19T02:30");
  sundays.end = bookZ("2025-10-19T03:30");
  sundays.exception = QStringLiteral("2025-11-02T08:00");  // the day counts, not the time
  // Sundays 26 October, 2 November and 9 November fall in the window; 2 November is removed by the
  // exception day, which leaves two.
  const auto autumn = RecurrenceExpansion::occurrences(sundays, bookWall("2025-10-20T00:00"), bookWall("2025-11-10T00:00"));
  ASSERT_EQ(autumn.size(), 2u);
  // 02:30 happens twice on 26 October: the first (summer time) is taken; the hour lasts two.
  EXPECT_EQ(autumn[0].start.toIso8601().left(16) + autumn[0].start.toIso8601().right(6),
            QStringLiteral("2025-10-26T02:30+02:00"));
  // From 02:30 summer time to 03:30 winter time two hours pass, because 02:00 to 03:00 is lived
  // twice that night.
  EXPECT_EQ(autumn[0].end - autumn[0].start, std::chrono::hours(2));
  EXPECT_EQ(autumn[1].start.toIso8601().left(10), QStringLiteral("2025-11-09"));

  // A rule the engine refuses leaves the base appointment.
  sundays.recurrencePattern = QStringLiteral("BOGUS");
  // The window contains the base start of 19 October, and that single base appointment is returned
  // unchanged.
  const auto base = RecurrenceExpansion::occurrences(sundays, bookWall("2025-10-01T00:00"), bookWall("2025-11-10T00:00"));
  ASSERT_EQ(base.size(), 1u);
  EXPECT_EQ(base[0].start, sundays.start);
}

// The instants of a page's occurrences, read with one offset where the clocks keep it, against
// each occurrence read back on its own: the same over the changes of the clocks, the gap and the
// doubled hour, series that end, exception days, month ends, yearly rules, and years the zone table
// does not list. Each series is looked at through windows that slide a day at a time across the change.
TEST(EventsRecurrenceExpansion, PageInstantsAreEachOccurrenceReadOnItsOwn) {
  // Each case is a series with an optional exception list. The windows slide around the `around`
  // day to compare occurrenceInstants with an instant-by-instant reading of every expanded start.
  struct Case {
    const char* name;
    const char* rule;
    const char* start;
    const char* end;
    const char* exception;  // "" for none
    const char* around;     // the windows slide across this day
  };
  // The "end before its start" row gives a negative length, and the 1899 and 2040 rows lie outside
  // the years the zone table lists, so both paths must agree there too.
  const std::vector<Case> cases = {
      {"weekly in the spring gap", "FREQ=WEEKLY", "2025-03-02T02:30", "2025-03-02T03:15", "", "2025-03-30T00:00"},
      {"weekly in the doubled hour", "FREQ=WEEKLY", "2025-10-05T02:30", "2025-10-05T03:30", "", "2025-10-26T00:00"},
      {"daily over the autumn night", "FREQ=DAILY", "2025-10-01T23:30", "2025-10-02T04:00", "", "2025-10-26T00:00"},
      {"daily ending the day before the change", "FREQ=DAILY;COUNT=25", "2025-03-05T09:00", "2025-03-05T10:00", "",
       "2025-03-30T00:00"},
      {"until an instant in the doubled hour", "FREQ=HOURLY;UNTIL=20251026T004500Z", "2025-10-25T20:00",
       "2025-10-25T20:30", "", "2025-10-26T00:00"},
      {"exception on the day of the change", "FREQ=DAILY", "2025-03-20T08:00", "2025-03-20T09:00",
       "2025-03-30T08:00;2025-03-31T12:00", "2025-03-30T00:00"},
      {"monthly on the 31st", "FREQ=MONTHLY", "2025-01-31T02:30", "2025-01-31T03:30", "", "2025-03-31T00:00"},
      {"monthly on the last Sunday", "FREQ=MONTHLY;BYDAY=-1SU", "2025-01-26T02:15", "2025-01-26T02:45", "",
       "2025-10-26T00:00"},
      {"yearly on the night of the spring change", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "2020-03-29T02:30",
       "2020-03-29T04:00", "", "2027-03-28T00:00"},
      {"whole days over the change", "FREQ=WEEKLY;BYDAY=SA,SU", "2025-03-01T00:00", "2025-03-02T00:00", "",
       "2025-03-30T00:00"},
      {"an end before its start", "FREQ=DAILY", "2025-03-20T03:00", "2025-03-20T01:30", "", "2025-03-30T00:00"},
      {"no change near", "FREQ=WEEKLY;BYDAY=MO,WE,FR", "2025-06-02T10:00", "2025-06-02T11:30", "",
       "2025-07-15T00:00"},
      {"beyond the listed years", "FREQ=DAILY", "2040-03-01T02:30", "2040-03-01T03:30", "", "2040-03-25T00:00"},
      {"before the listed years", "FREQ=DAILY", "1899-12-01T12:00", "1899-12-01T13:00", "", "1900-01-01T00:00"},
  };
  for (const Case& c : cases) {
    AppointmentModel series;
    series.id = 7;
    series.start = bookZ(c.start);
    series.end = bookZ(c.end);
    series.recurrencePattern = QString::fromLatin1(c.rule);
    if (c.exception[0] != 0) series.exception = QString::fromLatin1(c.exception);
    // Prepared once and reused for every window, as a calendar page would.
    const RecurrenceExpansion::PreparedSeries prepared = RecurrenceExpansion::prepareSeries(series);
    // The length is measured in wall-clock microseconds, so each expected end is the start's
    // wall-clock time plus this length read into the zone. An occurrence across a change keeps its
    // wall-clock end rather than its elapsed duration.
    const int64_t length = WallClock::of(series.end) - WallClock::of(series.start);
    std::vector<int64_t> exceptionDays;
    // Exception dates become wall-clock midnights so they can be compared with the day of each
    // start found below.
    for (const ZoneTime& date : series.exceptionDates())
      exceptionDays.push_back(WallClock::of(AppTime::fromWallClock(date.date())));
    size_t seen = 0;
    // 13 shifts from nine days before to three after, each with windows of 1, 7 and 42 days: 39
    // windows per case.
    for (int shift = -9; shift <= 3; ++shift) {
      for (const int days : {1, 7, 42}) {
        // 86,400,000,000 microseconds make one day.
        const int64_t from = bookWall(c.around) + int64_t{shift} * 86'400'000'000LL;
        const int64_t to = from + int64_t{days} * 86'400'000'000LL;
        std::vector<RecurrenceExpansion::OccurrenceInstants> expected;
        const std::optional<std::vector<int64_t>> starts = RecurrenceExpansion::expand(*prepared.rule, from, to);
        ASSERT_TRUE(starts) << c.name;
        for (const int64_t wall : *starts) {
          // Rounds down to the wall-clock midnight of the start. The added day keeps the remainder
          // non-negative for values before the epoch: wall = -1 gives ((-1 % D) + D) % D = D - 1,
          // so day = -D, the previous midnight, where plain truncation would give 0.
          const int64_t day = wall - (wall % 86'400'000'000LL + 86'400'000'000LL) % 86'400'000'000LL;
          if (std::find(exceptionDays.begin(), exceptionDays.end(), day) != exceptionDays.end()) continue;
          // Each start and end is read into the zone on its own, which is the reference the page
          // reading is compared against.
          expected.push_back({WallClock::toZone(wall).microsecondsSinceEpoch(),
                              WallClock::toZone(wall + length).microsecondsSinceEpoch()});
        }
        seen += expected.size();
        EXPECT_EQ(RecurrenceExpansion::occurrenceInstants(series, prepared, from, to), expected)
            << c.name << ", from " << shift << " days for " << days;
      }
    }
    // Guards against a case whose windows all come back empty, which would pass without checking
    // anything.
    EXPECT_GT(seen, 0u) << c.name << ": the windows hold occurrences";
  }
}

// One row of the conflict table: a requested period, the appointments already stored, and whether
// they clash.
struct ConflictCase {
  const char* name;
  BookingRequest request;
  std::vector<AppointmentModel> appointments;
  bool conflict;
};

// A stored appointment in room 11 for tenant 101 unless stated; a rule and an exception are set
// only when given.
AppointmentModel booked(const char* start, const char* end, bool fullDay = false, int64_t room = 11,
                        std::optional<const char*> rule = std::nullopt,
                        std::optional<const char*> exception = std::nullopt, int64_t tenant = 101) {
  AppointmentModel a;
  a.id = 7;
  a.tenantId = tenant;
  a.roomId = room;
  a.start = bookZ(start);
  a.end = bookZ(end);
  a.fullDay = fullDay;
  if (rule) a.recurrencePattern = QString::fromLatin1(*rule);
  if (exception) a.exception = QString::fromLatin1(*exception);
  return a;
}

// The brace order follows BookingRequest's fields: start, end, whole-day flag, room, tenant.
BookingRequest wanted(const char* start, const char* end, bool fullDay = false, int64_t room = 11,
                      int64_t tenant = 101) {
  return BookingRequest{bookZ(start), bookZ(end), fullDay, room, tenant};
}

TEST(EventsRoomBookingConflict, GoldenTable) {
  const auto tenTo11 = booked("2025-09-10T10:00", "2025-09-10T11:00");
  // Periods are half-open: touching ends do not clash, but one shared minute does. A zero-length
  // request clashes from a booking's start up to just before its end, and two zero-length periods
  // clash only at the same instant. A whole-day period covers its Zurich date from midnight to the
  // next midnight whatever its times, so the 23-hour and 25-hour days count in full. A whole-day
  // booking from 11 to 12 September covers up to the end of the 12th.
  const std::vector<ConflictCase> cases = {
      {"touching at the end", wanted("2025-09-10T11:00", "2025-09-10T12:00"), {tenTo11}, false},
      {"touching at the start", wanted("2025-09-10T09:00", "2025-09-10T10:00"), {tenTo11}, false},
      {"one minute of overlap", wanted("2025-09-10T10:59", "2025-09-10T12:00"), {tenTo11}, true},
      {"inside", wanted("2025-09-10T10:15", "2025-09-10T10:45"), {tenTo11}, true},
      {"another room", wanted("2025-09-10T10:00", "2025-09-10T11:00", false, 12), {tenTo11}, false},
      {"another tenant", wanted("2025-09-10T10:00", "2025-09-10T11:00", false, 11, 102), {tenTo11}, false},
      {"zero-length request inside", wanted("2025-09-10T10:00", "2025-09-10T10:00"), {tenTo11}, true},
      {"zero-length request at the end", wanted("2025-09-10T11:00", "2025-09-10T11:00"), {tenTo11}, false},
      {"zero-length booking inside the request", wanted("2025-09-10T10:00", "2025-09-10T11:00"),
       {booked("2025-09-10T10:30", "2025-09-10T10:30")}, true},
      {"zero-length booking at the request's end", wanted("2025-09-10T10:00", "2025-09-10T11:00"),
       {booked("2025-09-10T11:00", "2025-09-10T11:00")}, false},
      {"two zero-length at the same instant", wanted("2025-09-10T10:30", "2025-09-10T10:30"),
       {booked("2025-09-10T10:30", "2025-09-10T10:30")}, true},
      {"two zero-length a minute apart", wanted("2025-09-10T10:30", "2025-09-10T10:30"),
       {booked("2025-09-10T10:31", "2025-09-10T10:31")}, false},
      {"all-day request and a booking that day", wanted("2025-09-10T00:00", "2025-09-10T00:00", true),
       {booked("2025-09-10T22:00", "2025-09-10T23:30")}, true},
      {"all-day request and a booking ending at its midnight", wanted("2025-09-10T12:00", "2025-09-10T12:00", true),
       {booked("2025-09-09T22:00", "2025-09-10T00:00")}, false},
      {"all-day request and a booking from the next midnight", wanted("2025-09-10T12:00", "2025-09-10T12:00", true),
       {booked("2025-09-11T00:00", "2025-09-11T01:00")}, false},
      {"all-day booking and a timed request that day", wanted("2025-09-12T23:00", "2025-09-12T23:30"),
       {booked("2025-09-11T08:00", "2025-09-12T09:00", true)}, true},
      {"all-day on the 23-hour spring day", wanted("2025-03-30T00:00", "2025-03-30T00:00", true),
       {booked("2025-03-30T23:30", "2025-03-30T23:45")}, true},
      {"all-day on the spring day does not reach the next", wanted("2025-03-30T00:00", "2025-03-30T00:00", true),
       {booked("2025-03-31T00:00", "2025-03-31T00:30")}, false},
      {"all-day on the 25-hour autumn day", wanted("2025-10-26T00:00", "2025-10-26T00:00", true),
       {booked("2025-10-26T23:15", "2025-10-26T23:59")}, true},
      {"weekly series on the requested day", wanted("2025-09-16T19:30", "2025-09-16T20:00"),
       {booked("2025-01-07T19:00", "2025-01-07T21:00", false, 11, "FREQ=WEEKLY;BYDAY=TU")}, true},
      {"weekly series on another day", wanted("2025-09-17T19:30", "2025-09-17T20:00"),
       {booked("2025-01-07T19:00", "2025-01-07T21:00", false, 11, "FREQ=WEEKLY;BYDAY=TU")}, false},
      {"weekly series excepted that day", wanted("2025-09-16T19:30", "2025-09-16T20:00"),
       {booked("2025-01-07T19:00", "2025-01-07T21:00", false, 11, "FREQ=WEEKLY;BYDAY=TU", "2025-09-16T00:00")},
       false},
      {"an occurrence that began the day before and runs into the request", wanted("2025-09-17T01:00", "2025-09-17T02:00"),
       {booked("2025-09-02T22:00", "2025-09-03T03:00", false, 11, "FREQ=WEEKLY")}, true},
      {"all-day series on the requested day", wanted("2025-09-13T00:00", "2025-09-13T00:00", true),
       {booked("2025-09-06T00:00", "2025-09-06T00:00", true, 11, "FREQ=WEEKLY;BYDAY=SA")}, true},
      {"all-day series excepted on the requested day", wanted("2025-09-13T00:00", "2025-09-13T00:00", true),
       {booked("2025-09-06T00:00", "2025-09-06T00:00", true, 11, "FREQ=WEEKLY;BYDAY=SA", "2025-09-13")}, false},
      {"series ended by COUNT", wanted("2025-09-16T19:30", "2025-09-16T20:00"),
       {booked("2025-09-02T19:00", "2025-09-02T21:00", false, 11, "FREQ=WEEKLY;COUNT=2")}, false},
      {"a messy rule is cleaned first", wanted("2025-09-16T19:30", "2025-09-16T20:00"),
       {booked("2025-09-02T19:00", "2025-09-02T21:00", false, 11, " RRULE:FREQ=WEEKLY; INTERVAL=0;COUNT=zwei ")}, true},
      {"a refused rule checks the base period: overlap", wanted("2025-09-02T20:00", "2025-09-02T22:00"),
       {booked("2025-09-02T19:00", "2025-09-02T21:00", false, 11, "FREQ=FORTNIGHTLY")}, true},
      {"a refused rule checks the base period: a week later", wanted("2025-09-09T20:00", "2025-09-09T22:00"),
       {booked("2025-09-02T19:00", "2025-09-02T21:00", false, 11, "FREQ=FORTNIGHTLY")}, false},
      {"series on the Sunday of the spring change", wanted("2025-03-30T10:30", "2025-03-30T11:00"),
       {booked("2025-03-02T10:00", "2025-03-02T11:15", false, 11, "FREQ=WEEKLY;BYDAY=SU")}, true},
      {"series on the Sunday of the spring change, after it ends", wanted("2025-03-30T11:15", "2025-03-30T12:00"),
       {booked("2025-03-02T10:00", "2025-03-02T11:15", false, 11, "FREQ=WEEKLY;BYDAY=SU")}, false},
      {"series on the Sunday of the autumn change", wanted("2025-10-26T11:00", "2025-10-26T11:30"),
       {booked("2025-10-05T10:00", "2025-10-05T11:15", false, 11, "FREQ=WEEKLY;BYDAY=SU")}, true},
      {"series in the other room is ignored", wanted("2025-09-16T19:30", "2025-09-16T20:00"),
       {booked("2025-01-07T19:00", "2025-01-07T21:00", false, 12, "FREQ=WEEKLY;BYDAY=TU")}, false},
      {"the first conflict among many decides", wanted("2025-09-10T10:30", "2025-09-10T10:45"),
       {booked("2025-09-10T08:00", "2025-09-10T09:00", false, 12), tenTo11, booked("2025-09-10T12:00", "2025-09-10T13:00")},
       true},
      {"an hourly series on the requested hour of a later day", wanted("2026-09-04T09:00", "2026-09-04T10:00"),
       {booked("2026-09-02T09:00", "2026-09-02T10:00", false, 11, "FREQ=HOURLY;INTERVAL=3")}, true},
      {"an hourly series between two of its occurrences", wanted("2026-09-04T10:00", "2026-09-04T11:00"),
       {booked("2026-09-02T09:00", "2026-09-02T10:00", false, 11, "FREQ=HOURLY;INTERVAL=3")}, false},
      {"an empty list", wanted("2025-09-10T10:30", "2025-09-10T10:45"), {}, false},
  };
  // The case name is streamed with each failure so that the row can be found.
  for (const ConflictCase& c : cases) EXPECT_EQ(hasRoomBookingConflict(c.request, c.appointments), c.conflict) << c.name;
}

// The room check sees every occurrence the dashboard lists, up to and including the last one an
// UNTIL allows: in UTC it is an instant, a date alone includes that whole day in Zurich, without a
// zone it is Zurich wall-clock time. Rules with positioned weekdays or RSCALE go through the engine
// (the dashboard's list does not read positioned weekdays: there the table gives the occurrences).
TEST(EventsRoomBookingConflict, SeesEveryOccurrenceTheDashboardListsUpToUntil) {
  // One UNTIL form, the starts it must allow, and the first start it must cut off.
  struct UntilCase {
    const char* rule;
    const char* start;               // of the series, one hour long
    std::vector<std::string> shown;  // the occurrence starts ("yyyy-MM-ddTHH:mm", Zurich)
    const char* after;               // where the next occurrence would be without UNTIL
    bool listed = true;              // the dashboard's list reads the rule
  };
  // All rows but the last start here, at 18:00 Zurich summer time, UTC+2.
  const char* s = "2025-09-01T18:00";  // a Monday
  // 20250903T155959Z is 17:59:59 in Zurich, a second before the 3 September start, so that start
  // is cut off; 170000Z is 19:00 and keeps it. For the first-Monday rows, 6 October is still
  // summer time, so 160000Z is exactly the 18:00 start.
  const std::vector<UntilCase> cases = {
      {"FREQ=DAILY;UNTIL=20250903T170000Z", s, {s, "2025-09-02T18:00", "2025-09-03T18:00"}, "2025-09-04T18:00"},
      {"FREQ=DAILY;UNTIL=20250903", s, {s, "2025-09-02T18:00", "2025-09-03T18:00"}, "2025-09-04T18:00"},
      {"FREQ=DAILY;UNTIL=20250903T180000", s, {s, "2025-09-02T18:00", "2025-09-03T18:00"}, "2025-09-04T18:00"},
      {"FREQ=DAILY;UNTIL=20250903T155959Z", s, {s, "2025-09-02T18:00"}, "2025-09-03T18:00"},
      {"FREQ=WEEKLY;UNTIL=20250915T170000Z", s, {s, "2025-09-08T18:00", "2025-09-15T18:00"}, "2025-09-22T18:00"},
      {"FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20250910", s,
       {s, "2025-09-03T18:00", "2025-09-08T18:00", "2025-09-10T18:00"}, "2025-09-15T18:00"},
      {"FREQ=WEEKLY;UNTIL=20250915T180000", s, {s, "2025-09-08T18:00", "2025-09-15T18:00"}, "2025-09-22T18:00"},
      // In winter 17:00 UTC is 18:00 in Zurich: the last start is the UNTIL itself.
      {"FREQ=MONTHLY;UNTIL=20251101T170000Z", s, {s, "2025-10-01T18:00", "2025-11-01T18:00"}, "2025-12-01T18:00"},
      {"FREQ=MONTHLY;UNTIL=20251101", s, {s, "2025-10-01T18:00", "2025-11-01T18:00"}, "2025-12-01T18:00"},
      {"FREQ=MONTHLY;UNTIL=20251101T180000", s, {s, "2025-10-01T18:00", "2025-11-01T18:00"}, "2025-12-01T18:00"},
      {"FREQ=MONTHLY;BYDAY=1MO;UNTIL=20251006T160000Z", s, {s, "2025-10-06T18:00"}, "2025-11-03T18:00", false},
      {"FREQ=MONTHLY;BYDAY=1MO;UNTIL=20251006", s, {s, "2025-10-06T18:00"}, "2025-11-03T18:00", false},
      {"RSCALE=GREGORIAN;FREQ=DAILY;UNTIL=20250902T170000Z", s, {s, "2025-09-02T18:00"}, "2025-09-03T18:00"},
      // 01:15 UTC on the autumn-change day is the second 02:15; the first 02:30 came before it.
      {"FREQ=DAILY;UNTIL=20251026T011500Z", "2025-10-25T02:30", {"2025-10-25T02:30", "2025-10-26T02:30"},
       "2025-10-27T02:30"},
  };
  for (const UntilCase& c : cases) {
    SCOPED_TRACE(c.rule);
    // Built with an empty period, then given one hour so that every occurrence lasts an hour.
    AppointmentModel series = booked(c.start, c.start, false, 11, c.rule);
    series.end = series.start + std::chrono::hours(1);
    if (c.listed) {
      std::vector<std::string> listed;
      for (const ZoneTime& t : generateOccurrences(series, bookZ("2025-08-01T00:00"), bookZ("2026-01-31T00:00"), 100))
        listed.push_back(t.toIso8601().left(16).toStdString());
      // The dashboard's list must show exactly the table's starts, so the room check and the
      // dashboard agree on the last one.
      EXPECT_EQ(listed, c.shown);
    }
    for (const std::string& start : c.shown) {
      const ZoneTime at = bookZ(start.c_str());
      // A zero-length request at each start, and a quarter hour inside each occurrence, must both
      // clash, so every listed occurrence blocks the room.
      EXPECT_TRUE(hasRoomBookingConflict(wanted(start.c_str(), start.c_str()), {series})) << start;
      EXPECT_TRUE(hasRoomBookingConflict({at + std::chrono::minutes(15), at + std::chrono::minutes(30), false, 11, 101},
                                         {series}))
          << start;
    }
    // The instant where the next occurrence would fall must be free, which shows that the UNTIL
    // really ended the series before it.
    EXPECT_FALSE(hasRoomBookingConflict(wanted(c.after, c.after), {series})) << c.after;
  }
}

// A period may be empty but may not run backwards: equal times are accepted, and an end one minute
// before the start is not.
TEST(EventsRoomBookingConflict, PeriodValidity) {
  EXPECT_TRUE(isValidAppointmentPeriod(bookZ("2025-09-10T10:00"), bookZ("2025-09-10T10:00")));
  EXPECT_TRUE(isValidAppointmentPeriod(bookZ("2025-09-10T10:00"), bookZ("2025-09-10T10:01")));
  EXPECT_FALSE(isValidAppointmentPeriod(bookZ("2025-09-10T10:00"), bookZ("2025-09-10T09:59")));
}

}  // namespace
}  // namespace velmora
