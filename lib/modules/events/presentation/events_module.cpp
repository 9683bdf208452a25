#include "modules/events/presentation/events_module.h"

#include <exception>

#include "core/utils/settled_wait.h"
#include "modules/events/events_app.h"
#include "modules/events/presentation/drawer/events_drawer.h"
#include "modules/events/presentation/drawer/events_drawer_provider.h"
#include "modules/events/presentation/main/events_main.h"
#include "modules/events/presentation/main/events_main_commandbar.h"
#include "modules/events/state/events_main_provider.h"
#include "platform/state/provider_container.h"

namespace velmora {

namespace {

// The data start, then the drawer and the calendar's state, then the first selection: the tenant
// node with all of the tenant's appointments. A drawer that failed to load shows its own text
// and loads again when the tab is shown again; the start itself has done its part.
QCoro::Task<void> eventsStart(platform::Ref& ref, int64_t tenantId) {
  co_await EventsApp::bootstrap(ref, tenantId);
  if (!ref.mounted()) co_return;
  constexpr const char* kEnded = "events start ended before its views were ready";
  auto drawerReady = waitUntilSettled<EventsDrawerState>(ref, eventsDrawerProvider(tenantId), kEnded);
  const Settled drawer = co_await std::move(drawerReady);
  if (drawer.failure || !ref.mounted()) co_return;
  auto mainReady = waitUntilSettled<EventsMainState>(ref, eventsMainProvider(tenantId), kEnded);
  const Settled calendar = co_await std::move(mainReady);
  if (calendar.failure || !ref.mounted()) co_return;
  ref.notifier(eventsDrawerProvider(tenantId)).initSelection();
}

}  // namespace

ModuleDescriptor eventsModule() {
  ModuleDescriptor module;
  module.core = eventsModuleCore();
  module.core.bootstrap = [](platform::Ref& ref, int64_t tenantId) { return eventsStart(ref, tenantId); };
  module.tab = AppTabId::events;
  module.branchIndex = tabById(AppTabId::events).branchIndex;
  module.routes = &eventsRoutes;
  module.views.drawer = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new EventsDrawer(container);
  };
  module.views.drawerCommandBar = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new EventsDrawerCommandBar(container);
  };
  module.views.mainCommandBar = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new EventsMainCommandBar(container);
  };
  module.onActivated = [](platform::ProviderContainer* container, int64_t tenantId) {
    // A drawer that failed to load loads again when the tab is shown again.
    if (container->read(eventsDrawerProvider(tenantId)).isLoading()) return;
    container->notifier(eventsDrawerProvider(tenantId)).checkState();
  };
  return module;
}

}  // namespace velmora
