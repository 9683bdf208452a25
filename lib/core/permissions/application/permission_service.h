#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/permissions/domain/permission_mask.h"

namespace velmora {

class ActionPermissionsManager;
class FieldPermissionsManager;
class PermissionRepository;

// Settings key and default of the key that verifies the access token's signature. The default
// is the key the authentication service signs with; a deployment may override it.
inline constexpr const char* kTokenVerificationKeySetting = "auth/token_verification_key";
inline constexpr const char* kDefaultTokenVerificationKey =
    "8f3c2a9e41d07b65c9e2f1a4d3b8706e5a1c9f2e4b7d8a03c6e1f5b2d9a4c7e0";

// The key from the settings, else the default.
QByteArray tokenVerificationKey();

// Reads the permitted tenants, the per-tenant permission claims and the user from the access
// token, and loads both permission catalogues into the managers.
class PermissionService {
 public:
  static inline const QString kActionClaimPrefix = QStringLiteral("ApplicationActionPermission_");
  static inline const QString kFieldClaimPrefix = QStringLiteral("FieldPermission_");

  using Clock = std::function<int64_t()>;  // seconds since the Unix epoch, UTC

  PermissionService(PermissionRepository* repository, ActionPermissionsManager* actions,
                    FieldPermissionsManager* fields, QByteArray verificationKey, Clock nowSeconds);

  // Tenant ids of all application-action claims, ascending; empty when the token is invalid.
  std::vector<int64_t> getPermittedTenantIds(const QString& accessToken) const;

  // Fetches both catalogues and loads them with the token's claims into the managers.
  // Errors of the requests propagate (std::exception).
  QCoro::Task<void> loadAllPermissionsFromToken(QString accessToken);

  int64_t getOwnerUserId(const QString& accessToken) const;
  QString getOwnerUserName(const QString& accessToken) const;

  // Claim values by tenant id for every claim named prefix + integer; empty for an invalid token.
  std::map<int64_t, QString> extractClaims(const QString& accessToken, const QString& prefix) const;
  // The same claims decoded into masks (a value that cannot be decoded counts as no rights).
  std::map<int64_t, PermissionMask> extractMasks(const QString& accessToken, const QString& prefix) const;

 private:
  std::optional<QJsonObject> verifiedPayload(const QString& accessToken, QString* error) const;
  void logTokenFailure(const QString& message, const QString& accessToken, const QString& reason,
                       const std::optional<QString>& prefix) const;

  PermissionRepository* repository_;
  ActionPermissionsManager* actions_;
  FieldPermissionsManager* fields_;
  QByteArray verificationKey_;
  Clock nowSeconds_;
};

}  // namespace velmora
