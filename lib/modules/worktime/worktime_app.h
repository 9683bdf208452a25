#pragma once

#include <cstdint>

#include <qcoro/qcorotask.h>

#include "core/modules/module_core.h"
#include "platform/state/ref.h"

namespace velmora {

// The work-time module's start for a tenant and its plug into the core.
class WorktimeApp {
 public:
  // Loads projects, structures, segments, articles, required hours, hours and the configuration
  // into the tenant's stores, one after the other; every step runs even when an earlier one
  // failed. A failed step shows its message on the error bus and leaves its store empty (the
  // configuration null). Then loads the live timer and starts what watches it.
  static QCoro::Task<void> bootstrap(platform::Ref& ref, int64_t tenantId);
};

// The widget-free half of the work-time module: key "zembra", its bootstrap and the handler of
// the pushed hour and live-timer commands.
ModuleCore worktimeModuleCore();

}  // namespace velmora
