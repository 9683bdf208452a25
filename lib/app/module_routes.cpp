#include "app/module_routes.h"

#include "app/module_shell_frame.h"
#include "core/shell/app_tab_items.h"

namespace velmora {

std::vector<platform::Route> moduleRoutes(AppBranch branch, platform::ProviderContainer* container) {
  using platform::Route;
  if (branch == AppBranch::search) {
    return {Route::page(QStringLiteral("/fullsearch"), [](const platform::RouteState&) {
      auto* page = new QWidget;
      page->setObjectName(QStringLiteral("fullSearchPage"));
      return page;
    })};
  }
  const auto tab = static_cast<AppTabId>(static_cast<int>(branch));
  return {Route::page(tabById(tab).location, [tab, container](const platform::RouteState&) -> QWidget* {
    return new ModuleShellFrame(tab, nullptr, container);
  })};
}

}  // namespace velmora
