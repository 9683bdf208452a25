#pragma once

#include <cstdint>

#include "core/session/application/session_manager.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The session of the signed-in user (kept for the scope; rebuilt when the sign-in changes).
extern const platform::AsyncNotifierProvider<SessionManager> sessionManagerProvider;

// The session's active tenant, watched by the binding; 0 while there is none (no session yet, or
// a failed one).
int64_t watchActiveTenantId(platform::ConsumerBinding& binding);
// The same, read once.
int64_t readActiveTenantId(platform::ProviderContainer& container);

}  // namespace velmora
