// The painted calendar views: what lies under a point (tiles side by side, the all-day band, free
// slots, "+N" links), the wheel scrolling the hours, the keys, and the schedule's days of an
// appointment over several days.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "core/utils/app_time.h"
#include "modules/events/presentation/calendar/event_calendar_views.h"

namespace velmora::test {
namespace {

using Target = EventCalendarTapDetails::Target;

AppointmentModel appointment(int64_t id, const char* start, const char* end, bool fullDay = false,
                             const char* rule = nullptr) {
  AppointmentModel a;
  a.id = id;
  a.name = QStringLiteral("Termin %1").arg(id);
  a.start = AppTime::parse(QString::fromLatin1(start));
  a.end = AppTime::parse(QString::fromLatin1(end));
  a.fullDay = fullDay;
  if (rule) a.recurrencePattern = QString::fromLatin1(rule);
  return a;
}

// Monday 1 February 2027; it anchors the week fixture, and the week view's dates come from
// visibleDatesOf(week, kMonday), so Monday is the first shown day.
const QDate kMonday(2027, 2, 1);

// Sizes and shows the view, then hands it its content. Today is pinned to Wednesday 3 February
// 2027 and the selection to the anchor, so every result below depends only on the given
// appointments and size.
template <typename View>
void show(View& view, CalendarViewType type, std::vector<AppointmentModel> appointments, QSize size,
          QDate anchor = kMonday) {
  view.resize(size);
  view.show();
  view.setContent({.appointments = std::move(appointments),
                   .dates = visibleDatesOf(type, anchor),
                   .anchor = anchor,
                   .selected = anchor,
                   .today = QDate(2027, 2, 3),
                   .language = AppLanguage::de});
}

// A 1000x700 week view of six appointments. 1 to 3 lie on Monday 10:00 to 12:00: 1 and 2 overlap
// from 10:30 to 11:00, and 3 starts as 1 ends. 4 fills Tuesday as an all-day item, and 5 runs from
// Wednesday 18:00 to Friday 09:00. 6 is a weekly Tuesday series begun the week before, so its
// Tuesday tile comes only from the rule.
class EventTimeGridViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Initialized before the appointments below are parsed through AppTime.
    AppTime::initialize();
    // The view type is set before show() hands over the week's dates.
    view_.setViewType(CalendarViewType::week);
    show(view_, CalendarViewType::week,
         {appointment(1, "2027-02-01T10:00", "2027-02-01T11:00"),
          appointment(2, "2027-02-01T10:30", "2027-02-01T11:30"),
          appointment(3, "2027-02-01T11:00", "2027-02-01T12:00"),
          appointment(4, "2027-02-02T00:00", "2027-02-03T00:00", true),
          appointment(5, "2027-02-03T18:00", "2027-02-05T09:00"),
          appointment(6, "2027-01-26T19:00", "2027-01-26T21:00", false, "FREQ=WEEKLY;BYDAY=TU")},
         QSize(1000, 700));
  }
  EventTimeGridView view_;
};

TEST_F(EventTimeGridViewTest, APointFindsWhatIsDrawnThere) {
  // A point to probe with the expected target. Date and slot are checked only when set, while the
  // ids are always compared, an empty list included.
  struct Case {
    const char* what;
    QPointF point;
    Target target;
    std::optional<QDate> date;
    std::vector<int64_t> ids;
    std::optional<QTime> slot;
  };
  const QRectF first = view_.tileRect(1, kMonday);
  const QRectF allDay = view_.tileRect(4, kMonday.addDays(1));
  const QRectF series = view_.tileRect(6, kMonday.addDays(1));
  // Guards the centres taken below: an empty rect would mean the tile is not laid out, and probing
  // its centre would test nothing.
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(allDay.isEmpty());
  ASSERT_FALSE(series.isEmpty());
  const std::vector<Case> cases = {
      {"a tile", first.center(), Target::appointment, kMonday, {1}, std::nullopt},
      {"the tile beside it",
       view_.tileRect(2, kMonday).center(),
       Target::appointment,
       kMonday,
       {2},
       std::nullopt},
      {"a series' occurrence", series.center(), Target::appointment, kMonday.addDays(1), {6}, std::nullopt},
      {"an all-day tile in the band",
       allDay.center(),
       Target::appointment,
       kMonday.addDays(1),
       {4},
       std::nullopt},
      {"the band beside it",
       QPointF(allDay.center().x() - allDay.width() - 2, allDay.center().y()),
       Target::allDayPanel,
       kMonday,
       {},
       std::nullopt},
      {"a free slot",
       view_.pointOfDay(kMonday.addDays(3), 14),
       Target::calendarCell,
       kMonday.addDays(3),
       {},
       QTime(14, 0)},
      {"the free part of a slot that holds appointments",
       QPointF(view_.tileRect(2, kMonday).center().x(),
               view_.pointOfDay(kMonday, 11).y() + view_.hourHeight() / 4),
       Target::calendarCell,
       kMonday,
       {2, 3},
       QTime(11, 0)},
      {"a day's heading",
       QPointF(view_.pointOfDay(kMonday.addDays(6), 0).x(), 10),
       Target::viewHeader,
       kMonday.addDays(6),
       {},
       std::nullopt},
      {"the week rail", QPointF(10, 300), Target::weekRail, std::nullopt, {}, std::nullopt},
      {"the hour ruler", QPointF(60, 300), Target::none, std::nullopt, {}, std::nullopt},
  };
  // Each failure message carries the case's label, so the failing case is named.
  for (const Case& c : cases) {
    const EventCalendarTapDetails details = view_.hitTest(c.point);
    EXPECT_EQ(details.target, c.target) << c.what;
    if (c.date) {
      EXPECT_EQ(details.date, c.date) << c.what;
    }
    std::vector<int64_t> ids;
    for (const AppointmentModel& a : details.appointments) ids.push_back(a.id);
    EXPECT_EQ(ids, c.ids) << c.what;
    if (c.slot) {
      // A slot case must yield a dateTime on the case's date at the slot's whole hour. For
      // example, Thursday's 14:00 cell gives 2027-02-04 14:00.
      ASSERT_TRUE(details.dateTime) << c.what;
      EXPECT_EQ(details.dateTime->time(), *c.slot) << c.what;
      EXPECT_EQ(details.dateTime->date(), *c.date) << c.what;
    }
  }
}

TEST_F(EventTimeGridViewTest, OverlapsStandSideBySideAndDaysSpanTheBand) {
  const QRectF a = view_.tileRect(1, kMonday);
  const QRectF b = view_.tileRect(2, kMonday);
  const QRectF c = view_.tileRect(3, kMonday);
  // 1 and 2 overlap, so they share the day's width in two columns of nearly equal width, with 2 to
  // the right of 1.
  EXPECT_LE(a.right(), b.left());
  EXPECT_NEAR(a.width(), b.width(), 1);
  EXPECT_NEAR(a.left(), c.left(), 0.5);  // the freed first column
  EXPECT_NEAR(c.top(), a.bottom(), 1);   // back to back
  // Wednesday evening to Friday morning: one tile over three days in the band, above the hours.
  const QRectF overnight = view_.tileRect(5, kMonday.addDays(2));
  const QRectF allDay = view_.tileRect(4, kMonday.addDays(1));
  // Wednesday, Thursday and Friday each hold part of 5. It is drawn as one band tile the width of
  // three single-day tiles plus 4 pixels, within 3.
  EXPECT_NEAR(overnight.width(), 3 * allDay.width() + 4, 3);
  // The band lies above the hour grid: the tile's bottom is above the top of Monday's 10:00 tile.
  EXPECT_LT(overnight.bottom(), a.top());
}

TEST_F(EventTimeGridViewTest, TheWheelScrollsTheHoursUnderTheFixedBand) {
  QScrollBar* bar = view_.verticalScrollBar();
  // The week opens on the morning.
  EXPECT_EQ(bar->value(), static_cast<int>(EventTimeGridView::kMorningHour * view_.hourHeight()));
  const int start = bar->value();
  const QRectF before = view_.tileRect(1, kMonday);
  const QRectF bandBefore = view_.tileRect(4, kMonday.addDays(1));
  // The wheel is turned over the hour grid on Thursday at 02:00, not over the band.
  const QPointF at = view_.pointOfDay(kMonday.addDays(3), 2);
  // An angle delta of -120 is one notch turned toward the user in Qt, which scrolls down, so the
  // scroll bar's value must grow.
  QWheelEvent wheel(at, view_.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view_.viewport(), &wheel);
  ASSERT_GT(bar->value(), start);
  // A tile in the hour grid moves up by exactly the distance scrolled, within 0.5 pixels.
  EXPECT_NEAR(view_.tileRect(1, kMonday).top(), before.top() - (bar->value() - start), 0.5);
  // The band's tile keeps its exact rect, so the band stays fixed while the hours scroll.
  EXPECT_EQ(view_.tileRect(4, kMonday.addDays(1)), bandBefore);
}

TEST_F(EventTimeGridViewTest, KeysMoveThePageAndOpen) {
  QSignalSpy moves(&view_, &EventCalendarView::moveSelection);
  QSignalSpy pages(&view_, &EventCalendarView::pageRequested);
  QSignalSpy opens(&view_, &EventCalendarView::openRequested);
  QSignalSpy backs(&view_, &EventCalendarView::backRequested);
  struct Case {
    Qt::Key key;
    QSignalSpy* spy;
    int argument;
  };
  // Left and Right move the selection by one day and Up and Down by seven. PageUp and PageDown ask
  // for the previous or next page. Each key must emit exactly one signal on its own spy, with that
  // step as the first argument.
  const std::vector<Case> cases = {{Qt::Key_Left, &moves, -1},   {Qt::Key_Right, &moves, 1},
                                   {Qt::Key_Up, &moves, -7},     {Qt::Key_Down, &moves, 7},
                                   {Qt::Key_PageUp, &pages, -1}, {Qt::Key_PageDown, &pages, 1}};
  for (const Case& c : cases) {
    const qsizetype before = c.spy->count();
    QTest::keyClick(&view_, c.key);
    ASSERT_EQ(c.spy->count(), before + 1) << c.key;
    EXPECT_EQ(c.spy->last().at(0).toInt(), c.argument) << c.key;
  }
  // Enter on the selected Monday opens the tile last clicked there, else the day's first.
  QTest::keyClick(&view_, Qt::Key_Return);
  // Nothing has been clicked yet, so Return opens Monday's first tile, appointment 1 at 10:00.
  ASSERT_EQ(opens.count(), 1);
  auto details = opens.last().at(0).value<EventCalendarTapDetails>();
  ASSERT_EQ(details.appointments.size(), 1u);
  EXPECT_EQ(details.appointments.front().id, 1);
  // A click on tile 3 makes it the last tile clicked on Monday, so the Enter key then opens 3
  // instead of 1.
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, view_.tileRect(3, kMonday).center().toPoint());
  QTest::keyClick(&view_, Qt::Key_Enter);
  details = opens.last().at(0).value<EventCalendarTapDetails>();
  ASSERT_EQ(details.appointments.size(), 1u);
  EXPECT_EQ(details.appointments.front().id, 3);
  // Escape emits backRequested once.
  QTest::keyClick(&view_, Qt::Key_Escape);
  EXPECT_EQ(backs.count(), 1);
}

TEST(EventMonthViewTest, CellsShowWhatFitsAndLinkTheRest) {
  AppTime::initialize();
  // Five daily series begun the month before: none of them counts toward the sizes, so a low
  // window shows one per cell and links the other four.
  std::vector<AppointmentModel> series;
  for (int i = 1; i <= 5; ++i)
    series.push_back(appointment(i, "2027-01-20T08:00", "2027-01-20T09:00", false, "FREQ=DAILY"));
  // The view is anchored on 3 February in a 900x400 window. That height leaves room for one tile
  // per cell, as the assertion below requires.
  EventMonthView view;
  show(view, CalendarViewType::month, series, QSize(900, 400), QDate(2027, 2, 3));
  EXPECT_EQ(view.rows(), 5);  // February 2027 runs Monday to Sunday: one row more
  ASSERT_EQ(view.appointmentsPerCell(), 1);
  // Every daily series touches 10 February: five items, one shown and four behind the link.
  const QDate day(2027, 2, 10);
  const QRectF link = view.moreLinkRect(day);
  ASSERT_FALSE(link.isEmpty());
  struct Case {
    const char* what;
    QPointF point;
    Target target;
    std::optional<QDate> date;
  };
  // The link, a tile, the cell's number area, the weekday header row at y = 10 and the week rail
  // at x = 10 each map to their own target. Only the first three must also name the 10th.
  const std::vector<Case> cases = {
      {"the link", link.center(), Target::moreLink, day},
      {"the cell's tile", view.tileRect(1, day).topLeft() + QPointF(8, 8), Target::appointment, day},
      {"the cell's number", view.pointOfDay(day, 0), Target::calendarCell, day},
      {"a weekday name", QPointF(link.center().x(), 10), Target::viewHeader, std::nullopt},
      {"the week rail", QPointF(10, link.center().y()), Target::weekRail, std::nullopt},
  };
  for (const Case& c : cases) {
    const EventCalendarTapDetails details = view.hitTest(c.point);
    EXPECT_EQ(details.target, c.target) << c.what;
    if (c.date) {
      EXPECT_EQ(details.date, c.date) << c.what;
    }
  }
  // A taller window fits every series in a cell: no link.
  view.resize(900, 1400);
  EXPECT_GE(view.appointmentsPerCell(), 5);
  EXPECT_TRUE(view.moreLinkRect(day).isEmpty());
}

TEST(EventMonthViewTest, TheStripListsTheSelectedDaysAppointmentsByStart) {
  AppTime::initialize();
  // 1 lies on the 10th at 09:00. 2 is a daily series at 08:00. 3 runs from the 9th at 18:00 to the
  // 11th, so it touches the 10th. 4 lies only on the 11th, and 5 on 20 March.
  const std::vector<AppointmentModel> appointments = {
      appointment(1, "2027-02-10T09:00", "2027-02-10T10:00"),
      appointment(2, "2027-01-20T08:00", "2027-01-20T08:30", false, "FREQ=DAILY"),
      appointment(3, "2027-02-09T18:00", "2027-02-11T09:00"),
      appointment(4, "2027-02-11T09:00", "2027-02-11T10:00"),
      appointment(5, "2027-03-20T10:00", "2027-03-20T11:00")};
  // The month of 3 February is shown; the strip lists the day chosen on it, else the shown day.
  struct Case {
    const char* what;
    std::optional<QDate> selected;
    QDate listed;
    std::vector<int64_t> expected;  // top to bottom
  };
  // On 10 February the strip sorts by start: 3 (from the 9th, 18:00), then 2 at 08:00, then 1 at
  // 09:00. Every other case falls back to 3 February, where only the series appears. That holds
  // even for 20 March, which has an appointment of its own, and for 2 March, which lies on the
  // page's last row.
  const std::vector<Case> cases = {
      {"a day of the shown month", QDate(2027, 2, 10), QDate(2027, 2, 10), {3, 2, 1}},
      {"a day of another month", QDate(2027, 3, 20), QDate(2027, 2, 3), {2}},
      {"a day of the next month in the page's last row", QDate(2027, 3, 2), QDate(2027, 2, 3), {2}},
      {"a day of the month before", QDate(2027, 1, 20), QDate(2027, 2, 3), {2}},
      {"no day chosen", std::nullopt, QDate(2027, 2, 3), {2}},
  };
  for (const Case& c : cases) {
    // A new view per case, so no earlier selection or click carries over.
    EventMonthView view;
    view.resize(900, 1000);
    view.show();
    view.setContent({.appointments = appointments,
                     .dates = visibleDatesOf(CalendarViewType::month, QDate(2027, 2, 3)),
                     .anchor = QDate(2027, 2, 3),
                     .selected = c.selected,
                     .today = QDate(2027, 2, 3),
                     .language = AppLanguage::de});
    // Down the strip (the lowest 300 pixels), each tile once.
    std::vector<int64_t> listed;
    std::set<QDate> days;
    const int height = view.viewport()->height();
    // Probes each pixel row of the lowest 300 pixels at x = 450. One tile covers many rows, so an
    // id is recorded only when it differs from the last one. That leaves the tiles in
    // top-to-bottom order, and every tile hit must name the listed day.
    for (int y = height - 300; y < height; ++y) {
      const EventCalendarTapDetails details = view.hitTest(QPointF(450, y));
      if (details.target != Target::appointment) continue;
      if (details.date) days.insert(*details.date);
      const int64_t id = details.appointments.front().id;
      if (listed.empty() || listed.back() != id) listed.push_back(id);
    }
    EXPECT_EQ(days, std::set<QDate>{c.listed}) << c.what;
    EXPECT_EQ(listed, c.expected) << c.what;
  }
}

// Each cell draws the first of the items touching its day, in the calendar's order, and links the
// rest; the strip lists all of the selected day's. Items over several days, ending at midnight,
// without length, ending before they start, and series occurrences each reach the right cells.
TEST(EventMonthViewTest, EachCellDrawsTheFirstItemsOfItsDay) {
  AppTime::initialize();
  std::vector<AppointmentModel> appointments = {
      appointment(1, "2027-01-28T09:00", "2027-02-03T17:00"),
      appointment(2, "2027-02-10T12:00", "2027-02-02T12:00"),
      appointment(3, "2027-02-01T00:00", "2027-02-01T00:00"),
      appointment(4, "2027-02-04T23:00", "2027-02-05T00:00"),
      appointment(5, "2027-02-07T23:30", "2027-02-08T00:30"),
      appointment(6, "2027-02-03T10:00", "2027-02-03T11:00", false, "FREQ=WEEKLY;COUNT=3"),
      appointment(7, "2027-01-20T08:00", "2027-01-20T08:30", false, "FREQ=DAILY"),
      appointment(8, "2027-02-10T00:00", "2027-02-11T00:00", true),
      appointment(9, "2027-02-09T18:00", "2027-02-12T09:00"),
      appointment(10, "2027-02-10T09:00", "2027-02-10T10:00"),
      appointment(11, "2027-02-10T09:00", "2027-02-10T11:00"),
      appointment(12, "2027-02-10T13:00", "2027-02-10T14:00"),
      appointment(13, "2027-02-10T15:00", "2027-02-10T16:00"),
      appointment(14, "2027-03-07T22:00", "2027-03-08T02:00"),
      appointment(15, "2027-03-08T10:00", "2027-03-08T11:00"),
  };
  // Sets the exception of series 7, the daily 08:00 series, to its 10 February 08:00 occurrence.
  appointments[6].exception = QStringLiteral("2027-02-10T08:00");
  const QDate anchor(2027, 2, 3);
  // One selection inside the shown month and one outside it. The second must fall back to the
  // anchor.
  for (const QDate selected : {QDate(2027, 2, 10), QDate(2027, 3, 8)}) {
    SCOPED_TRACE(selected.toString(Qt::ISODate).toStdString());
    EventMonthView view;
    view.resize(900, 560);
    view.show();
    view.setContent({.appointments = appointments,
                     .dates = visibleDatesOf(CalendarViewType::month, anchor),
                     .anchor = anchor,
                     .selected = selected,
                     .today = anchor,
                     .language = AppLanguage::de});
    const std::vector<QDate> dates = visibleDatesOf(CalendarViewType::month, anchor);
    const QDate first = dates.front();
    // The last cell of the rows actually shown: rows() times seven cells, counted from the first
    // date.
    const QDate last = dates[static_cast<size_t>(view.rows() * 7 - 1)];
    // The expected tiles are derived independently, from calendarItemsBetween's order and
    // touchesDay. Each day keeps its first perCell touching items, and all of them count toward
    // the link.
    const std::vector<CalendarItem> items = calendarItemsBetween(appointments, first, last);
    const auto perCell = static_cast<size_t>(view.appointmentsPerCell());
    ASSERT_GE(perCell, 1u);
    std::vector<std::pair<int64_t, QDate>> expected;
    bool anyHidden = false;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
      size_t touching = 0;
      for (const CalendarItem& item : items) {
        if (!touchesDay(item.appointment, day)) continue;
        if (touching++ < perCell) expected.emplace_back(item.appointment.id, day);
      }
      // A day has a link exactly when more items touch it than a cell holds.
      EXPECT_EQ(!view.moreLinkRect(day).isEmpty(), touching > perCell) << day.toString(Qt::ISODate).toStdString();
      anyHidden = anyHidden || touching > perCell;
    }
    // Series occurrences do not size the cells: the busiest day hides one.
    EXPECT_TRUE(anyHidden);
    // The strip lists the day chosen on the shown month, else the shown day.
    const QDate listed = selected.month() == anchor.month() ? selected : anchor;
    for (const CalendarItem& item : items)
      if (touchesDay(item.appointment, listed)) expected.emplace_back(item.appointment.id, listed);
    // Compares order as well as content: all cell tiles day by day, then the strip's tiles for the
    // listed day.
    EXPECT_EQ(view.shownTiles(), expected);
  }
}

// A month of more appointments than the window holds scrolls its cells: wherever it is scrolled
// to, every tile in sight is painted where it lies, in its own colour (the cells' deepest rows
// and the strip's lines included), and a tile scrolled away is not there to be hit.
TEST(EventMonthViewTest, ScrolledCellsPaintEveryTileInSight) {
  AppTime::initialize();
  std::vector<AppointmentModel> appointments;
  std::map<int64_t, QColor> colors;
  for (int i = 0; i < 40; ++i) {
    // Thirty on the 10th, ten on the 17th (the row below), each of a colour of its own.
    const int day = i < 30 ? 10 : 17;
    // Start times step by 20 minutes from 08:00. For example, i = 0 gives 08:00, i = 29 gives
    // 17:40, and i = 30 wraps to 08:00 on the 17th. Each tile lasts 30 minutes.
    const int minutes = 8 * 60 + (i % 30) * 20;
    // The placeholder times are overwritten right below with wall-clock times on the chosen day.
    AppointmentModel a = appointment(i + 1, "2027-02-01T00:00", "2027-02-01T00:00");
    a.start = AppTime::fromWallClock(QDate(2027, 2, day), QTime(minutes / 60, minutes % 60));
    a.end = a.start + std::chrono::minutes(30);
    // Hue steps of 37 degrees and varying brightness give each appointment a colour that its id
    // maps to in colors.
    const QColor color = QColor::fromHsv((i * 37) % 360, 200, 90 + (i * 7) % 150);
    a.colorHex = color.name();
    colors[a.id] = color;
    appointments.push_back(a);
  }
  EventMonthView view;
  show(view, CalendarViewType::month, appointments, QSize(900, 560), QDate(2027, 2, 10));
  // Thirty fit in a cell, so the 10th hides nothing, and the grid must overflow the window and
  // scroll.
  ASSERT_EQ(view.appointmentsPerCell(), 30);
  QScrollBar* bar = view.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const int height = view.viewport()->height();
  // The strip takes the lower 300 pixels, or 30 percent of the viewport if that is less. For a
  // 560-pixel viewport that is 168 pixels, leaving the grid above y = 392.
  const double gridBottom = height - std::min(300.0, height * 0.3);
  // Down the whole grid, a window's height at a time less some, so each tile is whole in one.
  std::vector<int> scrolls;
  // Steps of 150 pixels, with the maximum added last, so the final stretch of the grid is also
  // drawn.
  for (int scroll = 0; scroll < bar->maximum(); scroll += 150) scrolls.push_back(scroll);
  scrolls.push_back(bar->maximum());
  std::set<int64_t> seenInCells;
  for (const int scroll : scrolls) {
    SCOPED_TRACE(scroll);
    bar->setValue(scroll);
    const QImage frame = view.viewport()->grab().toImage();
    for (const auto& [id, day] : view.shownTiles()) {
      const QRectF rect = view.tileRect(id, day);
      // Whole tiles only (the grid cuts those at its edges).
      if (rect.height() < 20 || rect.bottom() > height) continue;
      // Samples the pixel just inside the tile's left edge at mid-height. It must match the
      // appointment's colour exactly.
      const QPoint probe(static_cast<int>(std::ceil(rect.left() + 1.5)), static_cast<int>(rect.center().y()));
      EXPECT_EQ(frame.pixelColor(probe).rgb(), colors[id].rgb()) << "tile " << id;
      // A hit at the tile's centre must find this same appointment at this scroll position.
      const EventCalendarTapDetails hit = view.hitTest(rect.center());
      EXPECT_EQ(hit.target, Target::appointment) << "tile " << id;
      if (!hit.appointments.empty()) {
        EXPECT_EQ(hit.appointments.front().id, id);
      }
      // Only tiles above the strip count as seen in the cells. After all scroll positions each of
      // the 40 must have been seen there whole.
      if (rect.bottom() <= gridBottom) seenInCells.insert(id);
    }
  }
  EXPECT_EQ(seenInCells.size(), appointments.size());
}

TEST(EventAgendaViewTest, AnAppointmentOverSeveralDaysShowsOnEachOfThem) {
  AppTime::initialize();
  EventAgendaView view;
  // From 1 February 18:00 to 3 February 09:00: three days, each titled with its day number out of
  // three.
  AppointmentModel retreat = appointment(7, "2027-02-01T18:00", "2027-02-03T09:00");
  retreat.name = QStringLiteral("Klausur");
  // Ends exactly at midnight, so it stays on the 5th with its plain name and no day count. The 6th
  // has no tile, which the empty title stands for.
  const AppointmentModel overnight = appointment(8, "2027-02-05T20:00", "2027-02-06T00:00");
  show(view, CalendarViewType::agenda, {retreat, overnight}, QSize(800, 1200));
  struct Case {
    int64_t id;
    QDate day;
    const char* title;
  };
  const std::vector<Case> cases = {
      {7, QDate(2027, 2, 1), "Klausur (Tag 1 / 3)"},
      {7, QDate(2027, 2, 2), "Klausur (Tag 2 / 3)"},
      {7, QDate(2027, 2, 3), "Klausur (Tag 3 / 3)"},
      {7, QDate(2027, 2, 4), ""},
      {8, QDate(2027, 2, 5), "Termin 8"},
      {8, QDate(2027, 2, 6), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(view.tileTitle(c.id, c.day), QString::fromUtf8(c.title))
        << c.day.toString(Qt::ISODate).toStdString();
  // A hit on the middle day's tile reports that day, 2 February, not the start date.
  const EventCalendarTapDetails details = view.hitTest(view.tileRect(7, QDate(2027, 2, 2)).center());
  EXPECT_EQ(details.target, Target::appointment);
  EXPECT_EQ(details.date, QDate(2027, 2, 2));
}

}  // namespace
}  // namespace velmora::test
