#include "core/shell/app_message/tenant_messages.h"

#include "core/providers/super_global_provider.h"
#include "core/session/providers/session_manager_provider.h"

namespace velmora {

TenantMessages::TenantMessages(platform::ProviderContainer* container)
    : scope_(container), tenantId_(container ? readActiveTenantId(*container) : 0) {}

TenantMessages::TenantMessages(platform::ProviderContainer* container, int64_t tenantId)
    : scope_(container), tenantId_(tenantId) {}

platform::ProviderContainer* TenantMessages::container() const {
  platform::ProviderContainer* container = scope_.container();
  if (!container) return nullptr;
  // Quiet once another parish is shown; a scope that shows none (no session read yet) has no
  // other parish to speak of.
  const int64_t active = readActiveTenantId(*container);
  if (active != 0 && active != tenantId_) return nullptr;
  return container;
}

AppMessageBus* TenantMessages::bus() const {
  platform::ProviderContainer* live = container();
  return live ? &live->notifier(appMessageBusProvider) : nullptr;
}

void TenantMessages::info(const QString& text) const {
  if (AppMessageBus* messages = bus()) messages->info(text);
}

void TenantMessages::success(const QString& text) const {
  if (AppMessageBus* messages = bus()) messages->success(text);
}

void TenantMessages::error(const QString& text) const {
  if (AppMessageBus* messages = bus())
    messages->error(text, std::chrono::seconds(6), std::nullopt, std::nullopt, nullptr, false);
}

void TenantMessages::persistentError(const QString& text) const {
  if (AppMessageBus* messages = bus()) messages->error(text);
}

ErrorBus* TenantMessages::errorBus() const {
  platform::ProviderContainer* live = container();
  return live ? &live->notifier(errorBusProvider) : nullptr;
}

void TenantMessages::showError(const QString& text) const {
  if (ErrorBus* errors = errorBus()) errors->show(text);
}

void TenantMessages::recordError(const QString& text) const {
  if (ErrorBus* errors = errorBus()) errors->record(text);
}

}  // namespace velmora
