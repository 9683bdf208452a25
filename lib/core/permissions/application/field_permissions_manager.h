#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/permissions/domain/permission_mask.h"
#include "core/permissions/domain/profile_field_dto.h"

namespace velmora {

// The field catalogue together with the user's field mask per tenant, kept for field-level checks.
class FieldPermissionsManager {
 public:
  void load(std::vector<ProfileFieldDto> catalogue, std::map<int64_t, PermissionMask> userMasks);
  void clear();

  const std::vector<ProfileFieldDto>& catalogue() const { return catalogue_; }
  const std::map<int64_t, PermissionMask>& userMasks() const { return userMasks_; }

 private:
  std::vector<ProfileFieldDto> catalogue_;
  std::map<int64_t, PermissionMask> userMasks_;
};

}  // namespace velmora
