#pragma once

#include <cstdint>
#include <memory>

#include <qcoro/qcorotask.h>

#include "platform/state/providers.h"

namespace velmora {

class LiveTimerLifecycleCoordinator;

// The midnight coordinator of the tenant's live timer, started when first read and kept until
// logout (it also keeps the tenant's live capture state loaded, which the operations read).
extern const platform::ProviderFamily<std::shared_ptr<LiveTimerLifecycleCoordinator>, int64_t>
    liveTimerLifecycleProvider;

// The live-timer part of the work-time start of a tenant: loads the live capture state (and with
// it the timer) and starts the midnight coordinator. A failed load is logged; the coordinator
// starts anyway.
QCoro::Task<void> startWorktimeLiveTimer(platform::Ref& ref, int64_t tenantId);

}  // namespace velmora
