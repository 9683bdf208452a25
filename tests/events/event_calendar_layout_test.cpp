// The calendar's layout rules: overlapping appointments, the hour height their texts need, the
// month grid's rows and "+N" links, week labels across a year change and the tiles' colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "core/utils/app_time.h"
#include "modules/events/domain/event_calendar_layout.h"
#include "modules/events/state/events_calendar_controller.h"

namespace velmora::test {
namespace {

// Builds a test appointment named Sitzung with parsed start and end and an optional full-day flag;
// its id is left at the default.
AppointmentModel timed(const char* start, const char* end, bool fullDay = false) {
  AppointmentModel a;
  a.start = AppTime::parse(QString::fromLatin1(start));
  a.end = AppTime::parse(QString::fromLatin1(end));
  a.fullDay = fullDay;
  a.name = QStringLiteral("Sitzung");
  return a;
}

// An empty list still yields 1. Touching ends do not count as overlap, and full-day appointments
// as well as ones lasting a day or more are left out, as the last case shows with 1 instead of 2.
TEST(EventCalendarLayoutTest, ConcurrentCountIgnoresBackToBackAllDayAndLongAppointments) {
  struct Case {
    const char* what;
    std::vector<AppointmentModel> appointments;
    int expected;
  };
  // In the three-at-once case, 10–12, 10:30–11:30 and 11:00–11:15 all overlap between 11:00 and
  // 11:15, while the full-day fourth appointment is not counted.
  const std::vector<Case> cases = {
      {"none", {}, 1},
      {"back to back",
       {timed("2027-02-01T10:00", "2027-02-01T11:00"), timed("2027-02-01T11:00", "2027-02-01T12:00")},
       1},
      {"overlapping",
       {timed("2027-02-01T10:00", "2027-02-01T11:00"), timed("2027-02-01T10:30", "2027-02-01T11:30")},
       2},
      {"three at once, one of them all day",
       {timed("2027-02-01T10:00", "2027-02-01T12:00"), timed("2027-02-01T10:30", "2027-02-01T11:30"),
        timed("2027-02-01T11:00", "2027-02-01T11:15"), timed("2027-02-01T00:00", "2027-02-02T00:00", true)},
       3},
      {"a day long does not count",
       {timed("2027-02-01T10:00", "2027-02-02T10:00"), timed("2027-02-01T10:30", "2027-02-01T11:30")},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EventCalendarLayout::concurrentCount(c.appointments), c.expected);
  }
}

TEST(EventCalendarLayoutTest, TheHourHeightFitsTheTextsBetweenItsBounds) {
  const std::vector<QDate> week = visibleDatesOf(CalendarViewType::week, QDate(2027, 2, 3));
  const auto quarter = std::vector<AppointmentModel>{timed("2027-02-01T10:00", "2027-02-01T10:15")};
  // A quarter-hour appointment needing 40 px gives 160 an hour, four times its need. A need of 200
  // would give 800 but is held at 480, and with no appointments the height is 96.
  EXPECT_DOUBLE_EQ(
      EventCalendarLayout::measure(quarter, week, [](const AppointmentModel&) { return 40.0; }).hourHeight,
      160);
  EXPECT_DOUBLE_EQ(
      EventCalendarLayout::measure(quarter, week, [](const AppointmentModel&) { return 200.0; }).hourHeight,
      480);
  EXPECT_DOUBLE_EQ(
      EventCalendarLayout::measure({}, week, [](const AppointmentModel&) { return 200.0; }).hourHeight, 96);
  // With a bound of each height the result is the same, and only the appointments whose bound could
  // still raise the hour height are measured.
  std::vector<AppointmentModel> day;
  // Twelve appointments start hourly from 08:00 and last 15, 25 and so on up to 125 minutes; the
  // sixth (i == 5) is full day.
  for (int i = 0; i < 12; ++i) {
    const QString start = QStringLiteral("2027-02-01T%1:00").arg(8 + i, 2, 10, QLatin1Char('0'));
    AppointmentModel a = timed("2027-02-01T00:00", "2027-02-01T00:00", i == 5);
    a.start = AppTime::parse(start);
    a.end = a.start + std::chrono::minutes(15 + 10 * i);
    a.name = QStringLiteral("Sitzung %1").arg(i);
    day.push_back(a);
  }
  // The index is read back from the name after its first 8 characters, giving a need of 30 + 7i.
  // Sitzung 0 has the highest need per minute (30 over 15 minutes, against 37 over 25 for Sitzung
  // 1), which is why with no slack it is the only one measured.
  const auto needed = [](const AppointmentModel& a) { return 30.0 + a.name.mid(8).toInt() * 7; };
  for (const double slack : {0.0, 5.0, 400.0}) {
    SCOPED_TRACE(slack);
    std::vector<QString> measured;
    const EventCalendarLayout bounded = EventCalendarLayout::measure(
        day, week,
        [&](const AppointmentModel& a) {
          measured.push_back(a.name);
          return needed(a);
        },
        [&](const AppointmentModel& a) { return needed(a) + slack; });
    // Bounds may only skip measuring, never change the result, so the hour height must equal the
    // fully measured one for every slack.
    EXPECT_DOUBLE_EQ(bounded.hourHeight, EventCalendarLayout::measure(day, week, needed).hourHeight);
    EXPECT_FALSE(std::count(measured.begin(), measured.end(), QStringLiteral("Sitzung 5")));  // all day
    if (slack == 0) {
      EXPECT_EQ(measured, std::vector<QString>{QStringLiteral("Sitzung 0")});
    }
  }
  // A bound at the largest hour height stops the measuring.
  std::vector<QString> measured;
  // The first measurement of 1000 already puts the hour height at its top, so no later bound can
  // raise it and measuring stops after one call.
  EventCalendarLayout::measure(
      day, week,
      [&](const AppointmentModel& a) {
        measured.push_back(a.name);
        return 1000.0;
      },
      [](const AppointmentModel&) { return 2000.0; });
  EXPECT_EQ(measured.size(), 1u);
  // Without measuring (the month grid) only the count per day matters.
  const auto month = visibleDatesOf(CalendarViewType::month, QDate(2027, 2, 3));
  const std::vector<AppointmentModel> busy = {
      timed("2027-02-01T00:00", "2027-02-01T01:00"),  // starts at the day's start: counts
      timed("2027-01-31T20:00", "2027-02-01T00:00"),  // ends at its start: does not
      timed("2027-01-31T20:00", "2027-02-02T08:00"),  // spans it
      timed("2027-02-01T00:00", "2027-02-02T00:00", true)};
  // An empty measuring callback counts appointments per day instead. On Feb 1 the first, third and
  // fourth appointments count, while the second ends at its midnight, so the busiest day has 3;
  // the hour height stays at 96.
  const EventCalendarLayout layout = EventCalendarLayout::measure(busy, month, {});
  EXPECT_EQ(layout.maxAppointmentsPerDay, 3);
  EXPECT_DOUBLE_EQ(layout.hourHeight, 96);
}

TEST(EventCalendarLayoutTest, VisibleDatesAndMonthRows) {
  const QDate wednesday(2027, 2, 3);
  // The day view shows only the anchor; week, workWeek and agenda show seven dates starting on
  // Monday Feb 1.
  EXPECT_EQ(visibleDatesOf(CalendarViewType::day, wednesday), std::vector<QDate>{wednesday});
  for (CalendarViewType type :
       {CalendarViewType::week, CalendarViewType::workWeek, CalendarViewType::agenda}) {
    const auto dates = visibleDatesOf(type, wednesday);
    ASSERT_EQ(dates.size(), 7u);
    EXPECT_EQ(dates.front(), QDate(2027, 2, 1));
  }
  const auto month = visibleDatesOf(CalendarViewType::month, QDate(2027, 3, 15));
  // The month view is always 42 dates, six weeks, starting on the Monday on or before the 1st.
  ASSERT_EQ(month.size(), 42u);
  EXPECT_EQ(month.front(), QDate(2027, 3, 1));  // a Monday
  struct Case {
    QDate anchor;
    int rows;
  };
  // February 2027 starts on a Monday and ends on a Sunday: four weeks and a row of March.
  // March 2027 (Monday 1st to Wednesday 31st): five rows. August 2027 (Sunday 1st): six rows.
  for (const Case& c :
       {Case{QDate(2027, 2, 10), 5}, Case{QDate(2027, 3, 10), 5}, Case{QDate(2027, 8, 10), 6}}) {
    SCOPED_TRACE(c.anchor.toString(Qt::ISODate).toStdString());
    // monthRows takes the grid's first date and the anchor, and counts only the weeks the anchor's
    // month needs.
    EXPECT_EQ(monthRows(visibleDatesOf(CalendarViewType::month, c.anchor).front(), c.anchor), c.rows);
  }
}

TEST(EventCalendarLayoutTest, MonthCellsShowWhatFitsAndLinkTheRest) {
  // Five rows, at most three appointments a day, a low window: each cell shows three.
  const MonthGridSizes low = monthGridSizes(5, 3, 300, 1.0);
  EXPECT_DOUBLE_EQ(low.appointmentRowHeight, 24);
  EXPECT_DOUBLE_EQ(low.contentHeight, 5 * (3 * 24 + 36) + 40);
  EXPECT_EQ(low.appointmentsPerCell, 3);
  // A tall window leaves room for more per cell than the busiest day needs.
  EXPECT_EQ(monthGridSizes(5, 1, 1040, 1.0).appointmentsPerCell, 7);
  // A larger text scale makes the rows taller.
  EXPECT_DOUBLE_EQ(monthGridSizes(5, 1, 300, 2.0).appointmentRowHeight, 14.4 * 2 + 6);

  struct Case {
    int dayAppointments;
    int shown;
    AppLanguage language;
    const char* text;
  };
  for (const Case& c : {Case{5, 3, AppLanguage::de, "+2 weitere"}, Case{4, 3, AppLanguage::de, "+1 weiterer"},
                        Case{4, 3, AppLanguage::en, "+1 more"}, Case{9, 3, AppLanguage::fr, "+6 autres"},
                        Case{4, 3, AppLanguage::it, "+1 altro"}, Case{5, 3, AppLanguage::it, "+2 altri"}}) {
    // The text gets the number left out, e.g. 5 − 3 = 2. German and Italian use a different word
    // form for one than for several.
    EXPECT_EQ(moreAppointmentsText(c.dayAppointments - c.shown, c.language), QString::fromUtf8(c.text));
  }
}

TEST(EventCalendarLayoutTest, IsoWeeksAcrossAYearChange) {
  struct Case {
    QDate date;
    AppLanguage language;
    const char* label;
  };
  // Dec 31 2026 and Jan 3 2027 lie in ISO week 53 of 2026, while Dec 29 2025 already lies in week
  // 1 of 2026.
  for (const Case& c :
       {Case{QDate(2026, 12, 31), AppLanguage::de, "KW 53"},
        Case{QDate(2027, 1, 3), AppLanguage::en, "CW 53"}, Case{QDate(2027, 1, 4), AppLanguage::fr, "Sem. 1"},
        Case{QDate(2025, 12, 29), AppLanguage::it, "Sett. 1"}}) {
    EXPECT_EQ(isoWeekLabel(c.date, c.language), QString::fromUtf8(c.label));
  }
  // A range within one ISO week gives a single label; one reaching into the next year's week 1
  // gives both labels joined by a dash.
  EXPECT_EQ(weekHeadingText(QDate(2026, 12, 28), QDate(2027, 1, 3), AppLanguage::de),
            QStringLiteral("KW 53"));
  EXPECT_EQ(weekHeadingText(QDate(2026, 12, 28), QDate(2027, 1, 10), AppLanguage::de),
            QStringLiteral("KW 53 – KW 1"));
}

TEST(EventCalendarLayoutTest, TileColoursAndTheirText) {
  struct Case {
    std::optional<QString> hex;
    QColor tile;
    QColor text;
  };
  const QColor white(255, 255, 255);
  const QColor black(0, 0, 0);
  // Hex is accepted with or without '#'. Eight digits lead with alpha, so FF4CAF50 gives 4C, AF,
  // 50. A colour name, five digits or no value fall back to white. Text is black on white, green
  // and blue tiles and white on black and brown ones.
  const std::vector<Case> cases = {
      {QStringLiteral("#000000"), black, white},
      {QStringLiteral("FFFFFF"), white, black},
      {QStringLiteral("#FF4CAF50"), QColor(0x4C, 0xAF, 0x50), black},
      {QStringLiteral("#2196F3"), QColor(0x21, 0x96, 0xF3), black},
      {QStringLiteral("#795548"), QColor(0x79, 0x55, 0x48), white},
      {QStringLiteral("red"), white, black},
      {QStringLiteral("#12345"), white, black},
      {std::nullopt, white, black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex.value_or(QStringLiteral("(none)")).toStdString());
    const QColor tile = appointmentColor(c.hex);
    // rgb() is compared so the alpha channel plays no part.
    EXPECT_EQ(tile.rgb(), c.tile.rgb());
    EXPECT_EQ(tileTextColor(tile), c.text);
  }
}

TEST(EventCalendarLayoutTest, SeriesAndAppointmentsOverSeveralDays) {
  AppointmentModel plain = timed("2027-02-01T18:00", "2027-02-03T09:00");
  EXPECT_FALSE(isRecurringAppointment(plain));
  // Feb 1 18:00 to Feb 3 09:00 touches three calendar days; the title adds which day of how many.
  EXPECT_EQ(calendarDaysOf(plain), 3);
  EXPECT_EQ(multiDayTitle(plain.name, 2, 3, AppLanguage::de), QStringLiteral("Sitzung (Tag 2 / 3)"));
  EXPECT_EQ(multiDayTitle(plain.name, 1, 3, AppLanguage::it), QStringLiteral("Sitzung (Giorno 1 / 3)"));
  AppointmentModel series = plain;
  series.recurrencePattern = QStringLiteral("FREQ=WEEKLY");
  // A series pattern, an exception text or a recurrenceId each makes an appointment count as
  // recurring.
  EXPECT_TRUE(isRecurringAppointment(series));
  AppointmentModel exception = plain;
  exception.exception = QStringLiteral("2027-02-08T18:00:00");
  EXPECT_TRUE(isRecurringAppointment(exception));
  AppointmentModel member = plain;
  member.recurrenceId = 1002;
  EXPECT_TRUE(isRecurringAppointment(member));
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// Paging takes today's date. Day moves by one and week and workWeek by seven days. Month moves by
// a calendar month, clamping to the month's end, so Jan 30 goes to Feb 28 and two steps back land
// on Dec 28, not Dec 30. The agenda has no shown day at all.
TEST(EventsCalendarControllerTest, PagingMovesTheShownDayByOneViewAndTheAgendaStays) {
  const QDate today(2027, 1, 30);
  struct Case {
    CalendarViewType view;
    QDate afterForward;
    QDate afterTwoBack;
  };
  const std::vector<Case> cases = {
      {CalendarViewType::day, QDate(2027, 1, 31), QDate(2027, 1, 29)},
      {CalendarViewType::week, QDate(2027, 2, 6), QDate(2027, 1, 23)},
      {CalendarViewType::workWeek, QDate(2027, 2, 6), QDate(2027, 1, 23)},
      // The 30th of January plus a month is the last day of February.
      {CalendarViewType::month, QDate(2027, 2, 28), QDate(2026, 12, 28)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(calendarViewTypeLabel(c.view, AppLanguage::en).toStdString());
    // Each case uses a fresh controller, so its paging starts from today and not from the previous
    // case's date.
    EventsCalendarController controller;
    controller.setView(c.view);
    controller.forward(today);
    EXPECT_EQ(controller.displayDate(), c.afterForward);
    controller.backward(today);
    controller.backward(today);
    EXPECT_EQ(controller.displayDate(), c.afterTwoBack);
  }
  EventsCalendarController agenda;
  agenda.setView(CalendarViewType::agenda);
  agenda.forward(today);
  EXPECT_FALSE(agenda.displayDate().has_value());
}

TEST(EventsCalendarControllerTest, APickedDateIsSelectedAndShownAndTellsItsListeners) {
  EventsCalendarController controller;
  std::vector<QDate> shown;
  std::vector<CalendarViewType> views;
  // The lambdas record every emission, so the vectors show how often each signal fired and with
  // what.
  QObject::connect(&controller, &EventsCalendarController::displayDateChanged,
                   [&](const QDate& date) { shown.push_back(date); });
  QObject::connect(&controller, &EventsCalendarController::viewChanged,
                   [&](CalendarViewType view) { views.push_back(view); });
  // A new controller starts in the week view.
  EXPECT_EQ(controller.view(), CalendarViewType::week);
  controller.pickDate(QDate(2027, 3, 4));
  controller.pickDate(QDate(2027, 3, 4));  // the same day again tells nothing
  controller.setView(CalendarViewType::month);
  controller.setView(CalendarViewType::month);
  EXPECT_EQ(controller.selectedDate(), QDate(2027, 3, 4));
  EXPECT_EQ(shown, std::vector<QDate>{QDate(2027, 3, 4)});
  EXPECT_EQ(views, std::vector<CalendarViewType>{CalendarViewType::month});
  // An invalid date is rejected and the shown day stays the last picked one.
  controller.setDisplayDate(QDate());  // an invalid day is ignored
  EXPECT_EQ(controller.displayDate(), QDate(2027, 3, 4));
}

}  // namespace
}  // namespace velmora::test
