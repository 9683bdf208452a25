#pragma once

#include <vector>

#include "app/app_router.h"
#include "core/shell/module_descriptor.h"
#include "platform/router/route.h"

namespace velmora {

// The route list of a shell branch, from the module that fills it. A module without routes of its
// own (not built yet) gets its tab's route with the module's guarded page frame around an empty
// main view; the search without routes gets an empty results page.
std::vector<platform::Route> moduleRoutes(AppBranch branch, const ModuleList& modules,
                                          platform::ProviderContainer* container);

}  // namespace velmora
