#pragma once

#include <vector>

#include "app/app_router.h"
#include "platform/router/route.h"

namespace velmora {

// The route list of a shell branch. A module that is not built yet gets its tab's route with the
// module's guarded page frame around an empty main view.
std::vector<platform::Route> moduleRoutes(AppBranch branch, platform::ProviderContainer* container);

}  // namespace velmora
