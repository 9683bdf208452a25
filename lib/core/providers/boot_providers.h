#pragma once

#include <cstdint>
#include <functional>

#include <qcoro/qcorotask.h>

#include "platform/state/providers.h"

namespace velmora {

// The modules that are started once per tenant by the main shell.
enum class BootModule { members, events, documents, worktime };

// "MemberApp", "EventsApp", "DocumentApp", "WorktimeApp".
QString bootModuleName(BootModule module);

// A module's start for one tenant: loads its first data into the providers keyed by the tenant.
using ModuleBootstrap = std::function<QCoro::Task<void>(platform::Ref& ref, int64_t tenantId)>;

// Where each module plugs in its bootstrap. A module without one completes at once (and logs it).
class ModuleBootstraps {
 public:
  static void set(BootModule module, ModuleBootstrap bootstrap);
  static ModuleBootstrap get(BootModule module);  // empty when the module has none
};

// Runs the module's bootstrap for the tenant; the value is its completion. Kept while the scope
// lives, so the bootstrap runs once per tenant and scope; a failure stays until invalidated.
extern const platform::FutureProviderFamily<bool, int64_t> membersBootstrapProvider;
extern const platform::FutureProviderFamily<bool, int64_t> eventsBootstrapProvider;
extern const platform::FutureProviderFamily<bool, int64_t> documentBootstrapProvider;
extern const platform::FutureProviderFamily<bool, int64_t> worktimeBootstrapProvider;

const platform::FutureProviderFamily<bool, int64_t>& bootProviderFor(BootModule module);

}  // namespace velmora
