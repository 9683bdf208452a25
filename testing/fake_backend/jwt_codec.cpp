/*
 * Builds and checks compact JWTs made of three Base64url parts, header.payload.signature, where
 * the signature is an HMAC over the first two encoded parts. sign writes a header naming the
 * algorithm. verify reads the algorithm back from that header, recomputes the HMAC with the given
 * key and compares it in constant time before it decodes the payload. decodePayload skips all of
 * these checks.
 */
#include "testing/fake_backend/jwt_codec.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <QJsonDocument>
#include <QList>

namespace velmora::fake {
namespace {

// Base64url without '=' padding, the form used for all three token parts.
constexpr auto kB64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

const EVP_MD* digestFor(JwtCodec::Algorithm algorithm) {
  switch (algorithm) {
    case JwtCodec::Algorithm::HS256:
      return EVP_sha256();
    case JwtCodec::Algorithm::HS384:
      return EVP_sha384();
    case JwtCodec::Algorithm::HS512:
      return EVP_sha512();
  }
  // Reached only for a value outside the enum; it falls back to SHA-256.
  return EVP_sha256();
}

QByteArray hmac(JwtCodec::Algorithm algorithm, const QByteArray& key, const QByteArray& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(digestFor(algorithm), key.constData(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()), out,
            &length)) {
    // A failed HMAC yields an empty array, and verify treats that as a mismatch.
    return {};
  }
  return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(length));
}

std::optional<QJsonObject> decodeJsonPart(const QByteArray& part) {
  const auto decoded = QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding);
  if (!decoded) return std::nullopt;
  QJsonParseError error{};
  const auto doc = QJsonDocument::fromJson(*decoded, &error);
  // The text must parse to a JSON object; an array or a scalar counts as failure.
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

}  // namespace

const char* JwtCodec::algorithmName(Algorithm algorithm) {
  switch (algorithm) {
    case Algorithm::HS256:
      return "HS256";
    case Algorithm::HS384:
      return "HS384";
    case Algorithm::HS512:
      return "HS512";
  }
  return "HS256";
}

std::optional<JwtCodec::Algorithm> JwtCodec::algorithmFromName(const QString& name) {
  if (name == QLatin1String("HS256")) return Algorithm::HS256;
  if (name == QLatin1String("HS384")) return Algorithm::HS384;
  if (name == QLatin1String("HS512")) return Algorithm::HS512;
  return std::nullopt;
}

QByteArray JwtCodec::sign(const QJsonObject& payload, const QByteArray& key, Algorithm algorithm) {
  QJsonObject header{{"alg", algorithmName(algorithm)}, {"typ", "JWT"}};
  const QByteArray signingInput = QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64(kB64Url) +
                                  '.' +
                                  QJsonDocument(payload).toJson(QJsonDocument::Compact).toBase64(kB64Url);
  return signingInput + '.' + hmac(algorithm, key, signingInput).toBase64(kB64Url);
}

std::optional<QJsonObject> JwtCodec::verify(const QByteArray& token, const QByteArray& key) {
  const QList<QByteArray> parts = token.split('.');
  if (parts.size() != 3) return std::nullopt;
  const auto header = decodeJsonPart(parts[0]);
  if (!header || header->value("typ").toString() != QLatin1String("JWT")) return std::nullopt;
  const auto algorithm = algorithmFromName(header->value("alg").toString());
  if (!algorithm) return std::nullopt;
  const auto signature = QByteArray::fromBase64Encoding(parts[2], QByteArray::Base64UrlEncoding);
  if (!signature) return std::nullopt;
  // The HMAC is taken over the parts exactly as received, without re-encoding them, so a change to
  // any byte of the header or payload changes the expected signature.
  const QByteArray expected = hmac(*algorithm, key, parts[0] + '.' + parts[1]);
  // Sizes are compared first because CRYPTO_memcmp compares a fixed count of bytes; its running
  // time does not depend on where the bytes differ.
  if (expected.isEmpty() || expected.size() != signature.decoded.size() ||
      CRYPTO_memcmp(expected.constData(), signature.decoded.constData(),
                    static_cast<size_t>(expected.size())) != 0) {
    return std::nullopt;
  }
  // A payload that is not a JSON object still yields nothing, even when its signature is valid.
  return decodeJsonPart(parts[1]);
}

std::optional<QJsonObject> JwtCodec::decodePayload(const QByteArray& token) {
  const QList<QByteArray> parts = token.split('.');
  if (parts.size() != 3) return std::nullopt;
  return decodeJsonPart(parts[1]);
}

}  // namespace velmora::fake
