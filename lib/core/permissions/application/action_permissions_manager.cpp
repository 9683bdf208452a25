/*
 * Holds the action catalogue and the user's masks per tenant. It answers whether an action, or a
 * module key used as an action name, is usable for reading or writing.
 */
#include "core/permissions/application/action_permissions_manager.h"

#include "core/permissions/domain/module_keys.h"

namespace velmora {

void ActionPermissionsManager::load(std::vector<ProfileActionDto> catalogue,
                                    std::map<int64_t, PermissionMask> userMasks) {
  catalogue_ = std::move(catalogue);
  userMasks_ = std::move(userMasks);
}

void ActionPermissionsManager::clear() {
  catalogue_.clear();
  userMasks_.clear();
}

int ActionPermissionsManager::checkPermission(int64_t tenantId, const QString& actionName) const {
  const auto user = userMasks_.find(tenantId);
  if (user == userMasks_.end()) return kNone;
  // Names are compared trimmed and in lower case, so " Members " matches a catalogue entry
  // "members".
  const QString wanted = actionName.trimmed().toLower();
  if (wanted.isEmpty()) return kNone;
  for (const auto& action : catalogue_) {
    if (action.profileactionSys.trimmed().toLower() != wanted) continue;
    // The first catalogue entry with a matching name decides. Write beats read, so a mask that
    // shares bits with both masks yields kWrite; a tenant without a mask yields kNone.
    if (user->second.sharesBitWith(action.writeMask)) return kWrite;
    if (user->second.sharesBitWith(action.readMask)) return kRead;
    return kNone;
  }
  return kNone;
}

QSet<QString> ActionPermissionsManager::enabledModules(int64_t tenantId) const {
  QSet<QString> keys;
  for (const QString& key : ModuleKeys::all()) {
    if (checkPermission(tenantId, key) != kNone) keys.insert(key);
  }
  return keys;
}

}  // namespace velmora
