#pragma once

#include <cstdint>
#include <memory>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "modules/events/domain/event_calendar_layout.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/providers.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"

class QVBoxLayout;

namespace velmora {

class AppLocalizations;
class EventsCalendarController;

// The main command bar's actions, in this order.
enum class EventContentCommandKey {
  newAppointmentButton = 0,
  todayButton = 1,
  prevButton = 2,
  nextButton = 3,
  calendarDatePicker = 4,
  calendarModeDropdown = 5,
};

// The date picker's label mode for a view.
CommandBarDateView commandBarDateViewOf(CalendarViewType view);

// The main bar's actions, acting on the tenant's calendar controller.
QList<CommandBarActionPtr> eventsMainCommandBarActions(const AppLocalizations& l10n,
                                                       platform::ProviderContainer* container,
                                                       int64_t tenantId);

// The main command bar's controller of a tenant. It follows the calendar controller (the view
// dropdown and the date picker show its view and shown day) and the language.
extern const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    eventsCommandBarControllerProvider;

// The bar above the calendar: a progress indicator until the active tenant is known, then the
// tenant's main command bar.
class EventsMainCommandBar : public QWidget {
  Q_OBJECT
 public:
  explicit EventsMainCommandBar(platform::ProviderContainer* container, QWidget* parent = nullptr);
  SuperCommandBarController* controller() const { return shown_.get(); }

 private:
  void refresh();

  QVBoxLayout* layout_ = nullptr;
  QPointer<QWidget> content_;
  std::shared_ptr<SuperCommandBarController> shown_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
