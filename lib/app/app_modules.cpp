#include "app/app_modules.h"

#include "app/app_router.h"

namespace velmora {
namespace {

// A tab module that is not built yet: its key, tab and branch; the default routes and views.
ModuleDescriptor tabModule(AppTabId tab) {
  const AppTabItem& item = tabById(tab);
  ModuleDescriptor module;
  module.core.key = item.permissionKey;
  module.tab = tab;
  module.branchIndex = item.branchIndex;
  return module;
}

ModuleDescriptor searchModule() {
  ModuleDescriptor module;
  module.core.key = QStringLiteral("search");
  module.branchIndex = static_cast<int>(AppBranch::search);
  return module;
}

}  // namespace

ModuleList appModules() {
  return {
      tabModule(AppTabId::dashboard), tabModule(AppTabId::members),  tabModule(AppTabId::events),
      tabModule(AppTabId::documents), tabModule(AppTabId::worktime), tabModule(AppTabId::keyManagement),
      searchModule(),
  };
}

const platform::Provider<std::shared_ptr<const ModuleList>> appModulesProvider(
    [](platform::Ref&) { return std::make_shared<const ModuleList>(appModules()); },
    platform::ProviderOptions{.name = "appModulesProvider", .keepAlive = true});

}  // namespace velmora
