#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/shell/module_descriptor.h"
#include "platform/state/consumer_binding.h"

class QStackedLayout;

namespace velmora {

class EventCalendarWidget;
class LoadFailurePanel;

// The events page's main area: a progress indicator until the active tenant and its calendar state
// are there, the load-failure text with a button to load again when the state or the module's
// lists failed, else the tenant's calendar.
class EventsMain : public QWidget {
  Q_OBJECT
 public:
  explicit EventsMain(platform::ProviderContainer* container, QWidget* parent = nullptr);
  EventCalendarWidget* calendar() const;

 private:
  void refresh();

  platform::ProviderContainer* container_;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  std::function<void()> retry_;
  QPointer<EventCalendarWidget> calendar_;
  int64_t calendarTenant_ = 0;
  platform::ConsumerBinding binding_;
};

// The module's one route, "/events" (named "events"): the calendar in the module's frame.
std::vector<platform::Route> eventsRoutes(platform::ProviderContainer* container,
                                          const ModuleDescriptor::FrameFactory& frame);

}  // namespace velmora
