#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QWidget>

#include "modules/events/presentation/calendar/event_calendar_views.h"
#include "platform/state/consumer_binding.h"

class QStackedLayout;

namespace velmora {

class EventsCalendarController;

// The calendar of a tenant: the view the controller names over the appointments the drawer put on
// show. A tap on a tile opens the appointment, a tap on a day selects it, a double tap on a free
// slot starts a new appointment there, "+N" opens the day; keys move the selected day and page.
class EventCalendarWidget : public QWidget {
  Q_OBJECT
 public:
  EventCalendarWidget(int64_t tenantId, platform::ProviderContainer* container, QWidget* parent = nullptr);

  EventCalendarView* currentView() const;
  EventTimeGridView* timeGridView() const { return timeGrid_; }
  EventMonthView* monthView() const { return month_; }
  EventAgendaView* agendaView() const { return agenda_; }

  // Opens the editor for a new appointment starting at the day (at `time` when given): an hour
  // long in the time grid, without length elsewhere.
  void openNewAppointment(const QDate& date, std::optional<QTime> time = std::nullopt);

 private:
  void refresh();
  void showController();
  void onTapped(const EventCalendarTapDetails& details);
  void openFreeSlot(const EventCalendarTapDetails& details);
  void openAppointment(const AppointmentModel& appointment);
  void moveSelection(int days);
  void goToDayView(const QDate& day);

  int64_t tenantId_;
  platform::ProviderContainer* container_;
  std::shared_ptr<EventsCalendarController> calendar_;
  // Put in order once per change of the appointments, not once per page.
  CalendarAppointments appointments_;
  AppLanguage language_ = AppLanguage::de;
  // The view "+N" left; Escape goes back to it.
  std::optional<CalendarViewType> returnView_;
  QStackedLayout* stack_ = nullptr;
  EventTimeGridView* timeGrid_ = nullptr;
  EventMonthView* month_ = nullptr;
  EventAgendaView* agenda_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
