/*
 * Keeps the three calendar views in one stacked layout and shows whichever the tenant's calendar
 * controller names. refresh takes the language and appointments from the providers, and
 * showController picks the view and hands it fresh content. It runs on every provider change and
 * on every view, display-date or selected-date signal of the controller. Taps, double taps and
 * keys from any view come back here as controller calls: select a date, page, open the editor, or
 * jump to a day and back.
 */
#include "modules/events/presentation/calendar/event_calendar_widget.h"

#include <QStackedLayout>

#include <algorithm>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/app_time.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/events/state/events_main_provider.h"
#include "platform/state/provider_container.h"

namespace velmora {

namespace {

// These three types share EventTimeGridView. The same test sets which view is shown, gives new
// appointments an hour's length, and gives Enter on a day an 8:00 start.
bool isTimeGridView(CalendarViewType view) {
  return view == CalendarViewType::day || view == CalendarViewType::week ||
         view == CalendarViewType::workWeek;
}

}  // namespace

EventCalendarWidget::EventCalendarWidget(int64_t tenantId, platform::ProviderContainer* container,
                                         QWidget* parent)
    : QWidget(parent),
      tenantId_(tenantId),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("eventCalendarWidget"));
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  timeGrid_ = new EventTimeGridView(this);
  month_ = new EventMonthView(this);
  agenda_ = new EventAgendaView(this);
  calendar_ = container->read(calendarControllerProvider(tenantId));
  for (EventCalendarView* view :
       {static_cast<EventCalendarView*>(timeGrid_), static_cast<EventCalendarView*>(month_),
        static_cast<EventCalendarView*>(agenda_)}) {
    stack_->addWidget(view);
    connect(view, &EventCalendarView::tapped, this, &EventCalendarWidget::onTapped);
    // All three views are wired the same way, so each handler checks the controller's current view
    // rather than the sender.
    connect(view, &EventCalendarView::doubleTapped, this, [this](const EventCalendarTapDetails& details) {
      // Double taps open a free slot in every view but the schedule.
      if (calendar_->view() != CalendarViewType::agenda) openFreeSlot(details);
    });
    connect(view, &EventCalendarView::moveSelection, this, &EventCalendarWidget::moveSelection);
    connect(view, &EventCalendarView::pageRequested, this, [this](int direction) {
      const QDate today = AppTime::now().date();
      if (direction < 0) {
        calendar_->backward(today);
      } else {
        calendar_->forward(today);
      }
    });
    connect(view, &EventCalendarView::openRequested, this, [this](const EventCalendarTapDetails& details) {
      // Enter opens the first appointment under the point. Otherwise it opens a new one on the
      // point's date: at 8:00 in the time grid, at midnight with no length elsewhere.
      if (details.target == EventCalendarTapDetails::Target::appointment && !details.appointments.empty()) {
        openAppointment(details.appointments.front());
      } else if (details.date) {
        openNewAppointment(*details.date,
                           isTimeGridView(calendar_->view()) ? std::optional(QTime(8, 0)) : std::nullopt);
      }
    });
    connect(view, &EventCalendarView::backRequested, this, [this] {
      // Escape does nothing unless a "+N" jump recorded a view to return to.
      if (!returnView_) return;
      const CalendarViewType back = *returnView_;
      // The return view is cleared before switching, so a second Escape finds nothing.
      returnView_.reset();
      calendar_->setView(back);
    });
  }
  const auto follow = [this] { showController(); };
  connect(calendar_.get(), &EventsCalendarController::viewChanged, this, follow);
  connect(calendar_.get(), &EventsCalendarController::displayDateChanged, this, follow);
  connect(calendar_.get(), &EventsCalendarController::selectedDateChanged, this, follow);
  // Called only once the views and calendar_ exist, since refresh, the binding's callback, uses
  // both.
  binding_.rebuild();
}

EventCalendarView* EventCalendarWidget::currentView() const {
  return static_cast<EventCalendarView*>(stack_->currentWidget());
}

void EventCalendarWidget::refresh() {
  language_ = languageOf(*binding_.watch(appLocalizationsProvider));
  const auto state = binding_.watch(eventsMainProvider(tenantId_));
  // While the main state holds no value, the appointments last seen stay on show.
  if (const EventsMainState* value = state.valueOrNull()) appointments_ = value->appointments;
  showController();
}

void EventCalendarWidget::showController() {
  const CalendarViewType view = calendar_->view();
  const QDate today = AppTime::now().date();
  const QDate anchor = calendar_->displayDateOr(today);
  EventCalendarView* shown = agenda_;
  if (isTimeGridView(view)) {
    timeGrid_->setViewType(view);
    shown = timeGrid_;
  } else if (view == CalendarViewType::month) {
    shown = month_;
  }
  // Focus is read before the stack switches, so keyboard focus moves to the newly shown view.
  const bool hadFocus = currentView() && currentView()->hasFocus();
  stack_->setCurrentWidget(shown);
  shown->setContent({.appointments = appointments_,
                     .dates = visibleDatesOf(view, anchor),
                     .anchor = anchor,
                     .selected = calendar_->selectedDate(),
                     .today = today,
                     .language = language_});
  if (hadFocus) shown->setFocus(Qt::OtherFocusReason);
  // Leaving the day view forgets the "+N" return, so Escape only goes back from the day that link
  // opened.
  if (view != CalendarViewType::day) returnView_.reset();
}

void EventCalendarWidget::onTapped(const EventCalendarTapDetails& details) {
  using Target = EventCalendarTapDetails::Target;
  switch (details.target) {
    case Target::appointment:
      if (!details.appointments.empty()) openAppointment(details.appointments.front());
      return;
    case Target::moreLink:
      if (details.date) goToDayView(*details.date);
      return;
    // These three targets share one path: a tap on a cell, the all-day band or a header selects
    // the tapped date.
    case Target::calendarCell:
    case Target::allDayPanel:
    case Target::viewHeader:
      // The selection follows the tap, and the date picker with it.
      if (details.date) calendar_->pickDate(*details.date);
      return;
    case Target::weekRail:
    case Target::none:
      return;
  }
}

void EventCalendarWidget::openFreeSlot(const EventCalendarTapDetails& details) {
  if (details.target != EventCalendarTapDetails::Target::calendarCell || !details.date) return;
  const CalendarViewType view = calendar_->view();
  // Outside the month a cell that holds appointments is not free.
  if (view != CalendarViewType::month && !details.appointments.empty()) return;
  std::optional<QTime> time;
  // For example, a double tap on the empty 10:00 slot of a week starts the editor at 10:00, ending
  // at 11:00.
  if (details.dateTime && view != CalendarViewType::month) time = details.dateTime->time();
  openNewAppointment(*details.date, time);
}

void EventCalendarWidget::openNewAppointment(const QDate& date, std::optional<QTime> time) {
  CalendarOpenRequest request;
  request.start = AppTime::fromWallClock(date, time.value_or(QTime(0, 0)));
  request.end = isTimeGridView(calendar_->view()) ? *request.start + std::chrono::hours(1) : *request.start;
  calendar_->openAppointmentEditor(request);
}

void EventCalendarWidget::openAppointment(const AppointmentModel& appointment) {
  calendar_->openAppointmentEditor({.appointment = appointment, .start = std::nullopt, .end = std::nullopt});
}

void EventCalendarWidget::moveSelection(int days) {
  // The step counts from the selected day, or else from the shown day, or else today.
  const QDate from = calendar_->selectedDate().value_or(calendar_->displayDateOr(AppTime::now().date()));
  const QDate to = from.addDays(days);
  calendar_->setSelectedDate(to);
  // The view follows when the day leaves it.
  const std::vector<QDate> visible = visibleDatesOf(calendar_->view(), calendar_->displayDateOr(to));
  // In the month, the grid's outer weeks show days of other months. Say March is shown with 31
  // March selected: one step gives 1 April, which may be visible, but its month differs, so the
  // display date moves to April.
  const bool inMonth =
      calendar_->view() != CalendarViewType::month || to.month() == calendar_->displayDateOr(to).month();
  if (std::find(visible.begin(), visible.end(), to) == visible.end() || !inMonth)
    calendar_->setDisplayDate(to);
}

void EventCalendarWidget::goToDayView(const QDate& day) {
  const CalendarViewType from = calendar_->view();
  calendar_->setDisplayDate(day);
  calendar_->setView(CalendarViewType::day);
  // The return view is stored last. If moving the display date re-runs showController while the
  // old view is still current, that run clears returnView_, and storing it earlier would lose it.
  returnView_ = from;
}

}  // namespace velmora
