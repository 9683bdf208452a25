// Signing and verification of the tokens, and the two mask encodings.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "testing/fake_backend/jwt_codec.h"
#include "testing/fake_backend/permission_mask.h"

namespace velmora::test {
namespace {

using fake::JwtCodec;
using fake::PermissionMask;

TEST(JwtCodecTest, VerifiesOnlyUntamperedHmacTokensOfTheKey) {
  const QByteArray key = "8f3c2a9e41d07b65c9e2f1a4d3b8706e5a1c9f2e4b7d8a03c6e1f5b2d9a4c7e0";
  const QJsonObject payload{{"nameid", "4711"}, {"exp", 2000000000}};
  for (auto algorithm :
       {JwtCodec::Algorithm::HS256, JwtCodec::Algorithm::HS384, JwtCodec::Algorithm::HS512}) {
    SCOPED_TRACE(JwtCodec::algorithmName(algorithm));
    const QByteArray token = JwtCodec::sign(payload, key, algorithm);
    ASSERT_EQ(token.count('.'), 2);
    EXPECT_EQ(JwtCodec::verify(token, key), payload);
    EXPECT_FALSE(JwtCodec::verify(token, key + "x"));

    QList<QByteArray> parts = token.split('.');
    const QByteArray otherPayload =
        QByteArray(R"({"nameid":"1","exp":2000000000})")
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    EXPECT_FALSE(JwtCodec::verify(parts[0] + '.' + otherPayload + '.' + parts[2], key));
    EXPECT_FALSE(JwtCodec::verify(parts[0] + '.' + parts[1], key));
    // "alg": "none" with an empty signature is no HMAC token.
    const QByteArray none = QByteArray(R"({"alg":"none","typ":"JWT"})")
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    EXPECT_FALSE(JwtCodec::verify(none + '.' + parts[1] + '.', key));
  }
}

TEST(PermissionMaskTest, EncodesCatalogueLittleEndianAndClaimsBigEndianGzipped) {
  struct Case {
    std::set<int> bits;
    QByteArray littleEndian;
  };
  const std::vector<Case> cases = {
      {{}, QByteArray::fromHex("00")},
      {{8}, QByteArray::fromHex("0001")},  // 256
      {{0, 71}, QByteArray::fromHex("010000000000000080")},
  };
  for (const auto& c : cases) {
    const PermissionMask mask(c.bits);
    EXPECT_EQ(mask.bytesLittleEndian(), c.littleEndian);
    EXPECT_EQ(QByteArray::fromBase64(mask.catalogueValue()), c.littleEndian);
    const QByteArray gz = QByteArray::fromBase64(mask.claimValue());
    ASSERT_GE(gz.size(), 18);
    EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1f);  // gzip magic
    EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8b);
  }
  EXPECT_THROW(PermissionMask::fromJson(QJsonArray{-1}), std::invalid_argument);
}

}  // namespace
}  // namespace velmora::test
