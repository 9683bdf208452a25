#pragma once

#include <memory>

#include "core/shell/module_descriptor.h"
#include "platform/state/providers.h"

namespace velmora {

// The one list of the application's modules: members, events, documents, work time, key
// management, the dashboard and the search. The application root reads it at start (and a test
// may hand the root a changed copy). A module that is not built yet is listed with its key, tab and
// branch only; it shows its tab's empty frame until its own descriptor replaces the entry.
ModuleList appModules();

// The module list of the provider scope: by default appModules(); the application root
// overrides it with the list it was given, so every scope after a reset sees the same list.
extern const platform::Provider<std::shared_ptr<const ModuleList>> appModulesProvider;

}  // namespace velmora
