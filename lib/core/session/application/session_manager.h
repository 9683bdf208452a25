#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "core/session/domain/session_models.h"
#include "platform/state/notifier.h"

namespace velmora::platform {
class Clock;
}

namespace velmora {

// Builds the session from the access token once the user is signed in: the permitted tenants,
// the active tenant (the stored preference if still permitted, else the lowest id), the
// permissions and the client-log upload. A failed build is tried five times, 2 s apart.
class SessionManager : public platform::AsyncNotifier<SessionModel> {
 public:
  static constexpr int kAttempts = 5;
  static constexpr int kRetryDelayMs = 2000;
  static constexpr int kAuthPollMs = 300;
  static inline const QString kActiveTenantKey = QStringLiteral("active_tenant_id");

  QCoro::Task<SessionModel> build() override;

  // Switches the active tenant and remembers it; ignored while there is no session, for an id
  // that is not permitted and for the tenant that is already active.
  void setActiveTenant(int64_t tenantId);

  // The stored preference when it is one of `permittedIds`, else the first of them.
  static int64_t getActiveTenant(const std::vector<int64_t>& permittedIds);

  // The clock of the retry pause and the authentication poll (tests use virtual time).
  static void setClock(platform::Clock* clock);

 private:
  QCoro::Task<SessionModel> buildWithRetry(QString accessToken, uint64_t generation);
  QCoro::Task<SessionModel> createSession(QString accessToken, uint64_t generation);
  QCoro::Task<SessionModel> waitForSignIn(uint64_t generation);
  // Throws when a newer build has started or the provider is gone: an older build must stop
  // (no further attempts, no requests) rather than only have its result dropped.
  void checkCurrent(uint64_t generation) const;

  uint64_t generation_ = 0;
};

}  // namespace velmora
