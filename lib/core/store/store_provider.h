#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "core/data/core_repository.h"
#include "platform/state/providers.h"

namespace velmora {

// The core repository over the scope's gateway.
extern const platform::Provider<std::shared_ptr<CoreRepository>> coreRepositoryProvider;

// Master data of the active tenant, loaded on first use and kept until logout (the tenant is
// read once, so a tenant switch does not reload them).
extern const platform::FutureProviderFamily<std::vector<TxtModel>, QString> txtsProvider;
extern const platform::FutureProvider<std::vector<FieldModel>> fieldsProvider;
extern const platform::FutureProvider<std::vector<ViewFieldModel>> viewFieldsProvider;
extern const platform::FutureProvider<std::vector<FieldConfSearchModel>> fieldConfSearchProvider;

}  // namespace velmora
