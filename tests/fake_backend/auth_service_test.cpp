// The fake's authentication service and the tokens it issues, as the client reads them.
#include <httplib.h>
#include <zlib.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/fake_backend_fixture.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_backend/jwt_codec.h"

namespace velmora::test {
namespace {

// A status of -1 with an empty object means no answer arrived. A body that is not a JSON object
// also leaves json empty, because fromJson fails and object() of a null document is empty.
struct HttpAnswer {
  int status = -1;
  QJsonObject json;
};

// Opens a new client to the loopback address for every call and sends the body as JSON. The
// "application/json" content type set here is what the fault test reads back from the recorder.
HttpAnswer post(int port, const char* path, const QJsonObject& body) {
  httplib::Client http("127.0.0.1", port);
  const auto result = http.Post(path, QJsonDocument(body).toJson().toStdString(), "application/json");
  if (!result) return {};
  return {result->status, QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object()};
}

HttpAnswer get(int port, const char* path, const std::string& authorization) {
  httplib::Client http("127.0.0.1", port);
  httplib::Headers headers;
  // The header is left out entirely when empty, so the "no header" case sends no Authorization at
  // all rather than an empty one.
  if (!authorization.empty()) headers.emplace("Authorization", authorization);
  const auto result = http.Get(path, headers);
  if (!result) return {};
  return {result->status, QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object()};
}

// Lower-case hex MD5 of the UTF-8 bytes; login sends this digest, and the fake refuses the clear
// password.
QString md5(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QByteArray gunzip(const QByteArray& data) {
  z_stream stream{};
  // 16 + MAX_WBITS makes zlib expect a gzip header and trailer instead of a raw zlib stream.
  inflateInit2(&stream, 16 + MAX_WBITS);
  QByteArray out(4096, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // A single Z_FINISH call into the fixed 4096-byte buffer: input that is cut short, or output
  // longer than the buffer, does not reach Z_STREAM_END and yields the "<corrupt>" marker. The
  // size assertions then fail on the marker instead of reading garbage.
  const int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  if (result != Z_STREAM_END) return "<corrupt>";
  // total_out is the count of decompressed bytes; the buffer is cut down to exactly those.
  out.truncate(static_cast<qsizetype>(stream.total_out));
  return out;
}

// Builds on the fixture that starts the fake backend and offers its ports and backend(); login
// hashes the password before sending it.
class AuthServiceTest : public FakeBackendFixture {
 protected:
  HttpAnswer login(const QString& user, const QString& password) {
    return post(authPort(), "/api/Auth/login", {{"username", user}, {"password", md5(password)}});
  }
};

// The right user and password give 200, success and user id 4711; a wrong password or an unknown
// user gives 401 and id 0. Every key of the login record must be there with its JSON type even on
// failure. The id is checked with isDouble because QJsonValue keeps every number as a double.
TEST_F(AuthServiceTest, LoginAnswersCarryEveryKeyOfTheLoginRecord) {
  const std::vector<std::tuple<QString, QString, int, bool>> cases = {
      {"anna.muster", "Demo-2024!", 200, true},
      {"anna.muster", "wrong", 401, false},
      {"nobody", "Demo-2024!", 401, false},
  };
  for (const auto& [user, password, status, success] : cases) {
    SCOPED_TRACE(user.toStdString() + "/" + password.toStdString());
    const auto answer = login(user, password);
    EXPECT_EQ(answer.status, status);
    EXPECT_EQ(answer.json.value("isSuccess").toBool(), success);
    EXPECT_EQ(answer.json.value("userId").toInteger(), success ? 4711 : 0);
    for (const char* key : {"message", "userName", "password", "confirmationCode",
                            "applicationInstallationId", "applicationInstallationVersion",
                            "applicationInstallationType", "deviceinfoType", "deviceinfoOperatingSystem"}) {
      EXPECT_TRUE(answer.json.value(key).isString()) << key;
    }
    EXPECT_TRUE(answer.json.value("isSuccess").isBool());
    EXPECT_TRUE(answer.json.value("userId").isDouble());
  }
  // The clear password is never accepted in place of its digest.
  EXPECT_EQ(
      post(authPort(), "/api/Auth/login", {{"username", "anna.muster"}, {"password", "Demo-2024!"}}).status,
      401);
}

// Each case optionally logs in, then posts a user id and code to the confirmation or the bypass
// endpoint; only the pairs in the 200 rows are let through.
TEST_F(AuthServiceTest, ConfirmationAndBypassNeedAPendingLoginAndTheRightUser) {
  struct Case {
    const char* name;
    QString loginUser;  // empty: no login step before
    QString loginPassword;
    const char* path;
    qint64 userId;
    QString code;
    int status;
  };
  const std::vector<Case> cases = {
      {"right code", "anna.muster", "Demo-2024!", "/api/Auth/loginconfirmation", 4711, "123456", 200},
      {"wrong code", "anna.muster", "Demo-2024!", "/api/Auth/loginconfirmation", 4711, "000000", 401},
      {"no login step", "", "", "/api/Auth/loginconfirmation", 4711, "123456", 401},
      {"code of another user", "beat.keller", "Demo-2024!", "/api/Auth/loginconfirmation", 4713, "123456",
       401},
      {"reviewer skips", "appreviewer", "Review-2024!", "/api/Auth/loginconfirmationbypassed", 4712, "", 200},
      {"reviewer needs the password first", "", "", "/api/Auth/loginconfirmationbypassed", 4712, "", 401},
      {"others cannot skip", "anna.muster", "Demo-2024!", "/api/Auth/loginconfirmationbypassed", 4711, "",
       401},
      {"reviewer has no code", "appreviewer", "Review-2024!", "/api/Auth/loginconfirmation", 4712, "", 401},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Teardown and setup run again before every case, so each case starts without the login left
    // pending by the case before.
    TearDown();
    SetUp();
    if (!c.loginUser.isEmpty()) {
      // An ASSERT failure here returns from the whole test, so the remaining cases are not run.
      ASSERT_EQ(login(c.loginUser, c.loginPassword).status, 200);
    }
    // Both endpoints get the same body; for the bypass rows the code is an empty string.
    const auto answer = post(authPort(), c.path, {{"userId", c.userId}, {"confirmationCode", c.code}});
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.json.value("isSuccess").toBool(), c.status == 200);
    // Both tokens are non-empty exactly when the status is 200. On refusal the keys still exist as
    // empty strings, which the type checks below require.
    EXPECT_EQ(answer.json.value("accessToken").toString().isEmpty(), c.status != 200);
    EXPECT_EQ(answer.json.value("refreshToken").toString().isEmpty(), c.status != 200);
    for (const char* key : {"message", "applicationInstallationId", "accessToken", "refreshToken"}) {
      EXPECT_TRUE(answer.json.value(key).isString()) << key;
    }
  }
}

// The first confirmation sends no installation id and receives a new one. The second sends that id
// back and must get the same one, so the backend's list of issued ids holds it twice.
TEST_F(AuthServiceTest, ConfirmationKeepsAGivenInstallationIdAndMakesOneOtherwise) {
  ASSERT_EQ(login("anna.muster", "Demo-2024!").status, 200);
  auto answer =
      post(authPort(), "/api/Auth/loginconfirmation", {{"userId", 4711}, {"confirmationCode", "123456"}});
  const QString issued = answer.json.value("applicationInstallationId").toString();
  EXPECT_FALSE(issued.isEmpty());
  ASSERT_EQ(login("anna.muster", "Demo-2024!").status, 200);
  answer = post(authPort(), "/api/Auth/loginconfirmation",
                {{"userId", 4711}, {"confirmationCode", "123456"}, {"applicationInstallationId", issued}});
  EXPECT_EQ(answer.json.value("applicationInstallationId").toString(), issued);
  EXPECT_EQ(backend().issuedInstallationIds(), (std::vector<QString>{issued, issued}));
}

TEST_F(AuthServiceTest, RefreshRotatesTokensAndRefusesReuseAndForeignTokens) {
  // A lifetime of -60 seconds gives a token that expired a minute before the call.
  const QByteArray access = backend().accessTokenFor("anna.muster", {.lifetimeSeconds = -60});
  const QByteArray refresh = backend().refreshTokenFor("anna.muster");
  // Builds a refresh request from an access and a refresh token; the other keys are fixed and
  // empty.
  auto body = [](const QByteArray& a, const QByteArray& r) {
    return QJsonObject{{"isSuccess", true},
                       {"accessToken", QString::fromLatin1(a)},
                       {"refreshToken", QString::fromLatin1(r)},
                       {"message", ""},
                       {"applicationId", ""}};
  };
  // An expired access token of ours is fine for a refresh.
  const auto renewed = post(authPort(), "/api/Auth/refresh-token", body(access, refresh));
  // ASSERT because the lines after it read tokens from this answer.
  ASSERT_EQ(renewed.status, 200);
  EXPECT_TRUE(renewed.json.value("isSuccess").toBool());
  const QByteArray newAccess = renewed.json.value("accessToken").toString().toLatin1();
  // The new access token must pass the backend's own check, and the refresh token must differ from
  // the one sent.
  EXPECT_TRUE(backend().tokens().check(newAccess).ok());
  EXPECT_NE(renewed.json.value("refreshToken").toString().toLatin1(), refresh);

  // Signed with 64 bytes of 'f' instead of the demo signing key, so it fails verification.
  const QByteArray foreign = backend().accessTokenFor("anna.muster", {.key = QByteArray(64, 'f')});
  // The "used refresh token" row is refused only because the successful refresh above already
  // spent that token; moving the rows before it would change the outcome.
  const std::vector<std::tuple<const char*, QByteArray, QByteArray>> refused = {
      {"used refresh token", access, refresh},
      {"foreign access token", foreign, backend().refreshTokenFor("anna.muster")},
      {"refresh token of another user", access, backend().refreshTokenFor("beat.keller")},
      {"no refresh token", access, ""},
  };
  for (const auto& [name, a, r] : refused) {
    SCOPED_TRACE(name);
    const auto answer = post(authPort(), "/api/Auth/refresh-token", body(a, r));
    EXPECT_EQ(answer.status, 401);
    EXPECT_FALSE(answer.json.value("isSuccess").toBool());
  }
}

// JwtCodec::verify with the demo signing key yields the payload only if the signature holds; the
// ASSERT stops the test otherwise.
TEST_F(AuthServiceTest, TokenCarriesUserAndPerTenantGzipClaims) {
  const QByteArray token = backend().accessTokenFor("anna.muster");
  const auto payload = fake::JwtCodec::verify(token, backend().demo().signingKey);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->value("nameid").toString(), "4711");
  EXPECT_EQ(payload->value("unique_name").toString(), "anna.muster");
  // The token must stay valid for more than 800 seconds from now.
  EXPECT_GT(payload->value("exp").toInteger(), QDateTime::currentSecsSinceEpoch() + 800);
  // Tenant 101: bits 0-11 and 70-81 -> eleven bytes, most significant first.
  const auto claim101 =
      gunzip(QByteArray::fromBase64(payload->value("ApplicationActionPermission_101").toString().toLatin1()));
  ASSERT_EQ(claim101.size(), 11);
  // Worked example: the top bit is 81, so 82 bits fill eleven bytes. Byte 0 holds bits 87..80, of
  // which 81 and 80 are set: 0x03. Byte 1 holds 79..72: 0xFF. Byte 2 holds 71..64, with 71 and 70
  // set: 0xC0. Byte 9 holds 15..8, with 11..8 set: 0x0F. Byte 10 holds 7..0: 0xFF.
  EXPECT_EQ(static_cast<unsigned char>(claim101[0]), 0x03);
  EXPECT_EQ(static_cast<unsigned char>(claim101[1]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(claim101[2]), 0xC0);
  EXPECT_EQ(static_cast<unsigned char>(claim101[9]), 0x0F);
  EXPECT_EQ(static_cast<unsigned char>(claim101[10]), 0xFF);
  EXPECT_TRUE(payload->contains("FieldPermission_102"));
  // tenantIds is the set of tenants the backend reads from a valid token; the second user's token
  // carries only tenant 102.
  EXPECT_EQ(backend().tokens().check(token).tenantIds, (std::set<int>{101, 102}));
  EXPECT_EQ(backend().tokens().check(backend().accessTokenFor("beat.keller")).tenantIds,
            (std::set<int>{102}));
}

TEST_F(AuthServiceTest, CataloguesNeedAValidBearerAndUseLittleEndianMasks) {
  const std::string bearer = "Bearer " + backend().accessTokenFor("anna.muster").toStdString();
  // The token is missing, lacks the "Bearer " prefix, expired five seconds ago, or was signed with
  // the key "x"; both catalogue endpoints must answer 401 to each.
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"no header", ""},
      {"no Bearer prefix", backend().accessTokenFor("anna.muster").toStdString()},
      {"expired", "Bearer " + backend().accessTokenFor("anna.muster", {.lifetimeSeconds = -5}).toStdString()},
      {"foreign",
       "Bearer " + backend().accessTokenFor("anna.muster", {.key = QByteArray("x")}).toStdString()},
  };
  for (const auto& [name, header] : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(get(authPort(), "/api/Auth/get-all-application-action-permissions", header).status, 401);
    EXPECT_EQ(get(authPort(), "/api/Auth/get-all-field-permissions", header).status, 401);
  }

  const auto actions = get(authPort(), "/api/Auth/get-all-application-action-permissions", bearer);
  ASSERT_EQ(actions.status, 200);
  const auto list = actions.json.value("data").toArray();
  // The checks below pick entries by position, so the list's order and size of twelve are part of
  // what is tested.
  ASSERT_EQ(list.size(), 12);
  const auto zembra = list.at(4).toObject();
  EXPECT_EQ(zembra.value("profileactionSys").toString(), "zembra");
  EXPECT_EQ(QByteArray::fromBase64(zembra.value("profileactionPermissionMaskRead").toString().toLatin1()),
            QByteArray::fromHex("0001"));  // bit 8, least significant byte first
  // Little-endian worked example: bit 71 lies in byte 71 / 8 = 8, at position 71 % 8 = 7. That
  // gives nine bytes, eight zero and a last 0x80.
  const auto wide = QByteArray::fromBase64(
      list.at(6).toObject().value("profileactionPermissionMaskWrite").toString().toLatin1());
  EXPECT_EQ(wide, QByteArray::fromHex("000000000000000080"));  // bit 71

  const auto fields = get(authPort(), "/api/Auth/get-all-field-permissions", bearer);
  ASSERT_EQ(fields.status, 200);
  const auto field = fields.json.value("data").toArray().at(4).toObject();
  EXPECT_EQ(field.value("fieldId").toInt(), 5);
  EXPECT_EQ(field.value("fieldSys").toString(), "bw_konfession");
  // A single byte 0x40, which is bit 6 of byte 0.
  EXPECT_EQ(QByteArray::fromBase64(field.value("fieldPermissionMaskInvisible").toString().toLatin1()),
            QByteArray::fromHex("40"));
}

TEST_F(AuthServiceTest, PlantedHttpFaultReplacesTheAnswerAndIsRecorded) {
  // The fault replaces the answer of one login request with status 500 and a non-JSON body; times
  // = 1 limits it to the next call.
  backend().faults().setHttpFault("/api/Auth/login", {.status = 500, .body = "kaputt", .times = 1});
  auto answer = login("anna.muster", "Demo-2024!");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(login("anna.muster", "Demo-2024!").status, 200);  // only once
  const auto requests = backend().recorder().httpRequests("/api/Auth/login");
  // The recorder keeps both login requests in order, the faulted one with its 500, and the second
  // one's body holds the digest, not the clear password.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].status, 500);
  EXPECT_EQ(requests[1].json().value("password").toString(), md5("Demo-2024!"));
  EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
}

TEST_F(AuthServiceTest, FileServiceReadsAndWritesThroughTickets) {
  backend().files().setContent(12, "hello");
  // Tickets are issued per direction, tenant 101 and file: a download ticket for file 12 and an
  // upload ticket for file 13.
  const std::string download = backend().files().issueTicket(fake::FileStore::TicketKind::Download, 101, 12);
  const std::string upload = backend().files().issueTicket(fake::FileStore::TicketKind::Upload, 101, 13);
  httplib::Client http("127.0.0.1", filePort());
  // The extra headers are sent only so that the recorder can be checked for them at the end.
  auto result = http.Get(download.c_str(), {{"X-Track", "dev"}, {"X-Release-Id", "102"}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, "hello");

  // The upload answers JSON with the file id as the string "13", and the store then holds the new
  // bytes.
  result = http.Put(upload.c_str(), "new bytes", "application/octet-stream");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(
      QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object().value("fileId").toString(),
      "13");
  EXPECT_EQ(backend().files().content(13), QByteArray("new bytes"));

  // A ticket opens only its own direction; an unknown one nothing.
  EXPECT_EQ(http.Put(download.c_str(), "x", "text/plain")->status, 404);
  // A path that no ticket was issued for answers 404.
  EXPECT_EQ(http.Get("/api/files/0123abcd")->status, 404);
  // front() is the first recorded request on the download path, the GET. It was sent as "X-Track"
  // but is found under "x-track", so the recorder's header lookup ignores case.
  EXPECT_EQ(backend().recorder().httpRequests(download).front().header("x-track"), "dev");
}

}  // namespace
}  // namespace velmora::test
