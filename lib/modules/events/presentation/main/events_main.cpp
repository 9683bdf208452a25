#include "modules/events/presentation/main/events_main.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/module_load_failure.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/events/presentation/appointment_input/appointment_input_dialog.h"
#include "modules/events/presentation/calendar/event_calendar_widget.h"
#include "modules/events/presentation/drawer/events_drawer_provider.h"
#include "modules/events/presentation/events_texts.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/events/state/events_main_provider.h"
#include "platform/router/after_frame.h"
#include "platform/state/provider_container.h"

namespace velmora {

EventsMain::EventsMain(platform::ProviderContainer* container,
                       std::optional<AppointmentSummaryModel> appointment, QWidget* parent)
    : QWidget(parent),
      container_(container),
      appointment_(std::move(appointment)),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("eventsMain"));
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  busy_ = makeBusyPage(this);
  stack_->addWidget(busy_);
  failure_ = new LoadFailurePanel(this);
  connect(failure_, &LoadFailurePanel::retryRequested, this, [this] {
    if (retry_) retry_();
  });
  stack_->addWidget(failure_);
  binding_.rebuild();
}

EventCalendarWidget* EventsMain::calendar() const {
  return calendar_;
}

void EventsMain::refresh() {
  const int64_t tenant = watchActiveTenantId(binding_);
  if (tenant == 0) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  const auto state = binding_.watch(eventsMainProvider(tenant));
  const bool listsFailed = !binding_.watch(moduleLoadFailureProvider(BootModule::events)(tenant)).isEmpty();
  if (state.hasError() || listsFailed) {
    // Not an empty week: the calendar could not be loaded.
    const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
    // The start that is still running reports what it loads; the button waits for it.
    const bool starting = listsFailed && binding_.watch(eventsBootstrapProvider(tenant)).isLoading();
    failure_->setTexts(events_texts::loadFailed(l10n), l10n.loadRetry(), !starting);
    retry_ = [scope = TenantScope(container_, tenant)] { retryEventsLoad(scope); };
    stack_->setCurrentWidget(failure_);
    return;
  }
  if (!state.valueOrNull()) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  if (!calendar_ || calendarTenant_ != tenant) {
    if (calendar_) calendar_->deleteLater();
    calendar_ = new EventCalendarWidget(tenant, container_, this);
    calendarTenant_ = tenant;
    stack_->addWidget(calendar_);
    // The calendar and its command bar ask for the editor through the tenant's controller; the
    // page opens it (a tile opens its appointment, a slot or "Neuer Termin" a new one).
    if (auto controller = container_->read(calendarControllerProvider(tenant))) {
      connect(controller.get(), &EventsCalendarController::appointmentEditorRequested, calendar_,
              [this, tenant](const CalendarOpenRequest& asked) {
                // Only the calendar on screen answers: a page of the tab that another covers
                // stays alive, and its editor would open under the shown one's.
                if (!calendar_ || !calendar_->isVisible()) return;
                AppointmentEditorRequest request;
                request.tenantId = tenant;
                if (asked.appointment) {
                  // A series opens by its base record, on the occurrence that was chosen.
                  request.appointmentId = asked.appointment->id;
                  request.startDate = asked.appointment->start;
                  request.endDate = asked.appointment->end;
                } else {
                  request.startDate = asked.start;
                  request.endDate = asked.end;
                }
                showAppointmentDialog(calendar_, request);
              });
    }
  }
  stack_->setCurrentWidget(calendar_);
  showAppointment(tenant);
}

void EventsMain::showAppointment(int64_t tenant) {
  if (!appointment_) return;
  const AppointmentSummaryModel hit = *appointment_;
  appointment_.reset();
  const std::shared_ptr<EventsCalendarController> controller = container_->read(calendarControllerProvider(tenant));
  if (!controller) return;
  // The week (or month) of the appointment, with its day selected; then its editor, once the page
  // shows.
  controller->pickDate(hit.startDate.date());
  CalendarOpenRequest request;
  AppointmentModel appointment;
  appointment.id = hit.id;
  appointment.tenantId = tenant;
  appointment.name = hit.title;
  appointment.start = hit.startDate;
  appointment.end = hit.endDate.value_or(hit.startDate);
  request.appointment = appointment;
  platform::runAfterFrame(calendar_, [weak = std::weak_ptr<EventsCalendarController>(controller), request] {
    if (const auto calendar = weak.lock()) calendar->openAppointmentEditor(request);
  });
}

std::vector<platform::Route> eventsRoutes(platform::ProviderContainer* container,
                                          const ModuleDescriptor::FrameFactory& frame) {
  return {platform::Route::page(
      QStringLiteral("/events"),
      [container, frame](const platform::RouteState& state) -> QWidget* {
        std::optional<AppointmentSummaryModel> appointment;
        if (state.extra.metaType() == QMetaType::fromType<AppointmentSummaryModel>())
          appointment = state.extra.value<AppointmentSummaryModel>();
        return frame(new EventsMain(container, appointment));
      },
      QStringLiteral("events"))};
}

}  // namespace velmora
