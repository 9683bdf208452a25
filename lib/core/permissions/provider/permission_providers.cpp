/*
 * Wires the permission objects into the provider scope. The two managers and the repository are
 * kept-alive singletons; the service is built over plain pointers to them and tied to their
 * lifetime through its deleter. The repository's token source asks the authentication repository
 * for a valid token on each request, and enabledModulesProvider recomputes the active tenant's
 * modules from the action manager whenever the session's tenant changes.
 */
#include "core/permissions/provider/permission_providers.h"

#include "core/config/config.h"
#include "core/auth/providers/auth_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/app_time.h"

namespace velmora {

const platform::Provider<std::shared_ptr<ActionPermissionsManager>> actionPermissionsManagerProvider(
    [](platform::Ref&) { return std::make_shared<ActionPermissionsManager>(); },
    platform::ProviderOptions{.name = "actionPermissionsManagerProvider", .keepAlive = true});

const platform::Provider<std::shared_ptr<FieldPermissionsManager>> fieldPermissionsManagerProvider(
    [](platform::Ref&) { return std::make_shared<FieldPermissionsManager>(); },
    platform::ProviderOptions{.name = "fieldPermissionsManagerProvider", .keepAlive = true});

const platform::Provider<std::shared_ptr<PermissionRepository>> permissionRepositoryProvider(
    [](platform::Ref& ref) {
      // Held weakly so the token source does not keep the authentication repository alive; once
      // that is gone the source yields an empty token and each fetch fails with Kein Token.
      std::weak_ptr<AuthRepository> auth = ref.read(authRepositoryProvider);
      // Like every authenticated call, the catalogues are requested with a valid token (renewed
      // first when it is about to expire).
      PermissionRepository::TokenSource tokens = [auth]() -> QCoro::Task<QString> {
        auto repository = auth.lock();
        if (!repository) co_return QString();
        co_return co_await repository->getValidAccessToken();
      };
      return std::make_shared<PermissionRepository>(AppConfig::instance().authBaseUrl, std::move(tokens));
    },
    platform::ProviderOptions{.name = "permissionRepositoryProvider", .keepAlive = true});

const platform::Provider<std::shared_ptr<PermissionService>> permissionServiceProvider(
    [](platform::Ref& ref) {
      auto repository = ref.read(permissionRepositoryProvider);
      auto actions = ref.read(actionPermissionsManagerProvider);
      auto fields = ref.read(fieldPermissionsManagerProvider);
      // The service holds plain pointers; the lambda keeps the owners alive with it.
      auto service = std::make_shared<PermissionService>(repository.get(), actions.get(), fields.get(),
                                                         tokenVerificationKey(),
                                                         [] { return AppTime::utcNow().toSecsSinceEpoch(); });
      // The returned pointer owns nothing itself; its deleter's captures hold the real service and
      // its three dependencies, which are released when the last copy of this pointer goes.
      return std::shared_ptr<PermissionService>(service.get(),
                                                [service, repository, actions, fields](PermissionService*) {});
    },
    platform::ProviderOptions{.name = "permissionServiceProvider", .keepAlive = true});

const platform::Provider<QSet<QString>> enabledModulesProvider(
    [](platform::Ref& ref) {
      const std::optional<int64_t> tenantId =
          ref.watch(sessionManagerProvider.select([](const platform::AsyncValue<SessionModel>& session) {
            const SessionModel* value = session.valueOrNull();
            return value ? std::optional<int64_t>(value->activeTenantId) : std::nullopt;
          }));
      // Watched before the early return so the dependency is registered even while there is no
      // session.
      const auto actions = ref.watch(actionPermissionsManagerProvider);
      if (!tenantId) return QSet<QString>();
      return actions->enabledModules(*tenantId);
    },
    platform::ProviderOptions{.name = "enabledModulesProvider"});

}  // namespace velmora
