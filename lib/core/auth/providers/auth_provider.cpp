/*
 * Defines the sign-in providers, each registered with keepAlive set. The repository provider
 * builds its repository from the global AppConfig, so AppConfig::init or install must have run
 * before that provider is first read; otherwise AppConfig::instance throws std::logic_error. The
 * remaining providers hold the notifier, the login form state, the session-ended flag and the
 * shared SessionEndKeeper.
 */
#include "core/auth/providers/auth_provider.h"

#include "core/config/config.h"
#include "core/config/env.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"

namespace velmora {

AuthRepositoryConfig authRepositoryConfigFromApp() {
  const AppConfig& config = AppConfig::instance();
  // The request timeout is the fixed constant kAuthRequestTimeoutMs rather than a value from
  // AppConfig.
  return AuthRepositoryConfig{config.authBaseUrl, config.appVersion, config.installationType,
                              appEnvironmentName(AppEnv::track()), kAuthRequestTimeoutMs};
}

const platform::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider(
    [](platform::Ref&) {
      return std::make_shared<AuthRepository>(
          authRepositoryConfigFromApp(), std::shared_ptr<SecureStorageBase>(SecureStorageFactory::create()));
    },
    platform::ProviderOptions{.name = "authRepositoryProvider", .keepAlive = true});

const platform::NotifierProvider<AuthNotifier> authNotifierProvider(platform::ProviderOptions{
    .name = "authNotifierProvider", .keepAlive = true});

const platform::StateProvider<LoginFormState> loginFormProvider(
    [](platform::Ref&) { return LoginFormState{}; },
    platform::ProviderOptions{.name = "loginFormProvider", .keepAlive = true});

const platform::StateProvider<bool> sessionEndedNoticeProvider([](platform::Ref&) { return false; },
                                                               platform::ProviderOptions{
                                                                   .name = "sessionEndedNoticeProvider",
                                                                   .keepAlive = true});

// The keeper starts with an empty keep function; the root view fills it in afterwards.
const platform::Provider<std::shared_ptr<SessionEndKeeper>> sessionEndKeeperProvider(
    [](platform::Ref&) { return std::make_shared<SessionEndKeeper>(); },
    platform::ProviderOptions{.name = "sessionEndKeeperProvider", .keepAlive = true});

}  // namespace velmora
