#include "modules/events/presentation/events_module.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>

#include "core/utils/direct_wait.h"
#include "modules/events/events_app.h"
#include "modules/events/presentation/drawer/events_drawer.h"
#include "modules/events/presentation/drawer/events_drawer_provider.h"
#include "modules/events/state/events_main_provider.h"
#include "platform/state/provider_container.h"

namespace velmora {

namespace {

// Waits until the asynchronous provider is no longer loading, without making the caller depend on
// it; false when it failed. Resumed straight from the provider's change, or from the end of the
// caller's build (then it throws).
template <class Member, class T>
QCoro::Task<bool> waitUntilSettled(platform::Ref& ref, Member provider) {
  auto wait = std::make_shared<DirectWait>();
  const platform::AsyncValue<T> current = ref.read(provider);
  if (!current.isLoading()) co_return !current.hasError();
  auto failed = std::make_shared<bool>(false);
  ref.listen(
      provider,
      [wait, failed](const platform::AsyncValue<T>*, const platform::AsyncValue<T>& next) {
        if (next.isLoading()) return;
        *failed = next.hasError();
        wait->finish();
      },
      platform::ListenOptions{.onError = [wait, failed](std::exception_ptr) {
        *failed = true;
        wait->finish();
      }});
  ref.onDispose([wait] {
    wait->finish(
        std::make_exception_ptr(std::runtime_error("events start ended before its views were ready")));
  });
  co_await DirectWaitAwaiter{wait.get()};
  co_return !*failed;
}

// The data start, then the drawer and the calendar's state, then the first selection: the tenant
// node with all of the tenant's appointments. A drawer that failed to load shows its own text
// and loads again when the tab is shown again; the start itself has done its part.
QCoro::Task<void> eventsStart(platform::Ref& ref, int64_t tenantId) {
  co_await EventsApp::bootstrap(ref, tenantId);
  if (!ref.mounted()) co_return;
  auto drawerReady = waitUntilSettled<decltype(eventsDrawerProvider(tenantId)), EventsDrawerState>(
      ref, eventsDrawerProvider(tenantId));
  const bool drawerLoaded = co_await std::move(drawerReady);
  if (!drawerLoaded || !ref.mounted()) co_return;
  auto mainReady = waitUntilSettled<decltype(eventsMainProvider(tenantId)), EventsMainState>(
      ref, eventsMainProvider(tenantId));
  const bool mainLoaded = co_await std::move(mainReady);
  if (!mainLoaded || !ref.mounted()) co_return;
  ref.notifier(eventsDrawerProvider(tenantId)).initSelection();
}

}  // namespace

ModuleDescriptor eventsModule() {
  ModuleDescriptor module;
  module.core = eventsModuleCore();
  module.core.bootstrap = [](platform::Ref& ref, int64_t tenantId) { return eventsStart(ref, tenantId); };
  module.tab = AppTabId::events;
  module.branchIndex = tabById(AppTabId::events).branchIndex;
  module.views.drawer = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new EventsDrawer(container);
  };
  module.views.drawerCommandBar = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new EventsDrawerCommandBar(container);
  };
  module.onActivated = [](platform::ProviderContainer* container, int64_t tenantId) {
    // A drawer that failed to load loads again when the tab is shown again.
    if (container->read(eventsDrawerProvider(tenantId)).isLoading()) return;
    container->notifier(eventsDrawerProvider(tenantId)).checkState();
  };
  return module;
}

}  // namespace velmora
