// Module pages reached again, as a user goes back and forth: through hits of the global search, the
// rail's tabs and a parish switch. However often a page was reached, one click opens one dialog, and
// an appointment hit opens the calendar on the appointment.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include "app/app_road_fixture.h"
#include "core/shell/main_shell.h"
#include "modules/documents/presentation/command_bar/document_command_bars.h"
#include "modules/events/presentation/appointment_input/appointment_input_content.h"
#include "modules/events/presentation/calendar/event_calendar_views.h"
#include "modules/events/presentation/calendar/event_calendar_widget.h"
#include "modules/events/presentation/main/events_main_commandbar.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/events/state/events_main_provider.h"
#include "modules/search/presentation/full_result_view.h"
#include "modules/search/presentation/search_hit_list.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "platform/router/after_frame.h"
#include "platform/time/clock.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/widgets/super_commandbar_item.h"
#include "shared/dialogs/app_dialog.h"
#include "support/wheel_until_visible.h"

namespace velmora::test {
namespace {

constexpr int64_t kParish = 101;
constexpr int64_t kOtherParish = 102;
constexpr int64_t kReentryAssembly = 1001;  // "Pfarreiversammlung", Thursday 15 January 2026, 19:30
const QDate kReentryAssemblyDay(2026, 1, 15);

class ModuleReentryRoad : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<AppDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
    AppRoadFixture::TearDown();
    AppTime::setClock(nullptr);
  }

  void openSignedIn() {
    openApp();
    ASSERT_TRUE(pumpUntil([&] { return shellFrameShown() && shell()->activeTenantId() == kParish; }, 15000));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  SearchPanelOverlay* box() const { return shell()->titleBar()->findChild<SearchPanelOverlay*>(); }
  QString location() const { return root_->app()->router()->location(); }

  template <typename W>
  W* shown(const QString& name = {}) const {
    for (W* widget : root_->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  EventCalendarWidget* calendarWidget() const { return shown<EventCalendarWidget>(); }
  EventsCalendarController* calendar() {
    return container().read(calendarControllerProvider(*shell()->activeTenantId())).get();
  }
  // The visible windows of the application but its main window: the dialogs a click opened.
  static QList<QWidget*> dialogWindows() {
    QList<QWidget*> windows;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && qobject_cast<QDialog*>(top)) windows << top;
    return windows;
  }
  // The windows holding an appointment editor.
  static QList<AppointmentInputContent*> editors() {
    QList<AppointmentInputContent*> found;
    for (QWidget* window : dialogWindows())
      for (auto* content : window->findChildren<AppointmentInputContent*>()) found << content;
    return found;
  }
  // Whatever a click set going has run: the calls after the frame and what they posted.
  static void settle() {
    for (int round = 0; round < 3; ++round) {
      platform::pumpAfterFrame();
      QCoreApplication::processEvents();
    }
  }
  // Closes the dialogs on screen (none with typed data) and waits until they are gone.
  void closeDialogs() {
    for (QWidget* window : dialogWindows()) static_cast<QDialog*>(window)->reject();
    ASSERT_TRUE(pumpUntil([] { return dialogWindows().isEmpty(); }));
  }

  // From the dashboard: `text` in the title bar's box, Enter, and a click on the hit of the
  // category whose title starts with `title` on the full result page.
  void openHit(const QString& text, SearchCategory category, const QString& title) {
    ASSERT_TRUE(selectTab(AppTabId::dashboard));
    SearchPanelOverlay* search = box();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return search->isEnabled() && search->inputKey() && search->isReady(); }, 15000));
    AppTime::setClock(&clock_);
    search->input()->setFocus(Qt::ShortcutFocusReason);
    search->input()->selectAll();
    QTest::keyClicks(search->input(), text);
    clock_.advance(250);
    QTest::keyClick(search->input(), Qt::Key_Return);
    SearchHitList* hits = nullptr;
    int row = -1;
    ASSERT_TRUE(pumpUntil(
        [&] {
          hits = nullptr;
          FullResultView* page = shown<FullResultView>();
          if (!page || page->headingText().indexOf(text) < 0) return false;
          for (SearchHitList* list : page->lists())
            for (size_t i = 0; i < list->hits().size(); ++i)
              if (list->hits()[i]->category == category && list->hits()[i]->title.startsWith(title)) {
                hits = list;
                row = static_cast<int>(i);
              }
          return hits != nullptr;
        },
        15000))
        << text.toStdString();
    platform::pumpAfterFrame();
    QTest::mouseClick(hits->viewport(), Qt::LeftButton, {},
                      hits->visualRect(hits->model()->index(row, 0)).center());
  }
  // The events tab after an appointment hit: its calendar, with the editor the hit opened (one)
  // closed.
  void openAssemblyHit() {
    ASSERT_NO_FATAL_FAILURE(
        openHit(QStringLiteral("Pfarreiversammlung"), SearchCategory::events, QStringLiteral("Pfarreiversammlung")));
    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/events") && calendarWidget(); }, 15000));
    settle();
    EXPECT_LE(editors().size(), 1);
    closeDialogs();
  }
  QWidget* eventsControl(EventContentCommandKey key) const {
    QWidget* host = shown<QWidget>(QStringLiteral("eventsMainCommandBar"));
    SuperCommandbar* bar = host ? host->findChild<SuperCommandbar*>() : nullptr;
    SuperCommandbarItem* item = bar ? bar->itemFor(key) : nullptr;
    return item ? item->control() : nullptr;
  }
  // Clicks "Neuer Termin" and a tile of the calendar; each opens exactly one editor.
  void expectOneEditorPerClick() {
    QWidget* add = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (add = eventsControl(EventContentCommandKey::newAppointmentButton)); }));
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([] { return !dialogWindows().isEmpty(); }));
    settle();
    EXPECT_EQ(dialogWindows().size(), 1) << "after \"Neuer Termin\"";
    EXPECT_EQ(editors().size(), 1) << "after \"Neuer Termin\"";
    closeDialogs();

    calendar()->pickDate(kReentryAssemblyDay);
    EventCalendarView* view = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      view = calendarWidget() ? calendarWidget()->currentView() : nullptr;
      return view && !view->tileRect(kReentryAssembly, kReentryAssemblyDay).isEmpty();
    }));
    wheelUntilVisible(view, [&] { return view->tileRect(kReentryAssembly, kReentryAssemblyDay); });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->tileRect(kReentryAssembly, kReentryAssemblyDay).center().toPoint());
    ASSERT_TRUE(pumpUntil([] { return !dialogWindows().isEmpty(); }));
    settle();
    EXPECT_EQ(dialogWindows().size(), 1) << "after a click on a tile";
    EXPECT_EQ(editors().size(), 1) << "after a click on a tile";
    closeDialogs();
  }
  void waitForCalendar() {
    ASSERT_TRUE(pumpUntil(
        [&] {
          const auto state = container().read(eventsMainProvider(*shell()->activeTenantId()));
          return calendarWidget() && state.valueOrNull();
        },
        15000));
  }

  platform::FakeClock clock_{QDateTime::currentDateTimeUtc()};
};

// Events from the rail, then the same appointment hit twice over the dashboard's search: one click
// on "Neuer Termin" or on a tile still opens one editor, not one per way into the tab.
TEST_F(ModuleReentryRoad, EventsReachedAgainThroughSearchHitsOpensOneEditorPerClick) {
  openSignedIn();
  ASSERT_TRUE(selectTab(AppTabId::events));
  ASSERT_NO_FATAL_FAILURE(waitForCalendar());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(openAssemblyHit());
  }
  ASSERT_NO_FATAL_FAILURE(waitForCalendar());
  expectOneEditorPerClick();
}

// The other ways back into a module page, each taken twice: the rail, a parish switch and back, a
// document hit (the documents tab, whose "Neues Dokument" opens the first question of a new
// document). One click, one dialog.
TEST_F(ModuleReentryRoad, AModuleReachedAgainOpensOneDialogPerClick) {
  openSignedIn();
  struct Case {
    const char* way;
    std::function<void()> reach;
    std::function<void()> click;  // opens the page's dialog and checks there is one
  };
  const auto eventsClick = [&] {
    ASSERT_NO_FATAL_FAILURE(waitForCalendar());
    expectOneEditorPerClick();
  };
  const Case cases[] = {
      {"events through the rail",
       [&] {
         ASSERT_TRUE(selectTab(AppTabId::events));
         ASSERT_TRUE(selectTab(AppTabId::dashboard));
         ASSERT_TRUE(selectTab(AppTabId::events));
       },
       eventsClick},
      {"events after a parish switch and back",
       [&] {
         ASSERT_TRUE(enterTab(kOtherParish, AppTabId::events, QLocale(QLocale::German, QLocale::Switzerland)));
         ASSERT_TRUE(enterTab(kParish, AppTabId::events, QLocale(QLocale::German, QLocale::Switzerland)));
       },
       eventsClick},
      {"documents through a document hit",
       [&] {
         ASSERT_NO_FATAL_FAILURE(openHit(QStringLiteral("Bericht"), SearchCategory::documents, QStringLiteral("Bericht")));
         ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/")); }, 15000));
       },
       [&] {
         QAbstractButton* add = nullptr;
         ASSERT_TRUE(pumpUntil(
             [&] {
               QWidget* host = shown<QWidget>(QStringLiteral("documentsMainCommandBar"));
               SuperCommandbar* bar = host ? host->findChild<SuperCommandbar*>() : nullptr;
               SuperCommandbarItem* item = bar ? bar->itemFor(DocumentMainCommandKey::addFile) : nullptr;
               add = item ? qobject_cast<QAbstractButton*>(item->control()) : nullptr;
               return add && add->isEnabled();
             },
             15000));
         QTest::mouseClick(add, Qt::LeftButton);
         ASSERT_TRUE(pumpUntil([] { return !dialogWindows().isEmpty(); }));
         settle();
         EXPECT_EQ(dialogWindows().size(), 1);
         closeDialogs();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    for (int round = 0; round < 2; ++round) ASSERT_NO_FATAL_FAILURE(c.reach());
    ASSERT_NO_FATAL_FAILURE(c.click());
  }
}

// An appointment hit opens the calendar on the appointment's day (its week, or its month in the
// month view) with the day selected, and the appointment's editor, once.
TEST_F(ModuleReentryRoad, AnAppointmentHitOpensTheCalendarOnTheAppointment) {
  openSignedIn();
  ASSERT_TRUE(selectTab(AppTabId::events));
  ASSERT_NO_FATAL_FAILURE(waitForCalendar());
  for (const CalendarViewType view : {CalendarViewType::week, CalendarViewType::month}) {
    SCOPED_TRACE(static_cast<int>(view));
    calendar()->setView(view);
    // The calendar shows another month before.
    calendar()->pickDate(AppTime::now().date().addMonths(3));
    ASSERT_NO_FATAL_FAILURE(
        openHit(QStringLiteral("Pfarreiversammlung"), SearchCategory::events, QStringLiteral("Pfarreiversammlung")));
    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/events") && !editors().isEmpty(); }, 15000));
    settle();
    ASSERT_EQ(editors().size(), 1);
    EXPECT_EQ(editors().front()->key().appointmentId, kReentryAssembly);
    EXPECT_EQ(calendar()->selectedDate(), kReentryAssemblyDay);
    EXPECT_EQ(calendar()->view(), view);
    closeDialogs();
    EventCalendarView* shownView = calendarWidget()->currentView();
    EXPECT_FALSE(shownView->tileRect(kReentryAssembly, kReentryAssemblyDay).isEmpty())
        << "the appointment is not in sight";
    const std::vector<QDate> dates = shownView->content().dates;
    EXPECT_NE(std::find(dates.begin(), dates.end(), kReentryAssemblyDay), dates.end());
  }
}

}  // namespace
}  // namespace velmora::test
