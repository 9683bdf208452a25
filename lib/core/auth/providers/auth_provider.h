#pragma once

#include <functional>
#include <memory>

#include "core/auth/application/auth_notifier.h"
#include "core/auth/data/auth_repository.h"
#include "core/auth/domain/states/login_form_state.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The repository with a plain HTTP client and the token store, kept for the scope.
extern const platform::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;
extern const platform::NotifierProvider<AuthNotifier> authNotifierProvider;
extern const platform::StateProvider<LoginFormState> loginFormProvider;

// True in a scope that began because the previous session ended (the renewal of its token was
// refused): the login page says so. The user's own sign-out starts a scope without it.
extern const platform::StateProvider<bool> sessionEndedNoticeProvider;

// What the window does when the session ends: `keep` returns true when it keeps its forms with
// their typed data and asks for the sign-in over them, instead of the sign-out that follows
// otherwise. Set by the root view of the scope; unset, the session's end signs the user out.
struct SessionEndKeeper {
  std::function<bool()> keep;
};
extern const platform::Provider<std::shared_ptr<SessionEndKeeper>> sessionEndKeeperProvider;

// The repository configuration from AppConfig and AppEnv.
AuthRepositoryConfig authRepositoryConfigFromApp();

}  // namespace velmora
