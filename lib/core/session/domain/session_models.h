#pragma once

#include <cstdint>
#include <vector>

#include <QString>

namespace velmora {

// The signed-in user, the tenants they may work for (ascending, never empty) and the active one.
struct SessionModel {
  int64_t userId = 0;
  QString userName;
  std::vector<int64_t> tenantIds;
  int64_t activeTenantId = 0;

  bool operator==(const SessionModel&) const = default;
};

// Copy with changes: only the active tenant can change.
struct SessionModelCopy {
  static SessionModel copyWith(const SessionModel& session, int64_t activeTenantId) {
    SessionModel next = session;
    next.activeTenantId = activeTenantId;
    return next;
  }
};

}  // namespace velmora
