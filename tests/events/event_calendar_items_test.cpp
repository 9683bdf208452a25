// What the calendar views draw from the appointments: series occurrences in the shown range,
// overlapping appointments side by side, and the week rail's dates in the four languages.
#include <gtest/gtest.h>

#include "core/utils/app_time.h"
#include "modules/events/domain/event_calendar_items.h"

namespace velmora::test {
namespace {

// Builds a test appointment named Probe whose start and end are parsed by AppTime::parse from the
// given text; with a null rule recurrencePattern is left untouched, so the appointment stays
// single, and any rule text becomes its series pattern.
AppointmentModel itemAt(int64_t id, const char* start, const char* end, const char* rule = nullptr) {
  AppointmentModel a;
  a.id = id;
  a.name = QStringLiteral("Probe");
  a.start = AppTime::parse(QString::fromLatin1(start));
  a.end = AppTime::parse(QString::fromLatin1(end));
  if (rule) a.recurrencePattern = QString::fromLatin1(rule);
  return a;
}

// Scales minute offsets by 60,000,000, the number of microseconds in a minute, so minutes(600,
// 660) is the hour from 10:00 to 11:00 counted from zero; the pairs are fed to placeSideBySide as
// start and end.
std::pair<int64_t, int64_t> minutes(int from, int to) {
  return {from * 60'000'000LL, to * 60'000'000LL};
}

// Each case lists intervals in input order and expects one placement per interval in that same
// order: the column it is drawn in and the width, in columns, of the overlapping group it belongs
// to.
TEST(EventCalendarItemsTest, OverlappingAppointmentsStandSideBySide) {
  // what names the case in failure messages; expected holds column and columns per interval.
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> intervals;
    std::vector<std::pair<int, int>> expected;  // column, columns
  };
  // In the last case, 0–100, 0–50 and 0–30 take columns 0, 1 and 2. At 40 only column 2 is free
  // again because it ended at 30, so 40–60 takes it. At 65 columns 1 and 2 are both free and the
  // leftmost, 1, is taken. Since 0–100 covers all five intervals they form one group of width 3.
  // Touching ends, such as 660 in the back-to-back case, are not an overlap.
  const std::vector<Case> cases = {
      {"alone", {minutes(600, 660)}, {{0, 1}}},
      {"back to back share a column", {minutes(600, 660), minutes(660, 720)}, {{0, 1}, {0, 1}}},
      {"two at once", {minutes(600, 660), minutes(630, 690)}, {{0, 2}, {1, 2}}},
      {"a chain keeps the group's width and reuses a freed column",
       {minutes(600, 660), minutes(630, 690), minutes(660, 720)},
       {{0, 2}, {1, 2}, {0, 2}}},
      {"a later group starts afresh",
       {minutes(600, 660), minutes(630, 690), minutes(800, 860)},
       {{0, 2}, {1, 2}, {0, 1}}},
      {"the longer of two equal starts goes first", {minutes(600, 630), minutes(600, 720)}, {{1, 2}, {0, 2}}},
      {"without length still takes a place", {minutes(600, 600), minutes(600, 600)}, {{0, 2}, {1, 2}}},
      {"the leftmost of the freed columns is taken",
       {minutes(0, 100), minutes(0, 50), minutes(0, 30), minutes(40, 60), minutes(65, 70)},
       {{0, 3}, {1, 3}, {2, 3}, {2, 3}, {1, 3}}},
  };
  for (const Case& c : cases) {
    const std::vector<ColumnPlacement> placed = placeSideBySide(c.intervals);
    // ASSERT_EQ ends this test on a size mismatch, so the loop below never indexes past placed or
    // expected.
    ASSERT_EQ(placed.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i].column, c.expected[i].first) << c.what << " #" << i;
      EXPECT_EQ(placed[i].columns, c.expected[i].second) << c.what << " #" << i;
    }
  }
}

// The shown range is Monday to Sunday inclusive. Each expected start is one occurrence, and every
// item must keep the appointment's id and its length.
TEST(EventCalendarItemsTest, SeriesShowTheirOccurrencesInTheShownRange) {
  const QDate monday(2027, 2, 1);
  const QDate sunday(2027, 2, 7);
  struct Case {
    const char* what;
    AppointmentModel appointment;
    std::vector<const char*> starts;
  };
  // An appointment ending exactly at Monday 00:00 is left out, while one overlapping Monday by two
  // hours appears with its Sunday start. Daily COUNT=5 from Jan 30 gives Jan 30 to Feb 3, of which
  // Feb 1, 2 and 3 fall in the week. Weekly from Sunday Jan 24 at 23:00 gives Jan 31 23:00, which
  // reaches Monday 01:00, and Feb 7 23:00.
  const std::vector<Case> cases = {
      {"a single appointment inside",
       itemAt(1, "2027-02-03T10:00", "2027-02-03T11:00"),
       {"2027-02-03T10:00"}},
      {"a single appointment outside", itemAt(2, "2027-02-08T10:00", "2027-02-08T11:00"), {}},
      {"one ending at the first midnight is not shown",
       itemAt(3, "2027-01-31T22:00", "2027-02-01T00:00"),
       {}},
      {"one reaching in from the week before",
       itemAt(4, "2027-01-31T22:00", "2027-02-01T02:00"),
       {"2027-01-31T22:00"}},
      {"a weekly series begun months ago",
       itemAt(5, "2026-10-06T19:00", "2026-10-06T21:00", "FREQ=WEEKLY;BYDAY=TU"),
       {"2027-02-02T19:00"}},
      {"a daily series ending mid-week",
       itemAt(6, "2027-01-30T08:00", "2027-01-30T09:00", "FREQ=DAILY;COUNT=5"),
       {"2027-02-01T08:00", "2027-02-02T08:00", "2027-02-03T08:00"}},
      {"an overnight occurrence of the Sunday before reaches Monday",
       itemAt(7, "2027-01-24T23:00", "2027-01-25T01:00", "FREQ=WEEKLY"),
       {"2027-01-31T23:00", "2027-02-07T23:00"}},
  };
  for (const Case& c : cases) {
    // A single appointment is wrapped in a list; both range dates are passed as the first and last
    // day shown.
    const std::vector<CalendarItem> items = calendarItemsBetween({c.appointment}, monday, sunday);
    ASSERT_EQ(items.size(), c.starts.size()) << c.what;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].appointment.start, AppTime::parse(QString::fromLatin1(c.starts[i]))) << c.what;
      // Occurrences are moved copies, so their length must equal the original's end minus start.
      EXPECT_EQ(items[i].appointment.end - items[i].appointment.start,
                c.appointment.end - c.appointment.start)
          << c.what;
      // Occurrences of a series keep the series' id rather than getting their own.
      EXPECT_EQ(items[i].appointment.id, c.appointment.id) << c.what;
    }
  }
}

// The order a calendar keeps of its appointments serves every page it is asked for: each page gets
// what reaches into it, also an appointment begun weeks before, and in the calendar's order.
TEST(EventCalendarItemsTest, EveryPageOfTheSharedOrderGetsWhatReachesIntoIt) {
  // Lasts from Jan 18 to Feb 9, so it reaches into every page except Feb 20–21 while starting
  // before all of them.
  AppointmentModel conference = itemAt(1, "2027-01-18T09:00", "2027-02-09T17:00");
  AppointmentModel backwards = itemAt(2, "2027-02-10T12:00", "2027-02-02T12:00");  // ends before it starts
  // One shared list serves all pages below. Ids 3 and 4 sit exactly at Feb 1 midnight, 6 is weekly
  // on Feb 3 and 10, and 7 is daily from Feb 20 without end.
  const CalendarAppointments shared = {
      conference,
      backwards,
      itemAt(3, "2027-02-01T00:00", "2027-02-01T00:00"),
      itemAt(4, "2027-01-31T23:00", "2027-02-01T00:00"),
      itemAt(5, "2027-02-07T23:30", "2027-02-08T00:30"),
      itemAt(6, "2027-02-03T10:00", "2027-02-03T11:00", "FREQ=WEEKLY;COUNT=2"),
      itemAt(7, "2027-02-20T10:00", "2027-02-20T11:00", "FREQ=DAILY"),
      itemAt(8, "2027-02-14T08:00", "2027-02-14T09:00"),
      itemAt(9, "2027-02-03T10:00", "2027-02-03T12:00"),
  };
  struct Page {
    QDate first;
    QDate last;
    std::vector<std::pair<int64_t, const char*>> items;  // id, start
    std::vector<int64_t> touching;                        // in the order given
    // For Jan 31–Feb 1, Jan 31 has 1 and 4, while Feb 1 has 1 and 3 because 4 ends at its
    // midnight, so the most on a day is 2. For Feb 1–7, Feb 3 has 1, 9 and 6, giving 3.
    int mostOnADay;  // of those touching (an end at midnight leaves the next day free)
  };
  // Items come sorted by start; 9 precedes 6 at the same start although it follows 6 in the shared
  // list, and 9 lasts two hours against 6's one. Touching lists appointments by their own stored
  // times, so for Feb 8–14 it leaves out 6 even though 6's second occurrence is shown. 2, which
  // ends before it starts, appears on no page.
  const std::vector<Page> pages = {
      {QDate(2027, 1, 25), QDate(2027, 1, 31), {{1, "2027-01-18T09:00"}, {4, "2027-01-31T23:00"}}, {1, 4}, 2},
      {QDate(2027, 1, 31),
       QDate(2027, 2, 1),
       {{1, "2027-01-18T09:00"}, {4, "2027-01-31T23:00"}, {3, "2027-02-01T00:00"}},
       {1, 3, 4},
       2},
      {QDate(2027, 2, 1),
       QDate(2027, 2, 7),
       {{1, "2027-01-18T09:00"},
        {3, "2027-02-01T00:00"},
        {9, "2027-02-03T10:00"},
        {6, "2027-02-03T10:00"},
        {5, "2027-02-07T23:30"}},
       {1, 3, 5, 6, 9},
       3},
      {QDate(2027, 2, 8),
       QDate(2027, 2, 14),
       {{1, "2027-01-18T09:00"}, {5, "2027-02-07T23:30"}, {6, "2027-02-10T10:00"}, {8, "2027-02-14T08:00"}},
       {1, 5, 8},
       2},
      {QDate(2027, 2, 20), QDate(2027, 2, 21), {{7, "2027-02-20T10:00"}, {7, "2027-02-21T10:00"}}, {7}, 1},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.first.toString(Qt::ISODate).toStdString());
    std::vector<std::pair<int64_t, QString>> got;
    // Starts are compared as the first 16 characters of their ISO text, i.e. date and time to the
    // minute, matching the form of the expected strings.
    for (const CalendarItem& item : shared.itemsBetween(page.first, page.last))
      got.emplace_back(item.appointment.id, item.appointment.start.toIso8601().left(16));
    std::vector<std::pair<int64_t, QString>> expected;
    for (const auto& [id, start] : page.items) expected.emplace_back(id, QString::fromLatin1(start));
    EXPECT_EQ(got, expected);
    std::vector<int64_t> touching;
    // Ids are collected in the order touching returns them, so the comparison checks order as well
    // as membership.
    for (const AppointmentModel& a : shared.touching(page.first, page.last)) touching.push_back(a.id);
    EXPECT_EQ(touching, page.touching);
    EXPECT_EQ(shared.mostOnADay(page.first, page.last), page.mostOnADay);
  }
}

// Series that ended before a page are passed over without expanding them: what a page shows is
// what every series gives there, at the ends of series by date, by instant (across the autumn
// change), by count, every second week with an exception date, and with an occurrence longer than
// a day that reaches into the page from before it.
TEST(EventCalendarItemsTest, APageAfterEndedSeriesShowsWhatTheSeriesGiveThere) {
  // Every second Monday until Mar 29 gives Mar 1, 15 and 29. The exception below removes Mar 15,
  // so the Mar 23–Apr 4 page shows only Mar 29.
  AppointmentModel everySecondWeek = itemAt(7, "2027-03-01T10:30", "2027-03-01T11:00", "FREQ=WEEKLY;INTERVAL=2;UNTIL=20270329");
  everySecondWeek.exception = QStringLiteral("2027-03-15T10:30");
  // 5 and 6 both end on Mar 8: the floating UNTIL includes 09:00 that day, and 36 daily
  // occurrences from Feb 1 are the 28 of February plus Mar 1–8. 3 and 4 differ only by one second
  // in UNTIL, and only 3 keeps its Oct 31 occurrence.
  const CalendarAppointments shared = {
      everySecondWeek,
      itemAt(1, "2027-03-01T10:00", "2027-03-01T11:00", "FREQ=WEEKLY;UNTIL=20270315"),
      itemAt(2, "2027-03-01T22:00", "2027-03-03T08:00", "FREQ=WEEKLY;UNTIL=20270308T230000Z"),
      itemAt(3, "2027-10-17T02:30", "2027-10-17T03:30", "FREQ=WEEKLY;UNTIL=20271031T003000Z"),
      itemAt(4, "2027-10-17T02:30", "2027-10-17T03:30", "FREQ=WEEKLY;UNTIL=20271031T002959Z"),
      itemAt(5, "2027-02-01T09:00", "2027-02-01T09:30", "FREQ=DAILY;UNTIL=20270308T090000"),
      itemAt(6, "2027-02-01T09:00", "2027-02-01T09:30", "FREQ=DAILY;COUNT=36"),
  };
  struct Page {
    QDate first;
    QDate last;
    std::vector<std::pair<int64_t, const char*>> items;  // id, start
  };
  // 2's Mar 8 occurrence lasts until Mar 10 08:00, so it appears on the Mar 9–15 page with its Mar
  // 8 start. Mar 16–22 is empty because 1 ended on Mar 15, 7's Mar 15 date is excepted, and 2's
  // last occurrence ended on Mar 10.
  const std::vector<Page> pages = {
      {QDate(2027, 3, 8),
       QDate(2027, 3, 8),
       {{5, "2027-03-08T09:00"}, {6, "2027-03-08T09:00"}, {1, "2027-03-08T10:00"}, {2, "2027-03-08T22:00"}}},
      {QDate(2027, 3, 9), QDate(2027, 3, 15), {{2, "2027-03-08T22:00"}, {1, "2027-03-15T10:00"}}},
      {QDate(2027, 3, 16), QDate(2027, 3, 22), {}},
      {QDate(2027, 3, 23), QDate(2027, 4, 4), {{7, "2027-03-29T10:30"}}},
      {QDate(2027, 10, 25), QDate(2027, 10, 31), {{3, "2027-10-31T02:30"}}},
      {QDate(2027, 11, 1), QDate(2027, 11, 7), {}},
      {QDate(2027, 3, 7), QDate(2027, 3, 7), {{5, "2027-03-07T09:00"}, {6, "2027-03-07T09:00"}}},
  };
  // Every page first in one order, then again in the opposite one: what a page shows does not
  // depend on the pages shown before it.
  for (const bool backwards : {false, true}) {
    for (size_t i = 0; i < pages.size(); ++i) {
      // On the backwards pass the index is mirrored, so the pages are visited last to first.
      const Page& page = pages[backwards ? pages.size() - 1 - i : i];
      SCOPED_TRACE(page.first.toString(Qt::ISODate).toStdString());
      std::vector<std::pair<int64_t, QString>> got;
      for (const CalendarItem& item : shared.itemsBetween(page.first, page.last))
        got.emplace_back(item.appointment.id, item.appointment.start.toIso8601().left(16));
      std::vector<std::pair<int64_t, QString>> expected;
      for (const auto& [id, start] : page.items) expected.emplace_back(id, QString::fromLatin1(start));
      EXPECT_EQ(got, expected);
    }
  }
}

// The appointments are passed out of order and must come back sorted by start: morning (Feb 1
// 08:00), evening (19:00), the whole day on Feb 2, then the overnight one from Feb 3.
TEST(EventCalendarItemsTest, WholeDaysGoToTheBandAndItemsComeSortedByStart) {
  AppointmentModel allDay = itemAt(1, "2027-02-02T00:00", "2027-02-03T00:00");
  allDay.fullDay = true;
  const AppointmentModel overnight = itemAt(2, "2027-02-03T18:00", "2027-02-05T09:00");
  const AppointmentModel evening = itemAt(3, "2027-02-01T19:00", "2027-02-01T20:00");
  const AppointmentModel morning = itemAt(4, "2027-02-01T08:00", "2027-02-01T09:00");
  const std::vector<CalendarItem> items =
      calendarItemsBetween({allDay, overnight, evening, morning}, QDate(2027, 2, 1), QDate(2027, 2, 7));
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].appointment.id, 4);
  EXPECT_EQ(items[1].appointment.id, 3);
  EXPECT_EQ(items[2].appointment.id, 1);
  EXPECT_EQ(items[3].appointment.id, 2);
  // A one-hour timed appointment stays in its day's column, while the full-day one and the one
  // spanning Feb 3–5 are both marked as spanning days.
  EXPECT_FALSE(items[0].spansDays);
  EXPECT_TRUE(items[2].spansDays);
  EXPECT_TRUE(items[3].spansDays);
}

// The rail shows the range's first and last dates in each language's own form, followed by the ISO
// week. A single-day range shows one date, and Dec 28 2026–Jan 3 2027 still belongs to week 53 of
// 2026.
TEST(EventCalendarItemsTest, WeekRailTextsInTheFourLanguages) {
  struct Case {
    QDate first;
    QDate last;
    AppLanguage language;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {QDate(2027, 2, 1), QDate(2027, 2, 7), AppLanguage::de, "1. Feb. – 7. Feb. (KW 5)"},
      {QDate(2027, 2, 1), QDate(2027, 2, 7), AppLanguage::en, "Feb 1 – Feb 7 (CW 5)"},
      {QDate(2027, 2, 1), QDate(2027, 2, 1), AppLanguage::fr, "1 févr. (Sem. 5)"},
      {QDate(2026, 12, 28), QDate(2027, 1, 3), AppLanguage::it, "28 dic – 3 gen (Sett. 53)"},
      {QDate(2027, 1, 4), QDate(2027, 1, 10), AppLanguage::de, "4. Jan. – 10. Jan. (KW 1)"},
  };
  // The failure message names the first date of the failing range.
  for (const Case& c : cases)
    EXPECT_EQ(weekRailText(c.first, c.last, c.language), QString::fromUtf8(c.expected))
        << c.first.toString(Qt::ISODate).toStdString();
}

}  // namespace
}  // namespace velmora::test
