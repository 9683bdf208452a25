#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QSet>
#include <QString>

#include "core/permissions/domain/permission_mask.h"
#include "core/permissions/domain/profile_action_dto.h"

namespace velmora {

// The action catalogue together with the user's action mask per tenant.
class ActionPermissionsManager {
 public:
  static constexpr int kNone = 0;
  static constexpr int kRead = 1;
  static constexpr int kWrite = 2;

  // Replaces catalogue and user masks.
  void load(std::vector<ProfileActionDto> catalogue, std::map<int64_t, PermissionMask> userMasks);
  void clear();

  // 2 (write), 1 (read) or 0 (none) for the action in the tenant.
  int checkPermission(int64_t tenantId, const QString& actionName) const;

  // The module keys the user may use (read or write) in the tenant, in the fixed key order.
  QSet<QString> enabledModules(int64_t tenantId) const;

  const std::vector<ProfileActionDto>& catalogue() const { return catalogue_; }
  const std::map<int64_t, PermissionMask>& userMasks() const { return userMasks_; }

 private:
  std::vector<ProfileActionDto> catalogue_;
  std::map<int64_t, PermissionMask> userMasks_;
};

}  // namespace velmora
