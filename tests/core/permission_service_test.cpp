/*
 * Checks the permission pieces that read a signed token: decoding permission masks from claims and
 * from the catalogue, verifying HMAC-signed tokens, reading tenant ids, field masks and the owner
 * from claims, and mapping a tenant's claim mask onto an action's read or write mask. Tokens are
 * signed with fake-backend helpers using one fixed key, and every check uses one fixed current
 * time, so results depend only on the token contents.
 */
#include "core/permissions/application/permission_service.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include "core/permissions/application/action_permissions_manager.h"
#include "core/permissions/application/jwt_verifier.h"
#include "core/permissions/domain/module_keys.h"
#include "core/permissions/domain/permission_mask.h"
#include "testing/fake_backend/jwt_codec.h"
#include "testing/fake_backend/permission_mask.h"

namespace velmora::test {
namespace {

// Signing key shared by the helpers and the services under test; tokens made with any other key
// must be rejected.
const QByteArray kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// Fixed current time in seconds, used by both the verifier and the service; the nbf and exp
// offsets below are relative to it.
constexpr int64_t kNow = 1'767'225'600;

// Encodes a set of bit numbers as the claim text the services decode.
QString claimFor(std::set<int> bits) { return QString::fromLatin1(fake::PermissionMask(std::move(bits)).claimValue()); }

QString token(const QJsonObject& payload, const QByteArray& key = kKey,
              fake::JwtCodec::Algorithm algorithm = fake::JwtCodec::Algorithm::HS256) {
  return QString::fromLatin1(fake::JwtCodec::sign(payload, key, algorithm));
}

// Passes null for the first three constructor arguments and pins the clock to kNow; the tests here
// call only the methods that read a token.
PermissionService serviceWith(const QByteArray& key = kKey) {
  return PermissionService(nullptr, nullptr, nullptr, key, [] { return kNow; });
}

TEST(PermissionMaskTest, ClaimAndCatalogueByteOrders) {
  // Claim: gzip of 0x01 0x00, most significant first -> 256.
  const QByteArray gz = fake::PermissionMask::gzip(QByteArray("\x01\x00", 2));
  EXPECT_EQ(PermissionMask::fromClaimText(QString::fromLatin1(gz.toBase64()))->toUInt64(), 256u);
  // Catalogue: 0x00 0x01, least significant first -> 256.
  EXPECT_EQ(PermissionMask::fromCatalogueText(QString::fromLatin1(QByteArray("\x00\x01", 2).toBase64()))->toUInt64(),
            256u);
  // An empty catalogue text decodes to a zero mask, not to no value.
  EXPECT_EQ(PermissionMask::fromCatalogueText(QString())->toUInt64(), 0u);
  // Wider than 64 bits: bit 100 of a claim meets bit 100 of a catalogue mask only.
  const auto wideClaim = PermissionMask::fromClaimText(claimFor({100}));
  const auto wideCatalogue =
      PermissionMask::fromCatalogueText(QString::fromLatin1(fake::PermissionMask({100, 3}).catalogueValue()));
  ASSERT_TRUE(wideClaim && wideCatalogue);
  // Bit 100 does not fit in 64 bits, so toUInt64 has no value, and an all-ones 64-bit mask shares
  // no bit with it.
  EXPECT_FALSE(wideClaim->toUInt64().has_value());
  EXPECT_TRUE(wideClaim->sharesBitWith(*wideCatalogue));
  EXPECT_FALSE(wideClaim->sharesBitWith(PermissionMask::fromUInt64(0xFFFFFFFFFFFFFFFFull)));
  // Broken input gives nothing rather than a wrong mask.
  EXPECT_FALSE(PermissionMask::fromClaimText(QStringLiteral("not base64 !")).has_value());
  EXPECT_FALSE(PermissionMask::fromClaimText(QString::fromLatin1(QByteArray("plain").toBase64())).has_value());
  // Gzip data with its last four bytes cut off is rejected, as is base64 text that was never
  // gzipped.
  EXPECT_FALSE(PermissionMask::fromClaimText(QString::fromLatin1(gz.left(gz.size() - 4).toBase64())).has_value());
}

struct VerifyCase {
  const char* name;
  QString token;
  bool valid;
};

TEST(JwtVerifierTest, AcceptsOnlyHmacTokensSignedWithTheKey) {
  const QJsonObject payload{{"sub", "7"}};
  QJsonObject future = payload;
  future.insert("nbf", static_cast<double>(kNow + 60));
  QJsonObject past = payload;
  past.insert("nbf", static_cast<double>(kNow - 60));
  QJsonObject expired = payload;
  expired.insert("exp", static_cast<double>(kNow - 3600));  // the expiry is not checked here

  const QString good = token(payload);
  QString tampered = good;
  // Changes the second character of the payload segment to a different letter while keeping the
  // original signature.
  tampered[tampered.indexOf('.') + 2] = tampered[tampered.indexOf('.') + 2] == 'A' ? 'B' : 'A';
  // Replaces the header with one declaring alg none, keeping the payload and the signature.
  const QString noneAlg =
      QString::fromLatin1(QByteArray(R"({"alg":"none","typ":"JWT"})").toBase64(QByteArray::Base64UrlEncoding |
                                                                                 QByteArray::OmitTrailingEquals)) +
      good.mid(good.indexOf('.'));

  const std::vector<VerifyCase> cases{
      {"HS256", good, true},
      {"HS384", token(payload, kKey, fake::JwtCodec::Algorithm::HS384), true},
      {"HS512", token(payload, kKey, fake::JwtCodec::Algorithm::HS512), true},
      {"other key", token(payload, "another key"), false},
      {"tampered payload", tampered, false},
      {"alg none", noneAlg, false},
      {"two parts", good.left(good.lastIndexOf('.')), false},
      {"not yet valid", token(future), false},
      {"nbf passed", token(past), true},
      {"expired", token(expired), true},
      {"garbage", QStringLiteral("a.b.c"), false},
  };
  const JwtVerifier verifier(kKey);
  for (const auto& c : cases) {
    // A token counts as accepted when verify returns a payload.
    EXPECT_EQ(verifier.verify(c.token, kNow).payload.has_value(), c.valid) << c.name;
  }
}

TEST(PermissionServiceTest, ClaimsTenantsAndUser) {
  QJsonObject payload{{"ApplicationActionPermission_7", claimFor({1})},
                      {"ApplicationActionPermission_3", claimFor({2})},
                      {"ApplicationActionPermission_x", claimFor({2})},
                      {"FieldPermission_12", claimFor({8})},
                      {"FieldPermission_abc", claimFor({8})},
                      {"nameid", "42"},
                      {"unique_name", "anna"},
                      {"sub", "99"}};
  const auto service = serviceWith();
  const QString signedToken = token(payload);
  // Tenant ids come from the numeric suffixes of the action-permission claims and are sorted
  // ascending; the non-numeric suffix x is skipped.
  EXPECT_EQ(service.getPermittedTenantIds(signedToken), (std::vector<int64_t>{3, 7}));
  const auto fieldMasks = service.extractMasks(signedToken, PermissionService::kFieldClaimPrefix);
  ASSERT_EQ(fieldMasks.size(), 1u);
  // Bit 8 of field 12 gives 256; the abc field is skipped like the x tenant.
  EXPECT_EQ(fieldMasks.at(12).toUInt64(), 256u);
  EXPECT_EQ(service.getOwnerUserId(signedToken), 42);
  EXPECT_EQ(service.getOwnerUserName(signedToken), "anna");

  // Fallback to "sub"; a foreign key gives nothing at all.
  payload.remove("nameid");
  payload.remove("unique_name");
  // Without nameid and unique_name, both the owner id and the owner name fall back to sub.
  EXPECT_EQ(service.getOwnerUserId(token(payload)), 99);
  EXPECT_EQ(service.getOwnerUserName(token(payload)), "99");
  const QString foreign = token(payload, "wrong key");
  // A token signed with the wrong key yields the empty values: no tenants, id 0 and an empty name.
  EXPECT_TRUE(service.getPermittedTenantIds(foreign).empty());
  EXPECT_EQ(service.getOwnerUserId(foreign), 0);
  EXPECT_EQ(service.getOwnerUserName(foreign), QString());
}

TEST(ActionPermissionsManagerTest, CheckPermissionTable) {
  ActionPermissionsManager manager;
  // Each catalogue entry has a name, a read mask and a write mask. Names are matched without
  // regard to case or surrounding blanks. The claim for tenant 12 has bits 0b0111, and the one for
  // tenant 13 only 0x40.
  manager.load({ProfileActionDto{" Dashboard ", PermissionMask::fromUInt64(0b0001), PermissionMask::fromUInt64(0b0010)},
                ProfileActionDto{"zembra", PermissionMask::fromUInt64(0b0100), PermissionMask::fromUInt64(0b1000)},
                ProfileActionDto{"personendaten", PermissionMask::fromUInt64(0x10), PermissionMask::fromUInt64(0x20)}},
               {{12, PermissionMask::fromUInt64(0b0011 | 0b0100)}, {13, PermissionMask::fromUInt64(0x40)}});

  struct Case {
    int64_t tenant;
    const char* action;
    int expected;
  };
  // Tenant 12 shares both 0b0001 and 0b0010 with dashboard, only the read bit 0b0100 with zembra,
  // and neither 0x10 nor 0x20 with personendaten.
  const std::vector<Case> cases{
      {12, "dashboard", 2},       // shares a write bit (write wins over read)
      {12, "DASHBOARD ", 2},      // case and blanks do not matter
      {12, "zembra", 1},          // read only
      {12, "personendaten", 0},   // known, but no shared bit
      {12, "unknown", 0},         // not in the catalogue
      {12, "", 0},                // empty name
      {13, "dashboard", 0},       // tenant without matching bits
      {99, "dashboard", 0},       // tenant without a claim
  };
  for (const auto& c : cases) {
    EXPECT_EQ(manager.checkPermission(c.tenant, c.action), c.expected) << c.tenant << " " << c.action;
  }
  // Enabled modules are the actions that give 1 or 2 for the tenant; a tenant without a claim has
  // none.
  EXPECT_EQ(manager.enabledModules(12), (QSet<QString>{ModuleKeys::dashboard, ModuleKeys::zembra}));
  EXPECT_TRUE(manager.enabledModules(99).isEmpty());
}

}  // namespace
}  // namespace velmora::test
