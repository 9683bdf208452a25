/*
 * Mints and checks signed access tokens and one-use refresh tokens. issueAccessToken builds the
 * claims: user, times, a fresh jti and two gzip-encoded permission claims per granted tenant. It
 * then signs them. check strips a Bearer prefix, verifies the signature through a small cache,
 * judges nbf and exp, and reads the user and tenant ids. One mutex guards the lifetime, the
 * refresh-token map and the verification cache.
 */
#include "testing/fake_backend/token_service.h"

#include <QRandomGenerator>
#include <QUuid>

namespace velmora::fake {

const char* TokenCheck::reason() const {
  switch (result) {
    case Result::Ok:
      return "ok";
    case Result::Missing:
      return "missing bearer token";
    case Result::Invalid:
      return "invalid token signature";
    case Result::Expired:
      return "token expired";
    case Result::NotYetValid:
      return "token not yet valid";
  }
  // Reached only when result holds a value outside the enumerators.
  return "invalid token";
}

TokenService::TokenService(QByteArray key, JwtCodec::Algorithm algorithm, int lifetimeSeconds)
    : key_(std::move(key)), algorithm_(algorithm), lifetimeSeconds_(lifetimeSeconds) {}

void TokenService::setLifetimeSeconds(int seconds) {
  std::lock_guard lock(mutex_);
  lifetimeSeconds_ = seconds;
}

int TokenService::lifetimeSeconds() const {
  std::lock_guard lock(mutex_);
  return lifetimeSeconds_;
}

QByteArray TokenService::issueAccessToken(const FakeUser& user, const TokenOptions& options) const {
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // A lifetime given in the options overrides the service's; otherwise the service's value is read
  // under the lock.
  const int lifetime = options.lifetimeSeconds.value_or(lifetimeSeconds());
  QJsonObject payload{
      {"nameid", QString::number(user.id)},
      {"unique_name", user.userName},
      {"sub", user.userName},
      {"iat", now},
      {"exp", now + lifetime},
      {"jti", QUuid::createUuid().toString(QUuid::WithoutBraces)},
  };
  if (options.notBefore) payload.insert("nbf", options.notBefore->toSecsSinceEpoch());
  for (const auto& grant : user.grants) {
    payload.insert("ApplicationActionPermission_" + QString::number(grant.tenantId),
                   QString::fromLatin1(grant.actions.claimValue()));
    payload.insert("FieldPermission_" + QString::number(grant.tenantId),
                   QString::fromLatin1(grant.fields.claimValue()));
  }
  return JwtCodec::sign(payload, options.key.value_or(key_), options.algorithm.value_or(algorithm_));
}

QByteArray TokenService::issueRefreshToken(qint64 userId) {
  // The token is a random UUID, a dot and a 64-bit system-random number in hex; only its entry in
  // the map gives it meaning.
  QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
  token += '.';
  token += QByteArray::number(QRandomGenerator::system()->generate64(), 16);
  std::lock_guard lock(mutex_);
  refreshTokens_[token] = userId;
  return token;
}

std::optional<qint64> TokenService::redeemRefreshToken(const QByteArray& refreshToken) {
  std::lock_guard lock(mutex_);
  const auto it = refreshTokens_.find(refreshToken);
  if (it == refreshTokens_.end()) return std::nullopt;
  const qint64 userId = it->second;
  // The entry is erased on redemption, so redeeming the same token again returns nullopt.
  refreshTokens_.erase(it);
  return userId;
}

std::optional<QJsonObject> TokenService::verifiedClaims(const QByteArray& token) const {
  {
    std::lock_guard lock(mutex_);
    // The lock is released while JwtCodec::verify runs. Two threads may then verify the same
    // token; emplace keeps the first entry.
    if (const auto it = verifiedTokens_.find(token); it != verifiedTokens_.end()) return it->second;
  }
  auto claims = JwtCodec::verify(token, key_);
  if (!claims) return claims;
  std::lock_guard lock(mutex_);
  // At 64 cached tokens the whole cache is emptied rather than trimmed. Failed verifications are
  // never cached.
  if (verifiedTokens_.size() >= kVerifiedTokensKept) verifiedTokens_.clear();
  verifiedTokens_.emplace(token, *claims);
  return claims;
}

TokenCheck TokenService::check(QByteArray token, bool checkExpiry) const {
  TokenCheck check;
  token = token.trimmed();
  // A header of only "Bearer " or whitespace ends up empty and reports Missing, the default
  // result.
  if (token.startsWith("Bearer ")) token = token.mid(7).trimmed();
  if (token.isEmpty()) return check;
  const auto payload = verifiedClaims(token);
  if (!payload) {
    check.result = TokenCheck::Result::Invalid;
    return check;
  }
  check.claims = *payload;
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // nbf is judged even when expiry is not checked. Without exp a token counts as expired unless
  // checkExpiry is false.
  if (payload->contains("nbf") && payload->value("nbf").toInteger() > now) {
    check.result = TokenCheck::Result::NotYetValid;
    return check;
  }
  if (checkExpiry && (!payload->contains("exp") || payload->value("exp").toInteger() < now)) {
    check.result = TokenCheck::Result::Expired;
    return check;
  }
  // A missing or non-numeric nameid gives user id 0.
  check.userId = payload->value("nameid").toString().toLongLong();
  check.userName = payload->value("unique_name").toString();
  static const QString prefix = QStringLiteral("ApplicationActionPermission_");
  for (auto it = payload->begin(); it != payload->end(); ++it) {
    if (!it.key().startsWith(prefix)) continue;
    bool ok = false;
    // ApplicationActionPermission_7 adds tenant 7; a claim whose suffix is not an integer is
    // ignored.
    const int tenant = it.key().mid(prefix.size()).toInt(&ok);
    if (ok) check.tenantIds.insert(tenant);
  }
  check.result = TokenCheck::Result::Ok;
  return check;
}

}  // namespace velmora::fake
