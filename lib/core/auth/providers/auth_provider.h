#pragma once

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

// The repository configuration from AppConfig and AppEnv.
AuthRepositoryConfig authRepositoryConfigFromApp();

}  // namespace velmora
