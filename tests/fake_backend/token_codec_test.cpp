// Signing and verification of the tokens, and the two mask encodings.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "testing/fake_backend/jwt_codec.h"
#include "testing/fake_backend/permission_mask.h"
#include "testing/fake_backend/token_service.h"

namespace velmora::test {
namespace {

using fake::JwtCodec;
using fake::PermissionMask;
using fake::TokenCheck;
using fake::TokenOptions;
using fake::TokenService;

// Each HMAC algorithm signs with the key; verify yields the payload only for that key and
// unchanged parts, and something false otherwise.
TEST(JwtCodecTest, VerifiesOnlyUntamperedHmacTokensOfTheKey) {
  const QByteArray key = "8f3c2a9e41d07b65c9e2f1a4d3b8706e5a1c9f2e4b7d8a03c6e1f5b2d9a4c7e0";
  const QJsonObject payload{{"nameid", "4711"}, {"exp", 2000000000}};
  for (auto algorithm :
       {JwtCodec::Algorithm::HS256, JwtCodec::Algorithm::HS384, JwtCodec::Algorithm::HS512}) {
    SCOPED_TRACE(JwtCodec::algorithmName(algorithm));
    const QByteArray token = JwtCodec::sign(payload, key, algorithm);
    // A signed token is header, payload and signature joined by two dots.
    ASSERT_EQ(token.count('.'), 2);
    EXPECT_EQ(JwtCodec::verify(token, key), payload);
    // A key one byte longer already fails.
    EXPECT_FALSE(JwtCodec::verify(token, key + "x"));

    QList<QByteArray> parts = token.split('.');
    const QByteArray otherPayload =
        QByteArray(R"({"nameid":"1","exp":2000000000})")
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The original header and signature around a different payload must fail.
    EXPECT_FALSE(JwtCodec::verify(parts[0] + '.' + otherPayload + '.' + parts[2], key));
    EXPECT_FALSE(JwtCodec::verify(parts[0] + '.' + parts[1], key));
    // "alg": "none" with an empty signature is no HMAC token.
    const QByteArray none = QByteArray(R"({"alg":"none","typ":"JWT"})")
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    EXPECT_FALSE(JwtCodec::verify(none + '.' + parts[1] + '.', key));
  }
}

// A token is judged the same however often it comes: a signature that once held lets no tampered
// or foreign token through, and its time limits are judged on every call.
TEST(TokenServiceTest, JudgesEachCallOfTheSameTokenAlike) {
  const QByteArray key = "8f3c2a9e41d07b65c9e2f1a4d3b8706e5a1c9f2e4b7d8a03c6e1f5b2d9a4c7e0";
  TokenService tokens(key, JwtCodec::Algorithm::HS256, 3600);
  fake::FakeUser user;
  user.id = 4711;
  user.userName = QStringLiteral("anna.muster");
  // One grant, for tenant 101, which check later reports as the token's only tenant id.
  user.grants.push_back({101, PermissionMask({1}), PermissionMask({2})});

  const QByteArray good = tokens.issueAccessToken(user);
  // A negative lifetime gives a token already expired when issued.
  const QByteArray expired = tokens.issueAccessToken(user, TokenOptions{.lifetimeSeconds = -60});
  const QByteArray early =
      tokens.issueAccessToken(user, TokenOptions{.notBefore = QDateTime::currentDateTimeUtc().addDays(1)});
  // The same claims signed with a different key, so only the signature is wrong.
  const QByteArray foreign = tokens.issueAccessToken(user, TokenOptions{.key = key + "x"});
  QList<QByteArray> parts = good.split('.');
  const QByteArray otherPayload =
      QByteArray(R"({"nameid":"1","unique_name":"x","exp":4000000000,"ApplicationActionPermission_102":"x"})")
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  // Keeps the good header and signature but swaps the payload for one with other claims.
  const QByteArray tampered = parts[0] + '.' + otherPayload + '.' + parts[2];

  struct Case {
    const char* name;
    QByteArray token;
    bool checkExpiry;
    TokenCheck::Result result;
  };
  const std::vector<Case> cases = {
      {"good", good, true, TokenCheck::Result::Ok},
      {"good, with its prefix", "Bearer " + good, true, TokenCheck::Result::Ok},
      {"expired, time not judged", expired, false, TokenCheck::Result::Ok},
      {"expired", expired, true, TokenCheck::Result::Expired},
      {"not yet valid", early, true, TokenCheck::Result::NotYetValid},
      {"foreign key", foreign, true, TokenCheck::Result::Invalid},
      {"payload swapped under a good signature", tampered, true, TokenCheck::Result::Invalid},
  };
  // Twice over, each case between the others: what was judged before changes nothing.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
      // The second argument switches the time checks; with it off the expired token passes, as the
      // third case shows.
      const TokenCheck check = tokens.check(c.token, c.checkExpiry);
      EXPECT_EQ(check.result, c.result);
      // Claims are checked only for accepted tokens, all of which come from the same user.
      if (check.ok()) {
        EXPECT_EQ(check.userId, 4711);
        EXPECT_EQ(check.userName, QStringLiteral("anna.muster"));
        EXPECT_EQ(check.tenantIds, std::set<int>{101});
      }
    }
  }
}

TEST(TokenPermissionMaskTest, EncodesCatalogueLittleEndianAndClaimsBigEndianGzipped) {
  struct Case {
    std::set<int> bits;
    QByteArray littleEndian;
  };
  // Bit n sits in byte n/8 at bit n%8, lowest byte first: {8} gives byte 1 = 0x01; {0, 71} gives
  // byte 0 = 0x01 and byte 8 = 0x80, nine bytes; an empty set still yields one zero byte.
  const std::vector<Case> cases = {
      {{}, QByteArray::fromHex("00")},
      {{8}, QByteArray::fromHex("0001")},  // 256
      {{0, 71}, QByteArray::fromHex("010000000000000080")},
  };
  for (const auto& c : cases) {
    const PermissionMask mask(c.bits);
    EXPECT_EQ(mask.bytesLittleEndian(), c.littleEndian);
    EXPECT_EQ(QByteArray::fromBase64(mask.catalogueValue()), c.littleEndian);
    // The claim form is gzip of the mask, then base64; a gzip stream has at least a 10-byte header
    // and an 8-byte trailer, hence 18.
    const QByteArray gz = QByteArray::fromBase64(mask.claimValue());
    ASSERT_GE(gz.size(), 18);
    EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1f);  // gzip magic
    EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8b);
  }
  // A negative bit number in the JSON is rejected with invalid_argument.
  EXPECT_THROW(PermissionMask::fromJson(QJsonArray{-1}), std::invalid_argument);
}

}  // namespace
}  // namespace velmora::test
