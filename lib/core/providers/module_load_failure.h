#pragma once
// Whether a module's first load of a tenant failed. The error bus tells it for a few seconds; the
// module's views show it for as long as they are shown, with a way to load again, so that a list
// that could not be loaded never looks like an empty one.

#include <cstdint>

#include "core/providers/boot_providers.h"
#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"
#include "platform/state/provider_container.h"

namespace velmora {

class ModuleLoadFailure : public platform::Notifier<bool> {
 public:
  explicit ModuleLoadFailure(int64_t /*tenantId*/) {}
  bool build() override { return false; }
  void setFailed(bool failed) { setState(failed); }
};

// The failure of the module's load for each tenant; kept until the scope goes.
const platform::NotifierProviderFamily<ModuleLoadFailure, int64_t>& moduleLoadFailureProvider(
    BootModule module);

// Loads the module's data of the tenant again: the failure is forgotten and the module's start
// runs once more (it loads what it could not load before).
void retryModuleLoad(platform::ProviderContainer& container, BootModule module, int64_t tenantId);

}  // namespace velmora
