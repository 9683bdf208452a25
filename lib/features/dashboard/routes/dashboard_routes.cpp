/*
 * Registers the dashboard tab: a single page route at the tab's location that wraps a new
 * DashboardPage in the given frame, and a module descriptor built from the tab item.
 */
#include "features/dashboard/routes/dashboard_routes.h"

#include "features/dashboard/presentations/dashboard_page.h"

namespace velmora {

std::vector<platform::Route> dashboardRoutes(platform::ProviderContainer* container,
                                             const ModuleDescriptor::FrameFactory& frame) {
  using platform::Route;
  return {Route::page(
      tabById(AppTabId::dashboard).location,
      [container, frame](const platform::RouteState&) -> QWidget* {
        return frame(new DashboardPage(container));
      },
      QStringLiteral("dashboard"))};
}

ModuleDescriptor dashboardModule() {
  const AppTabItem& item = tabById(AppTabId::dashboard);
  ModuleDescriptor module;
  module.core.key = item.permissionKey;
  module.tab = AppTabId::dashboard;
  module.branchIndex = item.branchIndex;
  // The descriptor stores the route builder itself, not built routes, so the container and frame
  // are supplied by whoever calls it.
  module.routes = &dashboardRoutes;
  return module;
}

}  // namespace velmora
