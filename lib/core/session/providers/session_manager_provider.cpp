#include "core/session/providers/session_manager_provider.h"

namespace velmora {

const platform::AsyncNotifierProvider<SessionManager> sessionManagerProvider(
    platform::ProviderOptions{.name = "sessionManagerProvider", .keepAlive = true});

}  // namespace velmora
