/*
 * Stores the field catalogue and per-tenant field masks exactly as given; load replaces both and
 * clear empties both.
 */
#include "core/permissions/application/field_permissions_manager.h"

namespace velmora {

void FieldPermissionsManager::load(std::vector<ProfileFieldDto> catalogue,
                                   std::map<int64_t, PermissionMask> userMasks) {
  catalogue_ = std::move(catalogue);
  userMasks_ = std::move(userMasks);
}

void FieldPermissionsManager::clear() {
  catalogue_.clear();
  userMasks_.clear();
}

}  // namespace velmora
