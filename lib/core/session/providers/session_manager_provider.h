#pragma once

#include "core/session/application/session_manager.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The session of the signed-in user (kept for the scope; rebuilt when the sign-in changes).
extern const platform::AsyncNotifierProvider<SessionManager> sessionManagerProvider;

}  // namespace velmora
