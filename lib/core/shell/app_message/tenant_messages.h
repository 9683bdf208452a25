#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QString>

#include "core/providers/error_bus.h"
#include "core/shell/app_message/app_message_provider.h"
#include "platform/state/scope_handle.h"

namespace velmora {

// The messages of an action a user started in one parish, for use after an await.
//
// Taken before the first await, it hands out the message bus afterwards only while the scope
// lives (no sign-out meanwhile) and the parish the action was started in is still the active one:
// what the action changed is kept by tenant and shows on the way back, but a message about it in
// another parish would speak of the wrong one.
//
//   const TenantMessages messages(container);       // the active parish, now
//   const auto answer = co_await repository->save(item);
//   if (answer.isFailure()) messages.error(text);   // quiet after a sign-out or a switch
class TenantMessages {
 public:
  TenantMessages() = default;
  // Bound to the parish active in `container` now.
  explicit TenantMessages(platform::ProviderContainer* container);
  TenantMessages(platform::ProviderContainer* container, int64_t tenantId);

  int64_t tenantId() const { return tenantId_; }
  // The container while its scope lives and the action's parish is the active one.
  platform::ProviderContainer* container() const;
  // The message bus under the same condition, otherwise null.
  AppMessageBus* bus() const;
  bool shown() const { return bus() != nullptr; }

  void info(const QString& text) const;
  void success(const QString& text) const;
  // An error that closes by itself.
  void error(const QString& text) const;
  // An error that stays until the user closes it.
  void persistentError(const QString& text) const;

  // The error bus under the same condition, otherwise null.
  ErrorBus* errorBus() const;
  // An error text on the error bus: shown, or (`record`) only kept in the error log.
  void showError(const QString& text) const;
  void recordError(const QString& text) const;

 private:
  platform::ScopeHandle scope_;
  int64_t tenantId_ = 0;
};

}  // namespace velmora
