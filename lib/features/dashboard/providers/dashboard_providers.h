#pragma once

#include <cstdint>
#include <memory>

#include "features/dashboard/presentations/dashboard_config_notifier.h"
#include "platform/state/providers.h"
#include "shared/controls/super_dashboard/controller/super_dashboard_controller.h"

namespace velmora {

// One grid controller per tenant, kept while the application runs.
extern const platform::ProviderFamily<std::shared_ptr<SuperDashboardController>, int64_t>
    dashboardControllerProvider;

}  // namespace velmora
