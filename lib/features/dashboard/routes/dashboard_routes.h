#pragma once

#include <vector>

#include "core/shell/module_descriptor.h"
#include "platform/router/route.h"

namespace velmora {

// "/dashboard" (named "dashboard"): the dashboard page inside the tab's frame.
std::vector<platform::Route> dashboardRoutes(platform::ProviderContainer* container,
                                             const ModuleDescriptor::FrameFactory& frame);

// The dashboard tab: its key, branch and routes.
ModuleDescriptor dashboardModule();

}  // namespace velmora
