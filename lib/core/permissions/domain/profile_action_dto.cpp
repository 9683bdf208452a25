/*
 * Parses one application-action catalogue entry: both masks come from catalogue Base64 text, and a
 * missing name becomes an empty string.
 */
#include "core/permissions/domain/profile_action_dto.h"

namespace velmora {

std::optional<ProfileActionDto> ProfileActionDto::fromJson(const QJsonObject& json) {
  const auto read = PermissionMask::fromCatalogueText(json.value(QStringLiteral("profileactionPermissionMaskRead")).toString());
  const auto write =
      PermissionMask::fromCatalogueText(json.value(QStringLiteral("profileactionPermissionMaskWrite")).toString());
  if (!read || !write) return std::nullopt;
  return ProfileActionDto{json.value(QStringLiteral("profileactionSys")).toString(), *read, *write};
}

}  // namespace velmora
