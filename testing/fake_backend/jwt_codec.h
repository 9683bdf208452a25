#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <optional>
#include <string>

namespace velmora::fake {

// Signs and verifies JSON Web Tokens with HMAC (HS256, HS384, HS512), the way the
// authentication service issues them. The key is used as the bytes of its text.
class JwtCodec {
 public:
  enum class Algorithm { HS256, HS384, HS512 };

  static QByteArray sign(const QJsonObject& payload, const QByteArray& key,
                         Algorithm algorithm = Algorithm::HS256);

  // The payload when the header names "JWT" and an HMAC algorithm and the signature matches;
  // nothing otherwise. Expiry is the caller's business.
  static std::optional<QJsonObject> verify(const QByteArray& token, const QByteArray& key);

  // The payload without any check (for reading claims of a token already verified elsewhere).
  static std::optional<QJsonObject> decodePayload(const QByteArray& token);

  static const char* algorithmName(Algorithm algorithm);
  static std::optional<Algorithm> algorithmFromName(const QString& name);
};

}  // namespace velmora::fake
