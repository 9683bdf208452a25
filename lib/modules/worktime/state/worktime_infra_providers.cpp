/*
 * Builds the work-time repository and data dispatcher once per provider container, and loads the
 * tenant's year balances through that repository. yearBalanceByYearProvider awaits the tenant's
 * whole balance list and picks one year out of it. Both futures fail with a runtime_error, so
 * readers see an error state instead of a value.
 */
#include "modules/worktime/state/worktime_infra_providers.h"

#include <stdexcept>

#include "core/services/grpc/providers/grpc_client_provider.h"
#include "modules/worktime/state/worktime_data_dispatcher.h"
#include "platform/state/provider_container.h"

namespace velmora {

// Kept alive, so later reads in the same container go on reusing this repository built on the
// container's gateway.
const platform::Provider<std::shared_ptr<WorktimeRepository>> worktimeRepositoryProvider(
    [](platform::Ref& ref) { return std::make_shared<WorktimeRepository>(ref.read(grpcGatewayProvider)); },
    platform::ProviderOptions{.name = "worktimeRepositoryProvider", .keepAlive = true});

// Receives the container itself so it can reach the stores later, outside any provider build.
const platform::Provider<std::shared_ptr<WorktimeDataDispatcher>> worktimeDataDispatcherProvider(
    [](platform::Ref& ref) { return std::make_shared<WorktimeDataDispatcher>(ref.container()); },
    platform::ProviderOptions{.name = "worktimeDataDispatcherProvider", .keepAlive = true});

const platform::FutureProviderFamily<std::vector<YearBalanceModel>, int64_t> yearBalancesProvider(
    [](platform::Ref& ref, const int64_t& tenant) -> QCoro::Task<std::vector<YearBalanceModel>> {
      const int64_t tenantId = tenant;  // copied before the first suspension
      // Read, not watched: a new repository does not rebuild balances already loaded.
      auto repository = ref.read(worktimeRepositoryProvider);
      const auto result = co_await repository->queryYearlyBalance(tenantId);
      if (result.isFailure()) {
        const auto message = result.message();
        // A failure with no message, or an empty one, falls back to the fixed German text.
        throw std::runtime_error(message && !message->isEmpty()
                                     ? message->toStdString()
                                     : std::string("Fehler beim Laden der Jahresübersichten."));
      }
      // A success without data yields an empty list rather than an error.
      co_return result.data().value_or(std::vector<YearBalanceModel>{});
    },
    platform::ProviderOptions{.name = "yearBalancesProvider"});

const platform::FutureProviderFamily<YearBalanceModel, WorktimeTenantYear> yearBalanceByYearProvider(
    [](platform::Ref& ref, const WorktimeTenantYear& keyArg) -> QCoro::Task<YearBalanceModel> {
      // Copied by value before the await below, so the coroutine never reads keyArg after
      // suspending.
      const WorktimeTenantYear key = keyArg;
      // Every year key of a tenant awaits the same balance list, so the balances load once per
      // tenant, not once per year.
      const std::vector<YearBalanceModel> balances = co_await ref.future(yearBalancesProvider(key.tenantId));
      for (const auto& balance : balances) {
        // The first balance in list order wins; a second balance dated in the same year is never
        // returned.
        if (balance.perYearDate.year() == key.year) co_return balance;
      }
      // Reached also when the list is empty, for example after a successful load without data.
      throw std::runtime_error(
          QStringLiteral("Keine Jahresübersicht für das Jahr %1 gefunden.").arg(key.year).toStdString());
    },
    platform::ProviderOptions{.name = "yearBalanceByYearProvider"});

}  // namespace velmora
