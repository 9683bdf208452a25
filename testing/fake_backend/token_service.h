#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "testing/fake_backend/demo_data.h"

namespace velmora::fake {

// The outcome of checking a bearer token.
struct TokenCheck {
  enum class Result { Ok, Missing, Invalid, Expired, NotYetValid };
  Result result = Result::Missing;
  qint64 userId = 0;
  QString userName;
  std::set<int> tenantIds;  // tenants named by the "ApplicationActionPermission_" claims
  QJsonObject claims;

  bool ok() const { return result == Result::Ok; }
  const char* reason() const;
};

// Knobs for minting a token by hand in a test.
struct TokenOptions {
  std::optional<int> lifetimeSeconds{};            // default: the fixture's lifetime
  std::optional<QByteArray> key{};                 // default: the signing key (another key = foreign token)
  std::optional<JwtCodec::Algorithm> algorithm{};  // default: the fixture's algorithm
  std::optional<QDateTime> notBefore{};            // "nbf", absent by default
};

// Issues access tokens (HMAC-signed, with per-tenant permission claims) and opaque refresh
// tokens, and checks them. Thread-safe.
class TokenService {
 public:
  TokenService(QByteArray key, JwtCodec::Algorithm algorithm, int lifetimeSeconds);

  QByteArray issueAccessToken(const FakeUser& user, const TokenOptions& options = {}) const;
  QByteArray issueRefreshToken(qint64 userId);
  // Consumes the refresh token (each one is good once); the user id it was issued for.
  std::optional<qint64> redeemRefreshToken(const QByteArray& refreshToken);

  // Checks signature, "nbf" and, unless told otherwise, "exp" (with a Bearer prefix or without).
  TokenCheck check(QByteArray token, bool checkExpiry = true) const;

  void setLifetimeSeconds(int seconds);
  int lifetimeSeconds() const;
  QByteArray key() const { return key_; }

 private:
  // The claims of a token whose signature holds; what varies with time ("nbf", "exp") is not
  // judged here.
  std::optional<QJsonObject> verifiedClaims(const QByteArray& token) const;

  // A client sends its one access token with every call: its signature is checked and its claims
  // decoded once, not for each call (that was a fifth of this backend's work per call).
  static constexpr size_t kVerifiedTokensKept = 64;

  const QByteArray key_;
  const JwtCodec::Algorithm algorithm_;
  mutable std::mutex mutex_;
  int lifetimeSeconds_;
  std::map<QByteArray, qint64> refreshTokens_;
  mutable std::map<QByteArray, QJsonObject> verifiedTokens_;
};

}  // namespace velmora::fake
