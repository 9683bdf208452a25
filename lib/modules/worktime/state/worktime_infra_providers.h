#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QHashFunctions>

#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/models/year_balance_model.h"
#include "platform/state/providers.h"

namespace velmora {

class WorktimeDataDispatcher;

// One repository per provider scope, on the scope's gateway.
extern const platform::Provider<std::shared_ptr<WorktimeRepository>> worktimeRepositoryProvider;

// The dispatcher of pushed hour and live-timer commands; it reaches the stores through the
// container it was built in.
extern const platform::Provider<std::shared_ptr<WorktimeDataDispatcher>> worktimeDataDispatcherProvider;

// The user's balance years, loaded on demand. Fails with the error's message, or
// "Fehler beim Laden der Jahresübersichten." when the failure carries none.
extern const platform::FutureProviderFamily<std::vector<YearBalanceModel>, int64_t> yearBalancesProvider;

struct WorktimeTenantYear {
  int64_t tenantId = 0;
  int year = 0;

  bool operator==(const WorktimeTenantYear&) const = default;
  friend size_t qHash(const WorktimeTenantYear& key, size_t seed = 0) {
    return qHashMulti(seed, key.tenantId, key.year);
  }
};

// The first balance whose perYearDate lies in the year; fails with
// "Keine Jahresübersicht für das Jahr <year> gefunden." when there is none.
extern const platform::FutureProviderFamily<YearBalanceModel, WorktimeTenantYear> yearBalanceByYearProvider;

}  // namespace velmora
