#pragma once
// Which of a module's lists of a tenant could not be loaded. The error bus tells it for a few
// seconds; the module's views show it for as long as they are shown, with a way to load again, so
// that a list that could not be loaded never looks like an empty one.

#include <cstdint>

#include <QStringList>

#include "core/providers/boot_providers.h"
#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"
#include "platform/state/provider_container.h"

namespace velmora {

class TenantScope;

// The names of the lists whose last load failed, empty while none did.
class ModuleLoadFailure : public platform::Notifier<QStringList> {
 public:
  explicit ModuleLoadFailure(int64_t /*tenantId*/) {}
  QStringList build() override { return {}; }
  // Notes the list's load as failed or (again) loaded.
  void setFailed(const QString& list, bool failed);
  void clear() { setState({}); }
};

// The failed lists of the module for each tenant; kept until the scope goes. Being keyed by the
// tenant, a failure of one parish shows only while that parish is the one shown.
const platform::NotifierProviderFamily<ModuleLoadFailure, int64_t>& moduleLoadFailureProvider(
    BootModule module);

// Loads the module's data of the scope's tenant again: the failures are forgotten and the
// module's start runs once more (it loads what it could not load before). Nothing happens once the
// scope has gone or another parish is shown, nor while the start still runs (it reports itself).
void retryModuleLoad(const TenantScope& scope, BootModule module);

}  // namespace velmora
