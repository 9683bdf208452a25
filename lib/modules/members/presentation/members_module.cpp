/*
 * Assembles the members module's descriptor: its core, its tab and that tab's branch index, its
 * routes, and factories for the drawer, both command bars and the result view. Each factory
 * ignores the tenant id it is given and builds from the container alone. onActivated inspects the
 * drawer state of the active tenant each time the module is activated.
 */
#include "modules/members/presentation/members_module.h"

#include "modules/members/member_app.h"
#include "modules/members/presentation/drawer/members_drawer.h"
#include "modules/members/presentation/drawer/members_drawer_provider.h"
#include "modules/members/presentation/members_shell.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "platform/state/provider_container.h"

namespace velmora {

ModuleDescriptor membersModule() {
  ModuleDescriptor module;
  module.core = membersModuleCore();
  module.tab = AppTabId::members;
  module.branchIndex = tabById(AppTabId::members).branchIndex;
  module.routes = &memberRoutes;
  module.views.drawer = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new MembersDrawer(container);
  };
  module.views.drawerCommandBar = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return createMembersDrawerCommandBar(container);
  };
  module.views.mainCommandBar = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return createMembersMainCommandBar(container);
  };
  module.views.resultView = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new MembersResultView(container);
  };
  // A drawer still loading triggers no call; one with an error triggers reload; any other triggers
  // checkState.
  module.onActivated = [](platform::ProviderContainer* container, int64_t tenantId) {
    // A failed tree is loaded again; a loaded one is kept; one still loading is left alone.
    const auto drawer = container->read(membersDrawerProvider(tenantId));
    if (drawer.isLoading()) return;
    auto& notifier = container->notifier(membersDrawerProvider(tenantId));
    if (drawer.hasError()) {
      notifier.reload();
    } else {
      notifier.checkState();
    }
  };
  return module;
}

}  // namespace velmora
