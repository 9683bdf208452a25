/*
 * Gives each int64_t key of the family its own SuperDashboardController, which keepAlive holds for
 * as long as the application runs.
 */
#include "features/dashboard/providers/dashboard_providers.h"

namespace velmora {

const platform::ProviderFamily<std::shared_ptr<SuperDashboardController>, int64_t>
    dashboardControllerProvider(
        [](platform::Ref&, const int64_t&) {
          // The deleter calls deleteLater, so the controller is deleted only once control returns
          // to the event loop.
          return std::shared_ptr<SuperDashboardController>(
              new SuperDashboardController(), [](SuperDashboardController* c) { c->deleteLater(); });
        },
        platform::ProviderOptions{.name = "dashboardControllerProvider", .keepAlive = true});

}  // namespace velmora
