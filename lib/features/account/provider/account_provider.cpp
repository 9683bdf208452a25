#include "features/account/provider/account_provider.h"

#include "core/services/grpc/providers/connection_outage_provider.h"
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
      // A list that failed because the backend could not be reached loads again once it answers:
      // the names of the parishes do not stay unknown after an outage.
      auto failed = std::make_shared<bool>(false);
      std::weak_ptr<platform::Ref> weakRef = refHandle;
      ref.listen(connectionOutageProvider, [failed, weakRef](const std::optional<ConnectionOutage>* previous,
                                                             const std::optional<ConnectionOutage>& next) {
        if (!*failed || next || !previous || !*previous) return;
        if (auto self = weakRef.lock(); self && self->mounted()) self->invalidateSelf();
      });
      try {
        const auto repository = co_await ref.future(accountRepositoryProvider);
        if (!refHandle->mounted()) co_return std::vector<TenantModel>{};
        const auto& session = refHandle->read(sessionManagerProvider);
        const SessionModel* current = session.valueOrNull();
        if (!current) co_return std::vector<TenantModel>{};
        auto fetch = repository->fetchTenantsAsync(current->activeTenantId);
        co_return co_await std::move(fetch);
      } catch (...) {
        // Only while the outage that failed it lasts; a list refused by a backend that answers stays failed.
        if (refHandle->mounted() && refHandle->read(connectionOutageProvider).has_value()) *failed = true;
        throw;
      }
    },
    platform::ProviderOptions{.name = "tenantsProvider"});

}  // namespace velmora
