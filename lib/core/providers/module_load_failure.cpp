/*
 * Holds one failure notifier family per boot module, keyed by tenant, and lets a view retry a
 * module's load. setFailed keeps each list name at most once. retryModuleLoad starts the module's
 * bootstrap again for the scope's tenant and only then clears that tenant's failures.
 */
#include "core/providers/module_load_failure.h"

#include "core/session/providers/tenant_scope.h"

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

void ModuleLoadFailure::setFailed(const QString& list, bool failed) {
  QStringList next = state();
  // When the list is already in the requested state, nothing is written, so there are no duplicate
  // names and listeners get no notification. For example, failed set to true while "groups" is
  // already present returns here.
  if (failed == next.contains(list)) return;
  if (failed)
    next << list;
  else
    next.removeAll(list);
  setState(std::move(next));
}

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
      // Worktime, and any value outside the enum, use the worktime family.
      break;
  }
  return worktimeLoadFailureProvider;
}

void retryModuleLoad(const TenantScope& scope, BootModule module) {
  platform::ProviderContainer* container = scope.container();
  // Without a container the scope has gone, so there is nothing to retry.
  if (!container) return;
  const auto& boot = bootProviderFor(module)(scope.tenantId());
  // A start that is still running reports its own outcome; invalidating it now would start it over
  // while it runs.
  if (container->read(boot).isLoading()) return;
  // The start runs again before the failure is forgotten: a view that sees no failure sees the
  // start running, never a finished start with nothing loaded.
  container->invalidate(boot);
  (void)container->read(boot);
  container->notifier(moduleLoadFailureProvider(module)(scope.tenantId())).clear();
}

}  // namespace velmora
