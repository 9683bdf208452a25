/*
 * Parses one field catalogue entry, rejecting it when any of the three mask texts is not valid
 * Base64; a missing fieldSys becomes an empty string.
 */
#include "core/permissions/domain/profile_field_dto.h"

#include <QJsonValue>

namespace velmora {

std::optional<ProfileFieldDto> ProfileFieldDto::fromJson(const QJsonObject& json) {
  const auto read = PermissionMask::fromCatalogueText(json.value(QStringLiteral("fieldPermissionMaskRead")).toString());
  const auto write = PermissionMask::fromCatalogueText(json.value(QStringLiteral("fieldPermissionMaskWrite")).toString());
  const auto invisible =
      PermissionMask::fromCatalogueText(json.value(QStringLiteral("fieldPermissionMaskInvisible")).toString());
  if (!read || !write || !invisible) return std::nullopt;
  const QJsonValue id = json.value(QStringLiteral("fieldId"));
  // fieldId may arrive as a string or a number; a non-numeric string or a missing id gives 0.
  const int64_t fieldId = id.isString() ? id.toString().toLongLong() : static_cast<int64_t>(id.toDouble());
  return ProfileFieldDto{fieldId, json.value(QStringLiteral("fieldSys")).toString(), *read, *write, *invisible};
}

}  // namespace velmora
