#pragma once

#include <memory>
#include <vector>

#include "features/account/data/account_repository.h"
#include "features/account/domain/models/tenant_model.h"
#include "platform/state/providers.h"

namespace velmora {

// The account repository over the scope's gateway (disposed when unused).
extern const platform::FutureProvider<std::shared_ptr<AccountRepository>> accountRepositoryProvider;

// The permitted tenants with their names, in backend order; reloads on every tenant switch and
// is empty without a session.
extern const platform::FutureProvider<std::vector<TenantModel>> tenantsProvider;

}  // namespace velmora
