/*
 * Turns an access token into permission data: each public method first verifies the token's
 * signature and time with the stored key and clock, then reads claims from its payload.
 * extractClaims collects claims named by a prefix plus a tenant id, extractMasks decodes them into
 * masks, and getPermittedTenantIds lists the tenants of the action claims.
 * loadAllPermissionsFromToken awaits both catalogues from the repository, parses them into DTOs
 * and hands them with the decoded masks to the action and field managers. Token failures are
 * logged with the token's first 12 characters only and yield empty results, an empty name or 0.
 */
#include "core/permissions/application/permission_service.h"

#include <QJsonArray>
#include <QSettings>

#include "core/permissions/application/action_permissions_manager.h"
#include "core/permissions/application/field_permissions_manager.h"
#include "core/permissions/application/jwt_verifier.h"
#include "core/permissions/data/permission_repository.h"
#include "core/permissions/domain/profile_action_dto.h"
#include "core/permissions/domain/profile_field_dto.h"
#include "core/logging/app_logger.h"

namespace velmora {

// An absent or empty setting falls back to the built-in default; a set value is used as its UTF-8
// bytes.
QByteArray tokenVerificationKey() {
  const QSettings settings;
  const QString key = settings.value(QString::fromLatin1(kTokenVerificationKeySetting)).toString();
  return key.isEmpty() ? QByteArray(kDefaultTokenVerificationKey) : key.toUtf8();
}

PermissionService::PermissionService(PermissionRepository* repository, ActionPermissionsManager* actions,
                                     FieldPermissionsManager* fields, QByteArray verificationKey, Clock nowSeconds)
    : repository_(repository),
      actions_(actions),
      fields_(fields),
      verificationKey_(std::move(verificationKey)),
      nowSeconds_(std::move(nowSeconds)) {}

// Builds a verifier per call and passes 0 as the current time when no clock was given. error, when
// not null, receives the verifier's message, and the payload is empty on any failure.
std::optional<QJsonObject> PermissionService::verifiedPayload(const QString& accessToken, QString* error) const {
  const JwtVerifier verifier(verificationKey_);
  auto result = verifier.verify(accessToken, nowSeconds_ ? nowSeconds_() : 0);
  if (error) *error = result.error;
  return result.payload;
}

void PermissionService::logTokenFailure(const QString& message, const QString& accessToken, const QString& reason,
                                        const std::optional<QString>& prefix) const {
  QVariantMap data;
  // Only the first 12 characters go into the log, never the whole token.
  data.insert(QStringLiteral("access_token_prefix"), accessToken.left(12));
  if (prefix) data.insert(QStringLiteral("prefix"), *prefix);
  AppLogger::error(message, {.data = data, .source = QStringLiteral("PermissionService"), .error = reason});
}

std::map<int64_t, QString> PermissionService::extractClaims(const QString& accessToken, const QString& prefix) const {
  std::map<int64_t, QString> claims;
  QString error;
  const auto payload = verifiedPayload(accessToken, &error);
  if (!payload) {
    logTokenFailure(QStringLiteral("[PermissionService] JWT Claim Parsing fehlgeschlagen"), accessToken, error, prefix);
    return claims;
  }
  for (auto it = payload->begin(); it != payload->end(); ++it) {
    // Keys without the prefix are skipped, so action and field claims in the same payload stay
    // apart.
    if (!it.key().startsWith(prefix)) continue;
    // The tenant id is what follows the first "_".
    const QString idText = it.key().mid(it.key().indexOf(QLatin1Char('_')) + 1);
    bool ok = false;
    // ApplicationActionPermission_42 gives 42; a non-numeric rest such as _abc fails toLongLong
    // and the key is skipped. Two keys that parse to the same id, like _42 and _042, overwrite
    // each other, the later one in iteration winning.
    const qlonglong tenantId = idText.toLongLong(&ok);
    if (!ok) continue;
    // A value that is not a JSON string becomes an empty string here, which extractMasks then
    // cannot decode.
    claims[tenantId] = it.value().toString();
  }
  return claims;
}

std::map<int64_t, PermissionMask> PermissionService::extractMasks(const QString& accessToken,
                                                                  const QString& prefix) const {
  std::map<int64_t, PermissionMask> masks;
  for (const auto& [tenantId, value] : extractClaims(accessToken, prefix)) {
    const auto mask = PermissionMask::fromClaimText(value);
    if (!mask) {
      AppLogger::warning(QStringLiteral("[PermissionService] Berechtigungs-Claim nicht lesbar"),
                         {.data = {{QStringLiteral("tenantId"), QVariant::fromValue<qlonglong>(tenantId)},
                                   {QStringLiteral("prefix"), prefix}},
                          .source = QStringLiteral("PermissionService")});
    }
    // An unreadable claim is logged and still stored as the empty mask, so its tenant stays listed
    // with no rights instead of vanishing.
    masks[tenantId] = mask.value_or(PermissionMask());
  }
  return masks;
}

std::vector<int64_t> PermissionService::getPermittedTenantIds(const QString& accessToken) const {
  std::vector<int64_t> ids;
  // Only action claims count, so a tenant with field claims alone is not listed; a claim whose
  // value cannot be decoded still lists its tenant.
  for (const auto& entry : extractClaims(accessToken, kActionClaimPrefix)) ids.push_back(entry.first);
  return ids;  // std::map keeps them ascending
}

// Takes the token by value so the coroutine frame keeps its own copy across the awaits. The
// catalogues are fetched one after the other; a throwing fetch ends the task before either manager
// is loaded, leaving both as they were.
QCoro::Task<void> PermissionService::loadAllPermissionsFromToken(QString accessToken) {
  const QJsonArray actionJson = co_await repository_->fetchActionPermissions();
  const QJsonArray fieldJson = co_await repository_->fetchFieldPermissions();
  auto actionMasks = extractMasks(accessToken, kActionClaimPrefix);
  auto fieldMasks = extractMasks(accessToken, kFieldClaimPrefix);

  std::vector<ProfileActionDto> actionCatalogue;
  for (const auto& value : actionJson) {
    // Entries whose masks are not valid Base64 are dropped without a log.
    if (auto dto = ProfileActionDto::fromJson(value.toObject())) actionCatalogue.push_back(std::move(*dto));
  }
  std::vector<ProfileFieldDto> fieldCatalogue;
  for (const auto& value : fieldJson) {
    if (auto dto = ProfileFieldDto::fromJson(value.toObject())) fieldCatalogue.push_back(std::move(*dto));
  }
  actions_->load(std::move(actionCatalogue), std::move(actionMasks));
  fields_->load(std::move(fieldCatalogue), std::move(fieldMasks));
}

int64_t PermissionService::getOwnerUserId(const QString& accessToken) const {
  QString error;
  const auto payload = verifiedPayload(accessToken, &error);
  if (payload) {
    // Tries nameid first, then sub. A JSON number is truncated to an integer; a string is trimmed
    // and parsed, so " 17 " gives 17. A missing claim reads as an empty string, fails to parse and
    // moves on to the next key.
    for (const auto* key : {"nameid", "sub"}) {
      const QJsonValue value = payload->value(QLatin1String(key));
      if (value.isDouble()) return static_cast<int64_t>(value.toDouble());
      bool ok = false;
      const qlonglong id = value.toString().trimmed().toLongLong(&ok);
      if (ok) return id;
    }
    // Reached only with a valid token lacking both usable claims; otherwise error still holds the
    // verifier's reason.
    error = QStringLiteral("no numeric nameid or sub claim");
  }
  logTokenFailure(QStringLiteral("[PermissionService] Benutzer-ID konnte nicht aus Token gelesen werden"),
                  accessToken, error, std::nullopt);
  // The failure result is 0, returned after logging.
  return 0;
}

QString PermissionService::getOwnerUserName(const QString& accessToken) const {
  QString error;
  const auto payload = verifiedPayload(accessToken, &error);
  if (payload) {
    // Takes the first non-empty string of unique_name, then sub; a numeric sub is not accepted
    // here, unlike in getOwnerUserId.
    for (const auto* key : {"unique_name", "sub"}) {
      const QJsonValue value = payload->value(QLatin1String(key));
      if (value.isString() && !value.toString().isEmpty()) return value.toString();
    }
    error = QStringLiteral("no unique_name or sub claim");
  }
  logTokenFailure(QStringLiteral("[PermissionService] Benutzer-Name konnte nicht aus Token gelesen werden"),
                  accessToken, error, std::nullopt);
  return QString();
}

}  // namespace velmora
