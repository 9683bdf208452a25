#include "core/providers/module_load_failure.h"

namespace velmora {

namespace {

const platform::NotifierProviderFamily<ModuleLoadFailure, int64_t> membersLoadFailureProvider(
    platform::ProviderOptions{.name = "membersLoadFailureProvider", .keepAlive = true});
const platform::NotifierProviderFamily<ModuleLoadFailure, int64_t> eventsLoadFailureProvider(
    platform::ProviderOptions{.name = "eventsLoadFailureProvider", .keepAlive = true});
const platform::NotifierProviderFamily<ModuleLoadFailure, int64_t> documentLoadFailureProvider(
    platform::ProviderOptions{.name = "documentLoadFailureProvider", .keepAlive = true});
const platform::NotifierProviderFamily<ModuleLoadFailure, int64_t> worktimeLoadFailureProvider(
    platform::ProviderOptions{.name = "worktimeLoadFailureProvider", .keepAlive = true});

}  // namespace

const platform::NotifierProviderFamily<ModuleLoadFailure, int64_t>& moduleLoadFailureProvider(
    BootModule module) {
  switch (module) {
    case BootModule::members:
      return membersLoadFailureProvider;
    case BootModule::events:
      return eventsLoadFailureProvider;
    case BootModule::documents:
      return documentLoadFailureProvider;
    case BootModule::worktime:
      break;
  }
  return worktimeLoadFailureProvider;
}

void retryModuleLoad(platform::ProviderContainer& container, BootModule module, int64_t tenantId) {
  container.notifier(moduleLoadFailureProvider(module)(tenantId)).setFailed(false);
  const auto& boot = bootProviderFor(module)(tenantId);
  container.invalidate(boot);
  (void)container.read(boot);
}

}  // namespace velmora
