#pragma once

#include <cstdint>

#include <qcoro/qcorotask.h>

#include "core/modules/module_core.h"
#include "platform/state/ref.h"

namespace velmora {

// The members module's start for a tenant.
class MemberApp {
 public:
  // Waits for the tenant's group tree (groups and folders loaded, tree built). A failure of the
  // tree is the bootstrap's failure.
  static QCoro::Task<void> bootstrap(platform::Ref& ref, int64_t tenantId);
};

// The widget-free half of the members module: key "personendaten" with its bootstrap in the
// members boot slot. The module's descriptor takes it as its `core`.
ModuleCore membersModuleCore();

}  // namespace velmora
