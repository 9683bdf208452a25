#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QDate>
#include <QObject>

#include "modules/events/domain/event_calendar_layout.h"
#include "platform/state/providers.h"

namespace velmora {

// What the appointment editor is opened with: an appointment to edit, or the start (and, for a
// time slot, the end) of a new one.
struct CalendarOpenRequest {
  std::optional<AppointmentModel> appointment;
  std::optional<ZoneTime> start;
  std::optional<ZoneTime> end;

  bool operator==(const CalendarOpenRequest&) const = default;
};

// The calendar of a tenant as the command bar and the views share it: the chosen view, the day the
// user selected and the day the view shows. Paging moves the shown day by one view (a day, a week
// or a month); the agenda does not page.
class EventsCalendarController : public QObject {
  Q_OBJECT
 public:
  CalendarViewType view() const { return view_; }
  std::optional<QDate> selectedDate() const { return selected_; }
  std::optional<QDate> displayDate() const { return display_; }
  // The shown day, or `today` when none was set.
  QDate displayDateOr(const QDate& today) const { return display_.value_or(today); }
  // Whether the day is on the page the view shows now (the shown day, or `today`, decides the
  // page; the work week leaves out the weekend).
  bool shows(const QDate& day, const QDate& today) const;
  // The day a new appointment starts on: the selected day while it is on the page shown, else
  // the shown day; none when neither applies. A selected day the user paged away from ("Heute",
  // "Vor", "Zurück" move only the shown day) no longer decides.
  std::optional<QDate> newAppointmentDay(const QDate& today) const;

  void setView(CalendarViewType view);
  void setSelectedDate(const QDate& date);
  void setDisplayDate(const QDate& date);
  // Both the selected and the shown day (a date picked in the command bar).
  void pickDate(const QDate& date);
  // One view forward or back from the shown day (or from `today`); nothing in the agenda.
  void forward(const QDate& today);
  void backward(const QDate& today);

  // Asks for the appointment editor; whoever shows the editor listens to appointmentEditorRequested.
  void openAppointmentEditor(const CalendarOpenRequest& request) {
    emit appointmentEditorRequested(request);
  }

 signals:
  void appointmentEditorRequested(const velmora::CalendarOpenRequest& request);
  void viewChanged(velmora::CalendarViewType view);
  void displayDateChanged(const QDate& date);
  void selectedDateChanged(const QDate& date);

 private:
  void page(int direction, const QDate& today);

  CalendarViewType view_ = CalendarViewType::week;
  std::optional<QDate> selected_;
  std::optional<QDate> display_;
};

// Per tenant, kept until logout.
extern const platform::ProviderFamily<std::shared_ptr<EventsCalendarController>, int64_t>
    calendarControllerProvider;

}  // namespace velmora
