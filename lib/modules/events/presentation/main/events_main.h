#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/shell/module_descriptor.h"
#include "modules/events/models/appointment_summary_model.h"
#include "platform/state/consumer_binding.h"

class QStackedLayout;

namespace velmora {

class EventCalendarWidget;
class LoadFailurePanel;

// The events page's main area: a progress indicator until the active tenant and its calendar state
// are there, the load-failure text with a button to load again when the state or the module's
// lists failed, else the tenant's calendar. Opened on an appointment (a search hit), the calendar
// goes to the appointment's day and its editor opens, once.
class EventsMain : public QWidget {
  Q_OBJECT
 public:
  explicit EventsMain(platform::ProviderContainer* container,
                      std::optional<AppointmentSummaryModel> appointment = std::nullopt,
                      QWidget* parent = nullptr);
  EventCalendarWidget* calendar() const;

 private:
  void refresh();
  void showAppointment(int64_t tenant);

  platform::ProviderContainer* container_;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  std::function<void()> retry_;
  QPointer<EventCalendarWidget> calendar_;
  int64_t calendarTenant_ = 0;
  std::optional<AppointmentSummaryModel> appointment_;
  platform::ConsumerBinding binding_;
};

// The module's one route, "/events" (named "events"): the calendar in the module's frame. An
// `AppointmentSummaryModel` travelling with the location opens the calendar on that appointment.
std::vector<platform::Route> eventsRoutes(platform::ProviderContainer* container,
                                          const ModuleDescriptor::FrameFactory& frame);

}  // namespace velmora
