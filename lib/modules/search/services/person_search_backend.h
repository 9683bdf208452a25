#pragma once

#include <cstdint>

#include "modules/members/person_search/person_search_controller.h"

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// The backend of a tenant's person search dialog: the quick search over persons and a details
// loader of its own.
PersonSearchController::Backend personSearchBackend(platform::ProviderContainer& container, int64_t tenantId);

}  // namespace velmora
