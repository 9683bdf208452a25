/*
 * Builds one shell branch's routes. The module owning the branch, or failing that the tab
 * registered for the branch index, decides the page frame. A non-empty route list from the module
 * is used as given. Otherwise a branch with a tab gets that tab's location with an empty framed
 * page, and one without a tab gets a bare /fullsearch page.
 */
#include "app/module_routes.h"

#include "app/module_shell_frame.h"

namespace velmora {

std::vector<platform::Route> moduleRoutes(AppBranch branch, const ModuleList& modules,
                                          platform::ProviderContainer* container) {
  using platform::Route;
  const int index = static_cast<int>(branch);
  const ModuleDescriptor* module = moduleForBranch(modules, index);
  const AppTabItem* item = tabByBranchIndex(index);
  const std::optional<AppTabId> tab = module ? module->tab : (item ? std::optional(item->id) : std::nullopt);

  ModuleDescriptor::FrameFactory frame;
  if (tab) {
    frame = [tabId = *tab, container](QWidget* mainView) -> QWidget* {
      return new ModuleShellFrame(tabId, mainView, container);
    };
  } else {
    // Without a tab there is no guarded frame: the main view is returned as it is, or an empty
    // widget when there is none.
    frame = [](QWidget* mainView) -> QWidget* { return mainView ? mainView : new QWidget; };
  }
  if (module && module->routes) {
    std::vector<Route> routes = module->routes(container, frame);
    if (!routes.empty()) return routes;
  }
  if (!tab) {
    return {Route::page(QStringLiteral("/fullsearch"), [](const platform::RouteState&) {
      auto* page = new QWidget;
      page->setObjectName(QStringLiteral("fullSearchPage"));
      return page;
    })};
  }
  return {Route::page(tabById(*tab).location,
                      [frame](const platform::RouteState&) -> QWidget* { return frame(nullptr); })};
}

}  // namespace velmora
