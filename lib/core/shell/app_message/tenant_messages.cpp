/*
 * Forwards an action's messages to the application's message bus, looked up anew on every call
 * through TenantScope's container(). Each method does nothing when no container is given back.
 */
#include "core/shell/app_message/tenant_messages.h"

#include <chrono>
#include <optional>

namespace velmora {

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
  // Passes persistent false, so this error closes after 6 s, unlike persistentError, which keeps
  // the header's defaults.
  if (AppMessageBus* messages = bus())
    messages->error(text, std::chrono::seconds(6), std::nullopt, std::nullopt, nullptr, false);
}

void TenantMessages::persistentError(const QString& text) const {
  if (AppMessageBus* messages = bus()) messages->error(text);
}

}  // namespace velmora
