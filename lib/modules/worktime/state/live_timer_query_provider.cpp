/*
 * Asks the work-time repository for the tenant's live timer on each build. Every way the backend
 * says there is no timer becomes an empty value, and any other failure becomes a thrown error.
 */
#include "modules/worktime/state/live_timer_query_provider.h"

#include <stdexcept>

#include "modules/worktime/state/worktime_infra_providers.h"

namespace velmora {

const platform::FutureProviderFamily<std::optional<LiveTimerModel>, int64_t> liveTimerQueryProvider(
    [](platform::Ref& ref, const int64_t& tenantId) -> QCoro::Task<std::optional<LiveTimerModel>> {
      const auto repository = ref.read(worktimeRepositoryProvider);
      const int64_t tenant = tenantId;
      const auto result = co_await repository->queryLiveTimer(tenant);
      if (result.isSuccess()) {
        // A timer with id 0 counts as no timer, the same as a success reply without data.
        if (!result.data() || result.data()->id == 0) co_return std::nullopt;
        co_return *result.data();
      }
      // Only this error code maps to empty. Any other error throws and fails the provider's future
      // with the backend message when it has one.
      if (result.error()->code() == communicator::DATA_NOT_FOUND) co_return std::nullopt;
      const QString message = result.message().value_or(QString());
      throw std::runtime_error(
          (message.isEmpty() ? QStringLiteral("Fehler beim Laden des Timers.") : message).toStdString());
    },
    platform::ProviderOptions{.name = "liveTimerQueryProvider"});

}  // namespace velmora
