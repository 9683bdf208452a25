#pragma once

#include "core/auth/domain/states/auth_state.h"
#include "platform/state/notifier.h"

namespace velmora {

// Holds the authentication state; offers leaving the confirmation step.
class AuthBaseNotifier : public platform::Notifier<AuthState> {
 public:
  // From AuthAwaitingConfirmation back to AuthUnauthenticated (true); otherwise nothing (false).
  bool cancelLoginConfirmation() {
    if (!std::holds_alternative<AuthAwaitingConfirmation>(state())) return false;
    setState(AuthUnauthenticated{});
    return true;
  }

 protected:
  using platform::Notifier<AuthState>::setState;
};

}  // namespace velmora
