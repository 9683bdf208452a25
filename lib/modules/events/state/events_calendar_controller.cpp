/*
 * Implements the shared calendar state. Each setter changes its field and emits its signal only
 * for a valid date or a different value, so listeners never see repeats. Paging and the page check
 * start from the shown day, or from the caller's today when none is set. The provider hands out
 * one controller per tenant id and keeps it alive.
 */
#include "modules/events/state/events_calendar_controller.h"

#include <algorithm>
#include <vector>

namespace velmora {

void EventsCalendarController::setView(CalendarViewType view) {
  if (view_ == view) return;
  view_ = view;
  emit viewChanged(view);
}

void EventsCalendarController::setSelectedDate(const QDate& date) {
  if (!date.isValid() || selected_ == date) return;
  selected_ = date;
  emit selectedDateChanged(date);
}

void EventsCalendarController::setDisplayDate(const QDate& date) {
  if (!date.isValid() || display_ == date) return;
  display_ = date;
  emit displayDateChanged(date);
}

void EventsCalendarController::pickDate(const QDate& date) {
  setSelectedDate(date);
  setDisplayDate(date);
}

bool EventsCalendarController::shows(const QDate& day, const QDate& today) const {
  // Qt numbers Saturday 6 and Sunday 7, so a weekend day is refused in the work week even if the
  // page's dates include it.
  if (view_ == CalendarViewType::workWeek && day.dayOfWeek() > 5) return false;
  const std::vector<QDate> page = visibleDatesOf(view_, displayDateOr(today));
  return std::find(page.begin(), page.end(), day) != page.end();
}

std::optional<QDate> EventsCalendarController::newAppointmentDay(const QDate& today) const {
  // A selected day that is off the current page falls through to the shown day, which may itself
  // be empty.
  if (selected_ && shows(*selected_, today)) return selected_;
  return display_;
}

void EventsCalendarController::forward(const QDate& today) {
  page(+1, today);
}

void EventsCalendarController::backward(const QDate& today) {
  page(-1, today);
}

void EventsCalendarController::page(int direction, const QDate& today) {
  const QDate from = displayDateOr(today);
  switch (view_) {
    case CalendarViewType::day:
      setDisplayDate(from.addDays(direction));
      break;
    case CalendarViewType::week:
    case CalendarViewType::workWeek:
      setDisplayDate(from.addDays(7 * direction));
      break;
    case CalendarViewType::month:
      // addMonths clamps to the month's last day, so paging forward from 31 January lands on 28 or
      // 29 February.
      setDisplayDate(from.addMonths(direction));
      break;
    case CalendarViewType::agenda:
      break;
  }
}

const platform::ProviderFamily<std::shared_ptr<EventsCalendarController>, int64_t> calendarControllerProvider(
    [](platform::Ref&, const int64_t&) {
      // The deleter calls deleteLater, so destruction waits for the event loop and dropping the
      // last reference inside one of this controller's slots does not delete it mid-call.
      return std::shared_ptr<EventsCalendarController>(new EventsCalendarController(),
                                                       [](EventsCalendarController* c) { c->deleteLater(); });
    },
    platform::ProviderOptions{.name = "calendarControllerProvider", .keepAlive = true});

}  // namespace velmora
