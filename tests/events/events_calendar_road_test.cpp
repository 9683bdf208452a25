// The events calendar as a user meets it on the whole application: the views chosen in the
// command bar, keys moving the selected day and paging, a click on a tile opening the
// appointment, a double click on a free slot starting a new one, "+N" opening the day and Escape
// going back; tiles, week labels and day labels readable in the usual and the smallest window; and
// screenshots of every view in both themes and the four languages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "app/app_road_fixture.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/theme_provider.h"
#include "events/evening_overlap.h"
#include "core/shell/main_shell.h"
#include "events/tile_title_words.h"
#include "modules/events/presentation/appointment_input/appointment_input_content.h"
#include "modules/events/presentation/calendar/event_appointment_tile.h"
#include "modules/events/presentation/calendar/event_calendar_widget.h"
#include "modules/events/presentation/main/events_main_commandbar.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/events/state/events_main_provider.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "support/screenshots.h"
#include "support/wheel_until_visible.h"

namespace velmora::test {
namespace {

// Appointment ids in the seeded data; the tests find each tile by one of these ids together with a
// day, through tileRect or tilePlacement.
constexpr int64_t kAssembly = 1001;       // Thursday 15 January 2026, 19:30, Grosser Saal
constexpr int64_t kChoir = 1002;          // Tuesdays 19:00, Sitzungszimmer
constexpr int64_t kSundayService = 1003;  // Sundays 10:00, Kirchenraum
constexpr int64_t kRehearsal = 2001;      // the same evening, 19:00 to 21:00
// openCalendar picks this day, so every test starts on its week in the week view.
const QDate kAssemblyDay(2026, 1, 15);

// The fixture's helpers look up the visible widgets afresh on each call instead of keeping
// pointers, because the command bar and its controls are built anew when the view changes.
class EventsCalendarRoad : public AppRoadFixture {
 protected:
  // The base SetUp runs first, then the tokens are stored, all before any test opens the app.
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }

  // Three daily series begun in December: more on every January day than a month cell shows.
  void addDailySeries() {
    // Reads tenant 101's stored appointments, appends three daily series and writes the whole
    // array back; it must run before openCalendar so the app loads them.
    QJsonArray appointments = backend().store().records(101, QStringLiteral("appointments"));
    // The ids run 1101, 1102, 1103; each id also serves as its series' recurrenceId, and
    // PlusNOpensTheDay looks for tile 1101.
    int id = 1101;
    for (const char* start : {"1764572400000", "1764586800000", "1764601200000"}) {
      // Each start string is parsed as milliseconds; the end is 3'600'000 ms later, so each
      // occurrence lasts one hour.
      const qint64 begin = QByteArray(start).toLongLong();
      appointments.append(QJsonObject{{QStringLiteral("id"), id},
                                      {QStringLiteral("tenantId"), 101},
                                      {QStringLiteral("roomId"), 12},
                                      {QStringLiteral("name"), QStringLiteral("Tagesdienst %1").arg(id)},
                                      {QStringLiteral("txtIdAppointmentTyp"), 2},
                                      {QStringLiteral("startTime"), QString::number(begin)},
                                      {QStringLiteral("endTime"), QString::number(begin + 3'600'000)},
                                      {QStringLiteral("recurrenceId"), id},
                                      {QStringLiteral("recrrencePattern"), QStringLiteral("FREQ=DAILY")},
                                      {QStringLiteral("userId"), 7}});
      // Moves to the next id, so no two series share an id or a recurrenceId.
      ++id;
    }
    // put replaces the stored list with the extended copy, keeping the seeded appointments that
    // were read above.
    backend().store().put(101, QStringLiteral("appointments"), appointments);
  }

  // A choir concert rehearsal over the assembly's evening: two tiles side by side, long titles.
  void addEveningOverlap() {
    // The shared helper adds the rehearsal under id kRehearsal; the readability test then scrolls
    // to that tile.
    addEveningRehearsal(backend(), kRehearsal);
  }

  // The events tab with its calendar on the week of the assembly (the user went there before).
  void openCalendar() {
    // A failed ASSERT here returns only from this helper; the calling test keeps running without a
    // calendar.
    ASSERT_TRUE(openAppOnTab(AppTabId::events));
    // The active tenant is dereferenced unchecked; calendar() and the provider reads below are
    // keyed by it.
    tenant_ = *shell()->activeTenantId();
    // The first load of the tab can be slow, so both waits allow 15000 ms.
    ASSERT_TRUE(pumpUntil([&] { return widget() != nullptr; }, 15000));
    ASSERT_TRUE(pumpUntil(
        [&] {
          // Waits until the provider holds data with at least one appointment, so the date picked
          // below lands on loaded appointments.
          const auto state = container().read(eventsMainProvider(tenant_));
          return state.valueOrNull() && !state.valueOrNull()->appointments.empty();
        },
        15000));
    // After moving to the assembly's day, the wait only ends once the time grid has laid out that
    // tile with a non-empty rectangle.
    calendar()->pickDate(kAssemblyDay);
    ASSERT_TRUE(
        pumpUntil([&] { return !widget()->timeGridView()->tileRect(kAssembly, kAssemblyDay).isEmpty(); }));
  }

  // Returns the first visible child of root_ of type W with the given object name, where an empty
  // name matches any, or nullptr. Hidden instances of the same type are skipped.
  template <typename W>
  W* shown(const QString& name = {}) const {
    for (W* widget : root_->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  EventCalendarWidget* widget() const { return shown<EventCalendarWidget>(); }
  // Reads the controller for tenant_ on each call; the raw pointer is taken from the provider's
  // shared value.
  EventsCalendarController* calendar() { return container().read(calendarControllerProvider(tenant_)).get(); }
  // The bar sits under the host named "eventsMainCommandBar"; while that host is hidden or missing
  // the result is null.
  SuperCommandbar* bar() const {
    QWidget* host = shown<QWidget>(QStringLiteral("eventsMainCommandBar"));
    return host ? host->findChild<SuperCommandbar*>() : nullptr;
  }
  // Null while the bar or the item for this key is missing, which is why callers poll until the
  // control exists.
  QWidget* control(EventContentCommandKey key) const {
    SuperCommandbarItem* item = bar() ? bar()->itemFor(key) : nullptr;
    return item ? item->control() : nullptr;
  }
  // The appointment editor the request opened: seen on screen, then closed with its close button.
  void closeOpenedEditor() {
    // The editor opens in its own window, so each pump scans every top-level widget and keeps the
    // last visible editor found.
    AppointmentInputContent* editor = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      editor = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* content : top->findChildren<AppointmentInputContent*>())
          if (content->isVisible()) editor = content;
      return editor != nullptr;
    }));
    // The window is taken before the click so its closing can be awaited; the next request must
    // not find this editor still open.
    QWidget* dialog = editor->window();
    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !dialog->isVisible(); }));
  }
  // qobject_cast gives null if the dropdown's control is missing or is not a combo box.
  QComboBox* viewChooser() const {
    return qobject_cast<QComboBox*>(control(EventContentCommandKey::calendarModeDropdown));
  }

  // Stays 0 until openCalendar reads the active tenant.
  int64_t tenant_ = 0;
};

// The view chooser's entries run Tag, Woche, Arbeitswoche, Monat, Agenda: starting on Woche, three
// Down keys reach Agenda and four Up keys go back to Tag. Day, week and work week all share the
// time grid widget.
TEST_F(EventsCalendarRoad, TheCommandBarSwitchesViewsAndPages) {
  openCalendar();
  ASSERT_TRUE(pumpUntil([&] { return viewChooser() != nullptr; }));
  EXPECT_EQ(viewChooser()->currentText(), QStringLiteral("Woche"));
  struct Step {
    Qt::Key key;
    CalendarViewType view;
    const char* label;
    const char* widget;
  };
  const std::vector<Step> steps = {
      {Qt::Key_Down, CalendarViewType::workWeek, "Arbeitswoche", "eventTimeGridView"},
      {Qt::Key_Down, CalendarViewType::month, "Monat", "eventMonthView"},
      {Qt::Key_Down, CalendarViewType::agenda, "Agenda", "eventAgendaView"},
      {Qt::Key_Up, CalendarViewType::month, "Monat", "eventMonthView"},
      {Qt::Key_Up, CalendarViewType::workWeek, "Arbeitswoche", "eventTimeGridView"},
      {Qt::Key_Up, CalendarViewType::week, "Woche", "eventTimeGridView"},
      {Qt::Key_Up, CalendarViewType::day, "Tag", "eventTimeGridView"},
  };
  for (const Step& step : steps) {
    // The chooser is looked up again on every step because the bar is rebuilt for each view.
    QComboBox* chooser = viewChooser();
    ASSERT_NE(chooser, nullptr);
    // Focus goes to the chooser first so the arrow key reaches it.
    chooser->setFocus();
    QTest::keyClick(chooser, step.key);
    // Each step waits for the controller's view, then for the visible widget, then for the
    // chooser's text; the label is added to the failure message.
    ASSERT_TRUE(pumpUntil([&] { return calendar()->view() == step.view; })) << step.label;
    ASSERT_TRUE(pumpUntil([&] {
      return widget()->currentView()->isVisible() &&
             widget()->currentView()->objectName() == QLatin1String(step.widget);
    })) << step.label;
    ASSERT_TRUE(pumpUntil(
        [&] { return viewChooser() && viewChooser()->currentText() == QLatin1String(step.label); }));
  }
  // The day view: the assembly's day; "Vor" and "Zurück" page a day, "Heute" comes back to today.
  EXPECT_FALSE(widget()->currentView()->tileRect(kAssembly, kAssemblyDay).isEmpty());
  // The day view is now on the assembly's day; "Vor" moves to the 16th, where the assembly has no
  // tile.
  QTest::mouseClick(control(EventContentCommandKey::nextButton), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return calendar()->displayDate() == kAssemblyDay.addDays(1); }));
  EXPECT_TRUE(widget()->currentView()->tileRect(kAssembly, kAssemblyDay).isEmpty());
  // Two clicks on "Zurück" go from the 16th back to the 14th, one day before the assembly.
  QTest::mouseClick(control(EventContentCommandKey::prevButton), Qt::LeftButton);
  QTest::mouseClick(control(EventContentCommandKey::prevButton), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return calendar()->displayDate() == kAssemblyDay.addDays(-1); }));
  QTest::mouseClick(control(EventContentCommandKey::todayButton), Qt::LeftButton);
  // "Heute" goes to the application's current date, which AppTime supplies.
  ASSERT_TRUE(pumpUntil([&] { return calendar()->displayDate() == AppTime::now().date(); }));
}

// Choosing a view with the keyboard keeps the keyboard on the chooser: the bar is made anew for the
// view, and the focus does not move on to another pane (the drawer's "Anzeigen").
TEST_F(EventsCalendarRoad, ChoosingAViewKeepsTheKeyboardOnTheChooser) {
  openCalendar();
  // The window must really be active, or focus changes and key events do not follow real use.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  ASSERT_TRUE(pumpUntil([&] { return viewChooser() != nullptr; }));
  viewChooser()->setFocus(Qt::TabFocusReason);
  for (const char* label : {"Arbeitswoche", "Monat", "Agenda"}) {
    SCOPED_TRACE(label);
    ASSERT_TRUE(viewChooser()->hasFocus());
    // The key goes to whatever widget the application reports as focused, not straight to the
    // chooser, so a focus move would show up.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_TRUE(
        pumpUntil([&] { return viewChooser() && viewChooser()->currentText() == QLatin1String(label); }));
    // On failure, the message names the class and the object name of the widget that holds the
    // focus instead.
    ASSERT_TRUE(pumpUntil([&] { return viewChooser()->hasFocus(); }))
        << "the focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing")
        << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    // Five more rounds of events give a deferred focus move the chance to happen before focus is
    // checked again.
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_TRUE(viewChooser()->hasFocus());
  }
}

TEST_F(EventsCalendarRoad, KeysMoveTheSelectedDayAndPageTheView) {
  openCalendar();
  EventCalendarView* view = widget()->currentView();
  // A click at 9:00 on the assembly's day selects it and gives the view keyboard focus.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->pointOfDay(kAssemblyDay, 9).toPoint());
  ASSERT_TRUE(view->hasFocus());
  struct Step {
    Qt::Key key;
    QDate selected;
    QDate shown;
  };
  // Left and Right move the selection by a day and Up and Down by a week; Down to the 22nd brings
  // the next week into view. PageDown and PageUp move only the page by a week and keep the
  // selected day.
  const std::vector<Step> steps = {
      {Qt::Key_Right, kAssemblyDay.addDays(1), kAssemblyDay},
      {Qt::Key_Left, kAssemblyDay, kAssemblyDay},
      {Qt::Key_Down, kAssemblyDay.addDays(7), kAssemblyDay.addDays(7)},  // the next week comes into view
      {Qt::Key_Up, kAssemblyDay, kAssemblyDay},
      {Qt::Key_PageDown, kAssemblyDay, kAssemblyDay.addDays(7)},
      {Qt::Key_PageUp, kAssemblyDay, kAssemblyDay},
  };
  for (const Step& step : steps) {
    QTest::keyClick(widget()->currentView(), step.key);
    ASSERT_TRUE(pumpUntil([&] { return calendar()->selectedDate() == step.selected; })) << step.key;
    ASSERT_TRUE(pumpUntil([&] {
      // A step passes once the day that should be shown is among the dates the view currently
      // shows.
      const std::vector<QDate> dates = widget()->currentView()->content().dates;
      return std::find(dates.begin(), dates.end(), step.shown) != dates.end();
    })) << step.key;
  }
  // The date picker follows the shown week.
  ASSERT_TRUE(pumpUntil([&] {
    auto* picker = qobject_cast<QAbstractButton*>(control(EventContentCommandKey::calendarDatePicker));
    return picker && picker->text().contains(QStringLiteral("Januar 2026"));
  }));
}

TEST_F(EventsCalendarRoad, TilesOpenTheirAppointmentAndFreeSlotsANewOne) {
  openCalendar();
  // The spy records every editor request, so each action below waits for the count to rise by one.
  QSignalSpy requests(calendar(), &EventsCalendarController::appointmentEditorRequested);
  EventCalendarView* view = widget()->currentView();
  // Scrolls the time grid until the tile's rectangle is in view; the next assert checks that the
  // tile's centre lies inside the viewport.
  wheelUntilVisible(view, [&] { return view->tileRect(kAssembly, kAssemblyDay); });
  const QRectF tile = view->tileRect(kAssembly, kAssemblyDay);
  ASSERT_TRUE(QRectF(view->viewport()->rect()).contains(tile.center()));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, tile.center().toPoint());
  ASSERT_TRUE(pumpUntil([&] { return requests.count() == 1; }));
  closeOpenedEditor();
  // The request is the signal's first argument; for a click on a tile it carries the appointment.
  auto request = requests.last().at(0).value<CalendarOpenRequest>();
  ASSERT_TRUE(request.appointment);
  EXPECT_EQ(request.appointment->id, kAssembly);
  EXPECT_EQ(request.appointment->name, QStringLiteral("Pfarreiversammlung"));

  // A series' occurrence opens with the occurrence's own day.
  const QDate tuesday(2026, 1, 13);
  // The choir's occurrence on Tuesday the 13th: the request must carry that day as its start date.
  wheelUntilVisible(view, [&] { return view->tileRect(kChoir, tuesday); });
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->tileRect(kChoir, tuesday).center().toPoint());
  ASSERT_TRUE(pumpUntil([&] { return requests.count() == 2; }));
  closeOpenedEditor();
  request = requests.last().at(0).value<CalendarOpenRequest>();
  ASSERT_TRUE(request.appointment);
  EXPECT_EQ(request.appointment->id, kChoir);
  EXPECT_EQ(request.appointment->start.date(), tuesday);

  // A double click on a free slot: an hour from the slot's start.
  const QDate friday(2026, 1, 16);
  // A 1x1 rectangle at 14:00 on Friday is enough for wheelUntilVisible to bring the slot into
  // view.
  wheelUntilVisible(view, [&] { return QRectF(view->pointOfDay(friday, 14), QSizeF(1, 1)); });
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->pointOfDay(friday, 14).toPoint());
  ASSERT_TRUE(pumpUntil([&] { return requests.count() == 3; }));
  closeOpenedEditor();
  request = requests.last().at(0).value<CalendarOpenRequest>();
  // No appointment, because the click was on an empty slot: 14:00 to 15:00 on the 16th.
  EXPECT_FALSE(request.appointment);
  EXPECT_EQ(request.start, AppTime::fromWallClock(friday, QTime(14, 0)));
  EXPECT_EQ(request.end, AppTime::fromWallClock(friday, QTime(15, 0)));

  // "Neuer Termin" starts one on the selected day.
  QTest::mouseClick(control(EventContentCommandKey::newAppointmentButton), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return requests.count() == 4; }));
  closeOpenedEditor();
  request = requests.last().at(0).value<CalendarOpenRequest>();
  EXPECT_FALSE(request.appointment);
  EXPECT_EQ(request.start, AppTime::fromWallClock(friday));
}

// "Neuer Termin" starts on the selected day while the page shows it. "Vor", "Zurück" and "Heute"
// move only the page: once the selected day is off it, the new appointment starts on the day shown,
// never on a day the user no longer sees.
TEST_F(EventsCalendarRoad, ANewAppointmentStartsOnTheSelectedDayOnlyWhileThePageShowsIt) {
  openCalendar();
  QSignalSpy requests(calendar(), &EventsCalendarController::appointmentEditorRequested);
  const QDate friday(2026, 1, 16);
  EventCalendarView* view = widget()->currentView();
  // A click at 9:00 selects Friday the 16th, the day the steps below compare against.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->pointOfDay(friday, 9).toPoint());
  ASSERT_TRUE(pumpUntil([&] { return calendar()->selectedDate() == friday; }));
  // Each call builds an action that waits for the control to exist and then clicks it; a failed
  // ASSERT inside it returns only from that action.
  const auto click = [this](EventContentCommandKey key) {
    return [this, key] {
      ASSERT_TRUE(pumpUntil([&] { return control(key) != nullptr; }));
      QTest::mouseClick(control(key), Qt::LeftButton);
    };
  };
  // Down on the chooser moves to the next view: from week to work week, then to month.
  const auto nextView = [this] {
    ASSERT_TRUE(pumpUntil([&] { return viewChooser() != nullptr; }));
    viewChooser()->setFocus();
    QTest::keyClick(viewChooser(), Qt::Key_Down);
  };
  // The last step depends on the real current date: the start stays Friday only if today's month
  // page also shows the 16th of January 2026.
  const QDate today = AppTime::now().date();
  const std::vector<QDate> todaysMonth = visibleDatesOf(CalendarViewType::month, today);
  const bool fridayInTodaysMonth =
      std::find(todaysMonth.begin(), todaysMonth.end(), friday) != todaysMonth.end();
  struct Step {
    const char* what;
    std::function<void()> act;
    CalendarViewType view;
    QDate shown;  // the day the page is on
    QDate start;
  };
  // Trace: the week is on the 16th, so the start is Friday; "Vor" shows the 23rd and the start
  // follows it; "Zurück" brings back the 16th and Friday; another "Zurück" shows the 9th and the
  // start is the 9th. The January month page still shows Friday, so the start is Friday again,
  // while February starts on the 9th of February.
  const std::vector<Step> steps = {
      {"the selected day", [] {}, CalendarViewType::week, friday, friday},
      {"Vor: the next week", click(EventContentCommandKey::nextButton), CalendarViewType::week,
       QDate(2026, 1, 23), QDate(2026, 1, 23)},
      {"Zurück: the selected day's week", click(EventContentCommandKey::prevButton), CalendarViewType::week,
       friday, friday},
      {"Zurück: the week before", click(EventContentCommandKey::prevButton), CalendarViewType::week,
       QDate(2026, 1, 9), QDate(2026, 1, 9)},
      {"Arbeitswoche of the week before", nextView, CalendarViewType::workWeek, QDate(2026, 1, 9),
       QDate(2026, 1, 9)},
      {"Monat: January shows the selected day", nextView, CalendarViewType::month, QDate(2026, 1, 9), friday},
      {"Vor: February", click(EventContentCommandKey::nextButton), CalendarViewType::month, QDate(2026, 2, 9),
       QDate(2026, 2, 9)},
      {"Heute", click(EventContentCommandKey::todayButton), CalendarViewType::month, today,
       fridayInTodaysMonth ? friday : today},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The count before the action, so exactly one new request is expected.
    const int before = static_cast<int>(requests.count());
    step.act();
    // The page has followed the command before the new appointment is asked for.
    ASSERT_TRUE(pumpUntil([&] {
      return calendar()->view() == step.view && calendar()->displayDate() == step.shown &&
             widget()->currentView()->content().anchor == step.shown;
    }));
    QTest::mouseClick(control(EventContentCommandKey::newAppointmentButton), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return requests.count() == before + 1; }));
    closeOpenedEditor();
    const auto request = requests.last().at(0).value<CalendarOpenRequest>();
    EXPECT_FALSE(request.appointment);
    // On failure, the start's ISO date is printed, or "none" when the request has no start.
    EXPECT_EQ(request.start, AppTime::fromWallClock(step.start))
        << (request.start ? request.start->date().toString(Qt::ISODate).toStdString() : "none");
  }
}

// A click on an occurrence of a weekly series: the read-only lines give that occurrence's own day
// and time, not those of the series' first member (Tuesday 6 January).
TEST_F(EventsCalendarRoad, ASeriesOccurrenceShowsItsOwnDayAndTime) {
  openCalendar();
  struct Case {
    QDate day;
    const char* start;
    const char* end;
  };
  // The three cases run out of date order, so the series' first occurrence on the 6th comes
  // between two later ones.
  const Case cases[] = {
      {QDate(2026, 1, 13), "Startdatum: 13.1.2026 19:00", "Enddatum: 13.1.2026 21:00"},
      {QDate(2026, 1, 6), "Startdatum: 6.1.2026 19:00", "Enddatum: 6.1.2026 21:00"},
      {QDate(2026, 1, 20), "Startdatum: 20.1.2026 19:00", "Enddatum: 20.1.2026 21:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
    // Each case moves to the week of its own day; the wait below lasts until the choir's tile is
    // laid out there.
    calendar()->pickDate(c.day);
    EventCalendarView* view = widget()->currentView();
    ASSERT_TRUE(pumpUntil([&] { return !view->tileRect(kChoir, c.day).isEmpty(); }));
    wheelUntilVisible(view, [&] { return view->tileRect(kChoir, c.day); });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->tileRect(kChoir, c.day).center().toPoint());
    QLabel* lines = nullptr;
    // The read-only lines sit in the editor's window, so every top-level widget is searched for a
    // visible, non-empty label with that object name.
    ASSERT_TRUE(pumpUntil([&] {
      lines = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* label : top->findChildren<QLabel*>(QStringLiteral("appointmentReadOnlyLines")))
          if (label->isVisible() && !label->text().isEmpty()) lines = label;
      return lines != nullptr;
    }));
    // The label's text is split at line breaks, and whole lines are compared, so a match inside
    // another line does not count.
    const QStringList shown = lines->text().split(QLatin1Char('\n'));
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.start))) << lines->text().toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.end))) << lines->text().toStdString();
    closeOpenedEditor();
  }
}

// The month view's list under the grid: the day chosen on the month shown; after "Heute" (or
// paging) a day of the month then shown, never the day chosen on another month's page.
TEST_F(EventsCalendarRoad, TheMonthsDayListStaysOnTheMonthShown) {
  openCalendar();
  calendar()->setView(CalendarViewType::month);
  ASSERT_TRUE(pumpUntil([&] { return widget()->currentView() == widget()->monthView(); }));
  EventMonthView* month = widget()->monthView();
  // Samples the viewport's vertical centre line over its bottom 300 px, where the list lies, and
  // turns each appointment hit into an (id, day) pair. Neighbouring rows hitting the same line are
  // merged, so each listed line appears once.
  const auto listed = [&] {
    // Down the list (below the grid), each line's appointment and day.
    std::vector<std::pair<int64_t, QDate>> lines;
    const int height = month->viewport()->height();
    for (int y = height - 300; y < height; ++y) {
      const EventCalendarTapDetails details = month->hitTest(QPointF(month->viewport()->width() / 2.0, y));
      if (details.target != EventCalendarTapDetails::Target::appointment || !details.date) continue;
      const std::pair<int64_t, QDate> line{details.appointments.front().id, *details.date};
      if (lines.empty() || lines.back() != line) lines.push_back(line);
    }
    return lines;
  };
  // A click on the assembly's day lists its evening.
  QTest::mouseClick(month->viewport(), Qt::LeftButton, {}, month->pointOfDay(kAssemblyDay, 0).toPoint());
  ASSERT_TRUE(pumpUntil([&] { return calendar()->selectedDate() == kAssemblyDay; }));
  ASSERT_TRUE(pumpUntil([&] {
    const auto lines = listed();
    return std::find(lines.begin(), lines.end(), std::pair<int64_t, QDate>{kAssembly, kAssemblyDay}) != lines.end();
  }));

  struct Step {
    const char* what;
    EventContentCommandKey button;
  };
  const Step steps[] = {{"Heute", EventContentCommandKey::todayButton},
                        {"a month back", EventContentCommandKey::prevButton},
                        {"a month on", EventContentCommandKey::nextButton}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The display date before the click; the wait ends when the page has moved away from it.
    const std::optional<QDate> before = calendar()->displayDate();
    QTest::mouseClick(control(step.button), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return calendar()->displayDate() != before; }));
    const QDate shown = *calendar()->displayDate();
    // The list is only read once the month view's anchor matches the new display date.
    ASSERT_TRUE(pumpUntil([&] { return month->content().anchor == shown; }));
    for (const auto& [id, day] : listed())
      EXPECT_TRUE(day.year() == shown.year() && day.month() == shown.month())
          << id << " listed on " << day.toString(Qt::ISODate).toStdString() << " under the page of "
          << shown.toString(Qt::ISODate).toStdString();
    // The assembly's line must be listed exactly when the page shown is January 2026.
    const bool chosenShown = kAssemblyDay.year() == shown.year() && kAssemblyDay.month() == shown.month();
    const auto lines = listed();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), std::pair<int64_t, QDate>{kAssembly, kAssemblyDay}) != lines.end(),
              chosenShown);
  }
}

TEST_F(EventsCalendarRoad, PlusNOpensTheDayAndEscapeGoesBackToTheMonth) {
  // The daily series put more appointments on each day than a cell holds, so the 20th gets a "+N"
  // link.
  addDailySeries();
  openCalendar();
  calendar()->setView(CalendarViewType::month);
  ASSERT_TRUE(pumpUntil([&] { return widget()->currentView() == widget()->monthView(); }));
  EventMonthView* month = widget()->monthView();
  const QDate day(2026, 1, 20);
  ASSERT_TRUE(pumpUntil([&] { return !month->moreLinkRect(day).isEmpty(); }));
  QSignalSpy requests(calendar(), &EventsCalendarController::appointmentEditorRequested);
  // A double click on a month cell: start and end the same instant.
  QTest::mouseDClick(month->viewport(), Qt::LeftButton, {}, month->pointOfDay(day, 0).toPoint());
  ASSERT_TRUE(pumpUntil([&] { return requests.count() == 1; }));
  closeOpenedEditor();
  const auto request = requests.last().at(0).value<CalendarOpenRequest>();
  EXPECT_EQ(request.start, AppTime::fromWallClock(day));
  EXPECT_EQ(request.end, request.start);

  // A click on the "+N" link opens that day in the day view; series 1101 then has a tile there and
  // the chooser reads "Tag".
  QTest::mouseClick(month->viewport(), Qt::LeftButton, {}, month->moreLinkRect(day).center().toPoint());
  ASSERT_TRUE(pumpUntil([&] {
    return calendar()->view() == CalendarViewType::day && widget()->currentView() == widget()->timeGridView();
  }));
  EXPECT_EQ(calendar()->displayDate(), day);
  EXPECT_FALSE(widget()->timeGridView()->tileRect(1101, day).isEmpty());
  ASSERT_TRUE(
      pumpUntil([&] { return viewChooser() && viewChooser()->currentText() == QStringLiteral("Tag"); }));
  // The time grid gets the focus so Escape reaches it; Escape leads back to the month view that
  // was shown before.
  widget()->timeGridView()->setFocus();
  QTest::keyClick(widget()->timeGridView(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return calendar()->view() == CalendarViewType::month; }));
  EXPECT_TRUE(month->isVisible());
}

TEST_F(EventsCalendarRoad, TheDrawersChoiceDecidesWhatTheCalendarShows) {
  openCalendar();
  SuperTreeView* tree = shown<SuperTreeView>(QStringLiteral("eventsTree"));
  ASSERT_NE(tree, nullptr);
  // Finds the tree entry with exactly this text anywhere in the tree, returning at most one match.
  const QModelIndexList found =
      tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Kirche St. Martin"),
                           1, Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_FALSE(found.isEmpty());
  // The entry is scrolled into view before its rectangle is clicked.
  tree->scrollTo(found.first());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
  // The view is taken before the change is awaited; the wait ends once the assembly's tile has
  // gone.
  EventCalendarView* view = widget()->currentView();
  ASSERT_TRUE(pumpUntil([&] { return view->tileRect(kAssembly, kAssemblyDay).isEmpty(); }));
  // The church's one room keeps its Sunday service; the choir rehearses elsewhere.
  EXPECT_FALSE(view->tileRect(kSundayService, QDate(2026, 1, 18)).isEmpty());
  EXPECT_TRUE(view->tileRect(kChoir, QDate(2026, 1, 13)).isEmpty());
}

// ---------------------------------------------------------------- screenshots

void calendarScreenshot(QWidget* widget, const QString& name) {
  // Names get the "events-" prefix; the shot waits for layouts and deletions and lands beside the
  // builds.
  saveScreenshot(widget, QStringLiteral("events-") + name, ScreenshotSettle::layoutsAndDeletions,
                 ScreenshotFolder::besideTheBuilds);
}

// Ten shots for five views in two themes, then nine for three views in each of three more
// languages; the first ten show German.
TEST_F(EventsCalendarRoad, ScreenshotsOfEveryViewInBothThemesAndTheFourLanguages) {
  addDailySeries();
  openCalendar();
  const std::vector<std::pair<CalendarViewType, const char*>> views = {
      {CalendarViewType::day, "day"},
      {CalendarViewType::week, "week"},
      {CalendarViewType::workWeek, "workweek"},
      {CalendarViewType::month, "month"},
      {CalendarViewType::agenda, "agenda"}};
  // Ready once the bar exists and its controller has no layout pending, so a shot never catches
  // the bar mid-layout.
  const auto settle = [&] {
    return pumpUntil([&] { return bar() && bar()->controller() && !bar()->controller()->isLayoutPending(); });
  };
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    // flush pushes the theme change through before the views are switched.
    container().notifier(themeControllerProvider).setMode(mode);
    container().flush();
    for (const auto& [type, name] : views) {
      calendar()->setView(type);
      ASSERT_TRUE(pumpUntil([&] { return widget()->currentView()->isVisible(); }));
      ASSERT_TRUE(settle());
      calendarScreenshot(window_.get(),
                         QString::fromLatin1(name) +
                             (mode == ThemeMode::dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    }
  }
  // Back to light for the language shots.
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
  for (const auto& [language, week] :
       {std::pair{"en", "Week"}, std::pair{"fr", "Semaine"}, std::pair{"it", "Settimana"}}) {
    // After the locale change, setting the week view and waiting for the chooser to read the
    // translated "week" shows that the bar was rebuilt in that language.
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
    calendar()->setView(CalendarViewType::week);
    ASSERT_TRUE(pumpUntil([&] {
      return viewChooser() && viewChooser()->currentText() == QLatin1String(week) && widget() &&
             widget()->isVisible();
    })) << language;
    // views[1], views[3] and views[4] are the week, month and agenda.
    for (const auto& [type, name] : {views[1], views[3], views[4]}) {
      calendar()->setView(type);
      ASSERT_TRUE(pumpUntil([&] { return widget()->currentView()->isVisible(); }));
      ASSERT_TRUE(settle());
      calendarScreenshot(window_.get(),
                         QString::fromLatin1(name) + QLatin1Char('-') + QString::fromLatin1(language));
    }
  }
  // Restores the locale the other tests expect.
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
}

// Every tile of the view drawn readably: its time whole and at 9 px or more (else left out for the
// tooltip), no text over another or outside the tile, titles broken between words, a one-line tile
// whose title fits beside its start time showing it whole, and a time-grid tile tall enough for a
// second line showing its whole title.
void expectReadableTiles(const EventCalendarView* view, const std::string& where) {
  // Each tile is an (id, day) pair; a tile without a placement is skipped below.
  const auto tiles = view->shownTiles();
  ASSERT_FALSE(tiles.empty()) << where;
  const QString ellipsis(QChar(0x2026));
  const QFontMetricsF timeMetrics(EventAppointmentTile::timeFont());
  const QFontMetricsF titleMetrics(EventAppointmentTile::titleFont());
  for (const auto& [id, day] : tiles) {
    const auto placement = view->tilePlacement(id, day);
    if (!placement) continue;
    const std::string what =
        where + " tile " + std::to_string(id) + " on " + day.toString(Qt::ISODate).toStdString();
    ASSERT_FALSE(placement->title.empty()) << what;
    for (const auto& line : placement->time) {
      EXPECT_FALSE(line.text.contains(ellipsis)) << what << ": " << line.text.toStdString();
      // A time line's scale times 11 must reach 9: a scale of 0.82 gives 9.02 and passes, while
      // 0.8 gives 8.8 and fails. The 1e-6 absorbs rounding.
      EXPECT_GE(line.scale * 11, 9 - 1e-6) << what << ": " << line.text.toStdString();
    }
    const QString title = view->tileTitle(id, day);
    QStringList titleLines;
    for (const auto& line : placement->title) titleLines << line.text;
    EXPECT_TRUE(titleBrokenBetweenWords(placement->title, title))
        << what << ": " << titleLines.join(QLatin1Char('|')).toStdString();
    // The title's single line starts above the bottom of the last time line, so the two sit side
    // by side; tiles with a week label are left out.
    if (!placement->time.empty() && placement->title.size() == 1 &&
        placement->title.front().box.top() < placement->time.back().box.bottom() && !placement->weekLabel) {
      // One line: when the start time and the whole title fit it side by side, the title shows whole.
      const double room = placement->frame.width() - 8 - (placement->repeatIcon.isEmpty() ? 0 : 16);
      if (timeMetrics.horizontalAdvance(QStringLiteral("00:00")) + 4 + titleMetrics.horizontalAdvance(title) +
              1 <=
          room) {
        EXPECT_EQ(placement->title.front().text, title) << what;
      }
    }
    // Time, title and description lines are gathered into one list, so containment and overlap are
    // checked across all of them.
    std::vector<EventAppointmentTile::PlacedText> texts = placement->time;
    texts.insert(texts.end(), placement->title.begin(), placement->title.end());
    texts.insert(texts.end(), placement->description.begin(), placement->description.end());
    for (size_t i = 0; i < texts.size(); ++i) {
      // The frame is widened by 0.01 on every side, so text lying exactly on the edge still counts
      // as inside.
      EXPECT_TRUE(placement->frame.adjusted(-0.01, -0.01, 0.01, 0.01).contains(texts[i].box))
          << what << ": \"" << texts[i].text.toStdString() << "\" leaves the tile";
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(texts[i].box.adjusted(0.01, 0.01, -0.01, -0.01).intersects(texts[j].box))
            << what << ": \"" << texts[i].text.toStdString() << "\" over \"" << texts[j].text.toStdString() << '"';
    }
    // An hour or more in the time grid (not the one-line band above it), wide enough for its
    // longest word: room for the whole title.
    if (!qobject_cast<const EventTimeGridView*>(view) || placement->frame.height() < 90) continue;
    double longestWord = 0;
    for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      longestWord = std::max(longestWord, titleMetrics.horizontalAdvance(word));
    if (longestWord > placement->frame.width() - 8) continue;
    // Spaces are removed from both sides before comparing, so only the title's characters and
    // their order matter, not where the lines break; the copy keeps title unchanged.
    QString read = titleLines.join(QLatin1Char(' '));
    EXPECT_EQ(read.remove(QLatin1Char(' ')), QString(title).remove(QLatin1Char(' '))) << what;
  }
}

TEST_F(EventsCalendarRoad, TilesAndLabelsStayReadableInTheUsualAndTheSmallestWindow) {
  addEveningOverlap();
  openCalendar();
  const auto settle = [&] {
    return pumpUntil([&] { return bar() && bar()->controller() && !bar()->controller()->isLayoutPending(); });
  };
  struct Language {
    const char* locale;
    AppLanguage language;
    const char* week;
  };
  // The usual size first, then the smallest, each run in German and French.
  for (const QSize size : {QSize(1280, 820), QSize(1050, 600)}) {
    window_->resize(size);
    for (const Language& language : {Language{"de_CH", AppLanguage::de, "Woche"},
                                     Language{"fr", AppLanguage::fr, "Semaine"}}) {
      container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language.locale)));
      calendar()->setView(CalendarViewType::week);
      // The chooser's translated "week" label and the view's content language show that the locale
      // change has reached both the bar and the calendar.
      ASSERT_TRUE(pumpUntil([&] {
        return viewChooser() && viewChooser()->currentText() == QLatin1String(language.week) && widget() &&
               widget()->isVisible() && widget()->currentView()->content().language == language.language;
      })) << language.locale;
      for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        container().notifier(themeControllerProvider).setMode(mode);
        container().flush();
        for (const CalendarViewType type : {CalendarViewType::week, CalendarViewType::month, CalendarViewType::agenda}) {
          calendar()->setView(type);
          ASSERT_TRUE(pumpUntil([&] { return widget()->currentView()->isVisible(); }));
          ASSERT_TRUE(settle());
          EventCalendarView* view = widget()->currentView();
          // The name follows the view, the first two letters of the locale, the window width and
          // the theme, for example "events-readable-month-fr-1050-dark".
          const QString name =
              QStringLiteral("events-readable-%1-%2-%3-%4")
                  .arg(type == CalendarViewType::week ? QStringLiteral("week")
                       : type == CalendarViewType::month ? QStringLiteral("month")
                                                         : QStringLiteral("agenda"),
                       QString::fromLatin1(language.locale).left(2), QString::number(size.width()),
                       mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"));
          const std::string where = name.toStdString();
          if (type == CalendarViewType::week) {
            // Only in the week view is the overlapping rehearsal scrolled into view, so its
            // side-by-side tiles are among those checked.
            wheelUntilVisible(view, [&] { return view->tileRect(kRehearsal, kAssemblyDay); });
            ASSERT_FALSE(view->tileRect(kRehearsal, kAssemblyDay).isEmpty()) << where;
          }
          expectReadableTiles(view, where);
          if (auto* month = qobject_cast<EventMonthView*>(view)) {
            // Each week's label whole along its rail, drawn at 7 px or more.
            const auto& dates = month->content().dates;
            // Row r covers dates r*7 to r*7+6, so the rail's label spans its week's first and last
            // days.
            for (int row = 0; row < month->rows(); ++row) {
              const QRectF box = month->weekRailRect(row);
              const QDate first = dates[static_cast<size_t>(row * 7)];
              const QDate last = dates[static_cast<size_t>(row * 7 + 6)];
              const WeekRailLabel label = weekRailLabel(box.size(), first, last, language.language);
              // The lines joined must equal the full text, so no words are dropped from the label.
              EXPECT_EQ(label.lines.join(QLatin1Char(' ')), weekRailText(first, last, language.language))
                  << where << " row " << row;
              // The label's width is measured against the rail's height less 12 and its height
              // against the rail's width, matching text that runs along the rail.
              EXPECT_LE(label.size.width() * label.scale, box.height() - 12 + 0.01) << where << " row " << row;
              EXPECT_LE(label.size.height() * label.scale, box.width() + 0.01) << where << " row " << row;
              EXPECT_GE(label.font.pixelSize() * label.scale, 7.0) << where << " row " << row;
            }
          }
          if (auto* agenda = qobject_cast<EventAgendaView*>(view)) {
            // The days' labels one below the other, clear of each other and of the tiles.
            std::vector<QDate> days;
            for (const auto& [id, day] : agenda->shownTiles())
              if (days.empty() || days.back() != day) days.push_back(day);
            ASSERT_GE(days.size(), 3u) << where;
            for (size_t i = 0; i + 1 < days.size(); ++i) {
              const QRectF label = agenda->dayLabelRect(days[i]);
              const QRectF next = agenda->dayLabelRect(days[i + 1]);
              EXPECT_FALSE(label.isEmpty()) << where;
              // Each day's label must end at least 4 above the top of the next day's label.
              EXPECT_LE(label.bottom() + 4, next.top())
                  << where << ": " << days[i].toString(Qt::ISODate).toStdString() << " and "
                  << days[i + 1].toString(Qt::ISODate).toStdString();
            }
            // No tile may overlap any day label, its own day's label included.
            for (const auto& [id, day] : agenda->shownTiles())
              for (const QDate& labelled : days)
                EXPECT_FALSE(agenda->tileRect(id, day).intersects(agenda->dayLabelRect(labelled))) << where;
          }
          // These shots go to this build's own folder rather than beside the builds.
          saveScreenshot(window_.get(), name, ScreenshotSettle::layoutsAndDeletions, ScreenshotFolder::ofThisBuild);
        }
      }
    }
  }
  // Restores the light theme and the German locale for the tests that follow.
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
  container().flush();
}

}  // namespace
}  // namespace velmora::test
