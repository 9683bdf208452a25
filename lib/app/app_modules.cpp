#include "app/app_modules.h"

#include "app/app_router.h"
#include "features/dashboard/routes/dashboard_routes.h"
#include "modules/documents/presentation/documents_shell.h"
#include "modules/events/presentation/events_module.h"
#include "modules/key_management/presentation/key_management_module.h"
#include "modules/members/presentation/members_module.h"
#include "modules/search/presentation/search_module.h"
#include "modules/worktime/presentation/worktime_shell.h"

namespace velmora {
namespace {

// A tab module without views of its own yet: its key, tab and branch, the default routes and views,
// and the widget-free half if it has one.
[[maybe_unused]] ModuleDescriptor tabModule(AppTabId tab, ModuleCore core = {}) {
  const AppTabItem& item = tabById(tab);
  ModuleDescriptor module;
  module.core = std::move(core);
  if (module.core.key.isEmpty()) module.core.key = item.permissionKey;
  module.tab = tab;
  module.branchIndex = item.branchIndex;
  return module;
}

}  // namespace

ModuleList appModules() {
  return {
      dashboardModule(),
      membersModule(),
      eventsModule(),
      documentsModule(),
      worktimeModule(),
      keyManagementModule(),
      searchModule(static_cast<int>(AppBranch::search)),
  };
}

const platform::Provider<std::shared_ptr<const ModuleList>> appModulesProvider(
    [](platform::Ref&) { return std::make_shared<const ModuleList>(appModules()); },
    platform::ProviderOptions{.name = "appModulesProvider", .keepAlive = true});

}  // namespace velmora
