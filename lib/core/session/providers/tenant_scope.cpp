#include "core/session/providers/tenant_scope.h"

#include "core/providers/super_global_provider.h"
#include "core/session/providers/session_manager_provider.h"

namespace velmora {

TenantScope::TenantScope(platform::ProviderContainer* container)
    : scope_(container), tenantId_(container ? readActiveTenantId(*container) : 0) {}

TenantScope::TenantScope(platform::ProviderContainer* container, int64_t tenantId)
    : scope_(container), tenantId_(tenantId) {}

platform::ProviderContainer* TenantScope::container() const {
  platform::ProviderContainer* container = scope_.container();
  if (!container) return nullptr;
  // Quiet once another parish is shown; a scope that shows none (no session read yet) has no
  // other parish to speak of.
  const int64_t active = readActiveTenantId(*container);
  if (active != 0 && active != tenantId_) return nullptr;
  return container;
}

ErrorBus* TenantScope::errorBus() const {
  platform::ProviderContainer* live = container();
  return live ? &live->notifier(errorBusProvider) : nullptr;
}

void TenantScope::showError(const QString& text) const {
  if (ErrorBus* errors = errorBus()) errors->show(text);
}

void TenantScope::recordError(const QString& text) const {
  if (ErrorBus* errors = errorBus()) errors->record(text);
}

}  // namespace velmora
