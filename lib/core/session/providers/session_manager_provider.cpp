/*
 * Declares the session provider, kept alive for the scope, and derives the active tenant from its
 * current value, either watched through a binding or read once from a container.
 */
#include "core/session/providers/session_manager_provider.h"

namespace velmora {

const platform::AsyncNotifierProvider<SessionManager> sessionManagerProvider(platform::ProviderOptions{
    .name = "sessionManagerProvider", .keepAlive = true});

namespace {
int64_t activeTenantOf(const platform::AsyncValue<SessionModel>& session) {
  const SessionModel* value = session.valueOrNull();
  // No value gives 0, and so does a value that comes with an error.
  return value && !session.hasError() ? value->activeTenantId : 0;
}
}  // namespace

int64_t watchActiveTenantId(platform::ConsumerBinding& binding) {
  return activeTenantOf(binding.watch(sessionManagerProvider));
}

int64_t readActiveTenantId(platform::ProviderContainer& container) {
  return activeTenantOf(container.read(sessionManagerProvider));
}

}  // namespace velmora
