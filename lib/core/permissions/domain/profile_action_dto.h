#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "core/permissions/domain/permission_mask.h"

namespace velmora {

// One application action of the permission catalogue.
struct ProfileActionDto {
  QString profileactionSys;
  PermissionMask readMask;
  PermissionMask writeMask;

  // Reads one catalogue entry; nothing when a mask is no valid Base64 text.
  static std::optional<ProfileActionDto> fromJson(const QJsonObject& json);

  bool operator==(const ProfileActionDto&) const = default;
};

}  // namespace velmora
