#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace velmora {

// Checks an access token as a JSON Web Token signed with HMAC (HS256, HS384 or HS512) and
// hands out its payload. The expiry is not checked here; the not-before time is.
class JwtVerifier {
 public:
  struct Result {
    std::optional<QJsonObject> payload;  // set when the token is valid
    QString error;                       // why it was refused otherwise
  };

  explicit JwtVerifier(QByteArray key) : key_(std::move(key)) {}

  // nowSecondsUtc: the current instant in seconds since the Unix epoch.
  Result verify(const QString& token, int64_t nowSecondsUtc) const;

 private:
  QByteArray key_;
};

}  // namespace velmora
