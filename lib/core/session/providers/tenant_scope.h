#pragma once

#include <cstdint>

#include <QString>

#include "core/providers/error_bus.h"
#include "platform/state/scope_handle.h"

namespace velmora {

// What an action a user started in one parish may still reach after an await.
//
// Taken before the first await, it hands out the container afterwards only while the scope lives
// (no sign-out meanwhile) and no other parish has become the active one: state kept by tenant is
// brought up to date by the action's own code, but what it reports would speak of the wrong
// parish. The error bus goes the same way; the widgets' messages go through TenantMessages
// (core/shell/app_message/tenant_messages.h), which builds on this.
class TenantScope {
 public:
  TenantScope() = default;
  // Bound to the parish active in `container` now.
  explicit TenantScope(platform::ProviderContainer* container);
  TenantScope(platform::ProviderContainer* container, int64_t tenantId);

  int64_t tenantId() const { return tenantId_; }
  // The container while its scope lives and no other parish is the active one, otherwise null.
  platform::ProviderContainer* container() const;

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
