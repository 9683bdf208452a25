#pragma once

#include <cstdint>
#include <optional>

#include <QJsonObject>
#include <QString>

#include "core/permissions/domain/permission_mask.h"

namespace velmora {

// One field of the permission catalogue.
struct ProfileFieldDto {
  int64_t fieldId = 0;
  QString fieldSys;
  PermissionMask readMask;
  PermissionMask writeMask;
  PermissionMask invisibleMask;

  // Reads one catalogue entry; nothing when a mask is no valid Base64 text.
  static std::optional<ProfileFieldDto> fromJson(const QJsonObject& json);

  bool operator==(const ProfileFieldDto&) const = default;
};

}  // namespace velmora
