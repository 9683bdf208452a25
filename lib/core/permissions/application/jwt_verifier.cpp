/*
 * Checks a compact JSON Web Token against the key it was signed with and returns either the
 * decoded payload or a reason for refusal. The token must split into three Base64url segments, and
 * the header must name the JWT type and an HMAC algorithm. The signature is then recomputed over
 * the first two segments as they appear in the token. Only after that is the payload parsed and
 * its not-before claim compared with the caller's clock.
 */
#include "core/permissions/application/jwt_verifier.h"

#include <QJsonDocument>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace velmora {

namespace {

// Token segments use the URL-safe alphabet without trailing '=' padding.
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Any other algorithm yields null, and the token is then refused.
const EVP_MD* digestFor(const QString& algorithm) {
  if (algorithm == QLatin1String("HS256")) return EVP_sha256();
  if (algorithm == QLatin1String("HS384")) return EVP_sha384();
  if (algorithm == QLatin1String("HS512")) return EVP_sha512();
  return nullptr;
}

// Returns nullopt when OpenSSL reports a failure; otherwise returns the digest, which is 32 bytes
// for HS256, 48 for HS384 and 64 for HS512.
std::optional<QByteArray> hmac(const EVP_MD* md, const QByteArray& key, const QByteArray& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(md, key.constData(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()), out,
           &length) == nullptr) {
    return std::nullopt;
  }
  return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(length));
}

std::optional<QByteArray> decodeSegment(const QString& segment) {
  // AbortOnBase64DecodingErrors makes a stray character fail the decode instead of being skipped.
  const auto result =
      QByteArray::fromBase64Encoding(segment.toLatin1(), kBase64Url | QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return *result;
}

std::optional<QJsonObject> parseSegmentObject(const QByteArray& json) {
  QJsonParseError error{};
  const auto doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

}  // namespace

JwtVerifier::Result JwtVerifier::verify(const QString& token, int64_t nowSecondsUtc) const {
  const QStringList parts = token.trimmed().split(QLatin1Char('.'));
  // Surrounding whitespace is trimmed first; "a.b" or "a.b.c.d" is refused here.
  if (parts.size() != 3) return {std::nullopt, QStringLiteral("token has not three parts")};

  const auto headerBytes = decodeSegment(parts[0]);
  const auto payloadBytes = decodeSegment(parts[1]);
  const auto signature = decodeSegment(parts[2]);
  if (!headerBytes || !payloadBytes || !signature) return {std::nullopt, QStringLiteral("invalid Base64 segment")};

  const auto header = parseSegmentObject(*headerBytes);
  if (!header) return {std::nullopt, QStringLiteral("header is no JSON object")};
  if (header->value(QStringLiteral("typ")).toString().compare(QLatin1String("JWT"), Qt::CaseInsensitive) != 0) {
    return {std::nullopt, QStringLiteral("header names no JWT type")};
  }
  const QString algorithm = header->value(QStringLiteral("alg")).toString();
  const EVP_MD* md = digestFor(algorithm);
  if (md == nullptr) return {std::nullopt, QStringLiteral("unsupported algorithm: ") + algorithm};

  // The signature covers the segment text as received, not a re-encoding of the decoded JSON.
  const QByteArray signingInput = parts[0].toLatin1() + '.' + parts[1].toLatin1();
  const auto expected = hmac(md, key_, signingInput);
  // The length check must come first, because CRYPTO_memcmp compares a fixed number of bytes; the
  // comparison takes the same time wherever the bytes differ.
  if (!expected || expected->size() != signature->size() ||
      CRYPTO_memcmp(expected->constData(), signature->constData(), static_cast<size_t>(expected->size())) != 0) {
    return {std::nullopt, QStringLiteral("signature mismatch")};
  }

  const auto payload = parseSegmentObject(*payloadBytes);
  if (!payload) return {std::nullopt, QStringLiteral("payload is no JSON object")};
  const QJsonValue nbf = payload->value(QStringLiteral("nbf"));
  if (!nbf.isUndefined() && !nbf.isNull()) {
    // nbf may be a JSON number or a numeric string; anything else, such as true or "soon", is
    // refused.
    bool ok = nbf.isDouble();
    double notBefore = nbf.toDouble();
    if (!ok && nbf.isString()) notBefore = nbf.toString().toDouble(&ok);
    if (!ok) return {std::nullopt, QStringLiteral("invalid nbf claim")};
    // The token is valid from the nbf second onwards: with nbf 1000, now 999 is refused and now
    // 1000 is accepted.
    if (static_cast<double>(nowSecondsUtc) < notBefore) return {std::nullopt, QStringLiteral("token not yet valid")};
  }
  return {payload, QString()};
}

}  // namespace velmora
