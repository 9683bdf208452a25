/*
 * Serves the fake backend's authentication HTTP routes, using BackendCore's users, token service
 * and permission catalogues. Login takes two steps. login checks the user name and password digest
 * and records a pending entry with a ten-minute deadline. confirm then needs that unexpired entry
 * plus either the user's confirmation code or, on the bypass route, the user's bypass flag; only
 * then does it issue access and refresh tokens and an installation id. refresh trades a refresh
 * token for a new pair when it belongs to the user named by a possibly expired access token. One
 * mutex guards the pending map and the list of issued installation ids.
 */
#include "testing/fake_backend/auth_http_service.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "testing/fake_backend/backend_core.h"

namespace velmora::fake {
namespace {

// How long after a passed password step the confirmation is accepted; steady_clock keeps it
// independent of wall-clock changes.
constexpr auto kPendingLifetime = std::chrono::minutes(10);

// The body is serialized compactly as application/json; the caller chooses the status.
void sendJson(httplib::Response& response, int status, const QJsonObject& body) {
  response.status = status;
  response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

QJsonObject parseBody(const httplib::Request& request) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

// Keys are matched without regard to case, as the service's JSON binding does.
QJsonValue field(const QJsonObject& object, const QString& key) {
  // A linear scan returns the first key that matches ignoring case, in QJsonObject's iteration
  // order; a missing key yields an undefined QJsonValue.
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (it.key().compare(key, Qt::CaseInsensitive) == 0) return it.value();
  }
  return {};
}

// A missing or non-string value becomes an empty QString.
QString text(const QJsonObject& object, const QString& key) {
  return field(object, key).toString();
}

// The login record with every key the client reads.
QJsonObject loginDto(const QJsonObject& request, bool success, const QString& message, qint64 userId,
                     const QString& userName) {
  // The installation and device keys are echoed from the request (empty when missing), while
  // password and confirmationCode always go back empty.
  return QJsonObject{
      {"isSuccess", success},
      {"message", message},
      {"userId", userId},
      {"userName", userName},
      {"password", ""},
      {"confirmationCode", ""},
      {"applicationInstallationId", text(request, "applicationInstallationId")},
      {"applicationInstallationVersion", text(request, "applicationInstallationVersion")},
      {"applicationInstallationType", text(request, "applicationInstallationType")},
      {"deviceinfoType", text(request, "deviceinfoType")},
      {"deviceinfoOperatingSystem", text(request, "deviceinfoOperatingSystem")},
  };
}

// Failure answers pass no tokens, so both token strings come out empty; tokens are converted as
// Latin-1.
QJsonObject authDto(bool success, const QString& message, const QByteArray& access = {},
                    const QByteArray& refresh = {}, const QString& installationId = {}) {
  return QJsonObject{
      {"isSuccess", success},
      {"accessToken", QString::fromLatin1(access)},
      {"refreshToken", QString::fromLatin1(refresh)},
      {"message", message},
      {"applicationInstallationId", installationId},
  };
}

}  // namespace

AuthHttpService::AuthHttpService(BackendCore& core) : core_(core), endpoint_(core) {
  endpoint_.post("/api/Auth/login", [this](const auto& req, auto& res) { login(req, res); });
  // Both confirmation routes share confirm; the flag selects whether the bypass permission or the
  // code is checked.
  endpoint_.post("/api/Auth/loginconfirmation",
                 [this](const auto& req, auto& res) { confirm(req, res, false); });
  endpoint_.post("/api/Auth/loginconfirmationbypassed",
                 [this](const auto& req, auto& res) { confirm(req, res, true); });
  endpoint_.post("/api/Auth/refresh-token", [this](const auto& req, auto& res) { refresh(req, res); });
  endpoint_.get("/api/Auth/get-all-application-action-permissions",
                [this](const auto& req, auto& res) { actionCatalogue(req, res); });
  endpoint_.get("/api/Auth/get-all-field-permissions",
                [this](const auto& req, auto& res) { fieldCatalogue(req, res); });
}

// Returns a copy made under the lock, so later confirmations don't change the caller's vector.
std::vector<QString> AuthHttpService::issuedInstallationIds() const {
  std::lock_guard lock(mutex_);
  return installationIds_;
}

void AuthHttpService::login(const httplib::Request& request, httplib::Response& response) {
  const QJsonObject body = parseBody(request);
  const QString userName = text(body, "username");
  // QByteArray::toHex produces lower-case hex, so the received digest is lowercased to let an
  // upper-case digest match.
  const QString digest = text(body, "password").toLower();
  const auto user = core_.userByName(userName);
  // An unknown user or a missing password field fails before any hashing.
  const bool accepted =
      user && !digest.isEmpty() &&
      QCryptographicHash::hash(user->password.toUtf8(), QCryptographicHash::Md5).toHex() == digest.toLatin1();
  if (!accepted) {
    // Even the 401 carries the full login record, with userId 0 and the user name as it was sent.
    sendJson(response, 401, loginDto(body, false, "Benutzername oder Passwort ist falsch.", 0, userName));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // A repeated login replaces the deadline, which restarts the ten minutes.
    pending_[user->id] = std::chrono::steady_clock::now() + kPendingLifetime;
  }
  sendJson(response, 200, loginDto(body, true, "Bestätigungscode wurde gesendet.", user->id, user->userName));
}

void AuthHttpService::confirm(const httplib::Request& request, httplib::Response& response, bool bypass) {
  const QJsonObject body = parseBody(request);
  // toInteger gives 0 for a missing or non-numeric userId, which then finds no pending entry
  // unless one exists for id 0.
  const qint64 userId = field(body, "userId").toInteger();
  const auto user = core_.userById(userId);
  bool pending = false;
  {
    std::lock_guard lock(mutex_);
    const auto it = pending_.find(userId);
    // An expired entry counts as absent here but is not removed.
    pending = it != pending_.end() && it->second > std::chrono::steady_clock::now();
  }
  // The confirmation only completes a login whose password step passed; the bypass only for
  // the reviewer account.
  if (!user || !pending) {
    sendJson(response, 401, authDto(false, "Keine offene Anmeldung für diesen Benutzer."));
    return;
  }
  // The checks run in order: pending login first, then the bypass permission, then the code.
  if (bypass && !user->confirmationBypass) {
    sendJson(response, 401, authDto(false, "Überspringen ist für diesen Benutzer nicht erlaubt."));
    return;
  }
  // A user whose configured code is empty can never confirm by code, even when the request also
  // sends an empty code.
  if (!bypass &&
      (user->confirmationCode.isEmpty() || text(body, "confirmationCode") != user->confirmationCode)) {
    sendJson(response, 401, authDto(false, "Der Bestätigungscode ist ungültig."));
    return;
  }
  QString installationId = text(body, "applicationInstallationId");
  {
    std::lock_guard lock(mutex_);
    // Erasing the entry makes each password step good for one confirmation; another confirm needs
    // a new login.
    pending_.erase(userId);
    // A client that sends no installation id gets a fresh UUID without braces; either id is
    // recorded in the order it was issued.
    if (installationId.isEmpty()) installationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    installationIds_.push_back(installationId);
  }
  sendJson(response, 200,
           authDto(true, "", core_.tokens.issueAccessToken(*user), core_.tokens.issueRefreshToken(user->id),
                   installationId));
}

void AuthHttpService::refresh(const httplib::Request& request, httplib::Response& response) {
  const QJsonObject body = parseBody(request);
  // The access token may have expired, but it must be one of ours and name the same user.
  const TokenCheck access = core_.tokens.check(text(body, "accessToken").toLatin1(), /*checkExpiry=*/false);
  if (!access.ok()) {
    sendJson(response, 401, authDto(false, "Access-Token ungültig."));
    return;
  }
  // An empty redeem result and an owner id with no user both end in the refresh-token error below.
  const auto owner = core_.tokens.redeemRefreshToken(text(body, "refreshToken").toLatin1());
  const auto user = owner ? core_.userById(*owner) : std::nullopt;
  // A refresh token owned by a different user than the one the access token names is rejected.
  if (!user || user->id != access.userId) {
    sendJson(response, 401, authDto(false, "Refresh-Token ungültig."));
    return;
  }
  sendJson(response, 200,
           authDto(true, "", core_.tokens.issueAccessToken(*user), core_.tokens.issueRefreshToken(user->id),
                   text(body, "applicationId")));
}

bool AuthHttpService::bearerOk(const httplib::Request& request, httplib::Response& response) {
  const std::string header = request.get_header_value("Authorization");
  const TokenCheck check = core_.tokens.check(QByteArray::fromStdString(header));
  // The 401 body is written here, so callers just return when this yields false.
  if (header.rfind("Bearer ", 0) != 0 || !check.ok()) {
    sendJson(response, 401, QJsonObject{{"message", QString::fromLatin1(check.reason())}});
    return false;
  }
  return true;
}

void AuthHttpService::actionCatalogue(const httplib::Request& request, httplib::Response& response) {
  if (!bearerOk(request, response)) return;
  QJsonArray list;
  // Each catalogue entry carries its read and write masks in catalogue text form, wrapped under
  // "data".
  for (const auto& action : core_.data().actionCatalogue) {
    list.append(QJsonObject{
        {"profileactionSys", action.profileactionSys},
        {"profileactionPermissionMaskRead", QString::fromLatin1(action.read.catalogueValue())},
        {"profileactionPermissionMaskWrite", QString::fromLatin1(action.write.catalogueValue())}});
  }
  sendJson(response, 200, QJsonObject{{"data", list}});
}

void AuthHttpService::fieldCatalogue(const httplib::Request& request, httplib::Response& response) {
  if (!bearerOk(request, response)) return;
  QJsonArray list;
  // Field entries also carry the invisible mask besides read and write.
  for (const auto& field : core_.data().fieldCatalogue) {
    list.append(
        QJsonObject{{"fieldId", field.fieldId},
                    {"fieldSys", field.fieldSys},
                    {"fieldPermissionMaskRead", QString::fromLatin1(field.read.catalogueValue())},
                    {"fieldPermissionMaskWrite", QString::fromLatin1(field.write.catalogueValue())},
                    {"fieldPermissionMaskInvisible", QString::fromLatin1(field.invisible.catalogueValue())}});
  }
  sendJson(response, 200, QJsonObject{{"data", list}});
}

}  // namespace velmora::fake
