#include "features/account/provider/account_provider.h"

#include "core/services/grpc/providers/grpc_client_provider.h"
#include "core/session/providers/session_manager_provider.h"

namespace velmora {

const platform::FutureProvider<std::shared_ptr<AccountRepository>> accountRepositoryProvider(
    [](platform::Ref& ref) -> QCoro::Task<std::shared_ptr<AccountRepository>> {
      co_return std::make_shared<AccountRepository>(ref.read(grpcGatewayProvider));
    },
    platform::ProviderOptions{.name = "accountRepositoryProvider"});

const platform::FutureProvider<std::vector<TenantModel>> tenantsProvider(
    [](platform::Ref& ref) -> QCoro::Task<std::vector<TenantModel>> {
      const std::optional<int64_t> activeTenantId =
          ref.watch(sessionManagerProvider.select([](const platform::AsyncValue<SessionModel>& session) {
            const SessionModel* value = session.valueOrNull();
            return value ? std::optional<int64_t>(value->activeTenantId) : std::nullopt;
          }));
      if (!activeTenantId) co_return std::vector<TenantModel>{};
      auto refHandle = ref.shared_from_this();
      const auto repository = co_await ref.future(accountRepositoryProvider);
      if (!refHandle->mounted()) co_return std::vector<TenantModel>{};
      const auto& session = refHandle->read(sessionManagerProvider);
      const SessionModel* current = session.valueOrNull();
      if (!current) co_return std::vector<TenantModel>{};
      co_return co_await repository->fetchTenantsAsync(current->activeTenantId);
    },
    platform::ProviderOptions{.name = "tenantsProvider"});

}  // namespace velmora
