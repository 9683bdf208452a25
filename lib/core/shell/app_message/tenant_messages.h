#pragma once

#include <QString>

#include "core/shell/app_message/app_message_provider.h"
#include "core/session/providers/tenant_scope.h"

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
class TenantMessages : public TenantScope {
 public:
  using TenantScope::TenantScope;

  // The message bus while the scope lives and no other parish is the active one, otherwise null.
  AppMessageBus* bus() const;
  bool shown() const { return bus() != nullptr; }

  void info(const QString& text) const;
  void success(const QString& text) const;
  // An error that closes by itself.
  void error(const QString& text) const;
  // An error that stays until the user closes it.
  void persistentError(const QString& text) const;
};

}  // namespace velmora
