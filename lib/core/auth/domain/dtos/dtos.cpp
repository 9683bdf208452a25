/*
 * Converts the login and token records to and from the authentication service's JSON. Every reader
 * goes through two helpers, text and flag. Both throw a std::runtime_error that names the
 * offending key. A malformed answer therefore fails as one exception the caller can catch, instead
 * of arriving as silently empty fields.
 */
#include <QJsonValue>
#include <cmath>
#include <stdexcept>

#include "core/auth/domain/dtos/auth_dto.h"
#include "core/auth/domain/dtos/login_dto.h"

namespace velmora {
namespace {

[[noreturn]] void typeError(const QString& key) {
  throw std::runtime_error(("FormatException: unexpected value for \"" + key + "\"").toStdString());
}

// A missing key throws only when required. A key that is present but null reads as an empty
// string, so "required" means the key must exist, not that it must be non-empty.
QString text(const QJsonObject& o, const QString& key, bool required) {
  const auto it = o.find(key);
  if (it == o.end()) {
    if (required) typeError(key);
    return {};
  }
  if (it->isNull()) return {};
  if (!it->isString()) typeError(key);
  return it->toString();
}

// Unlike text, there is no default: an absent key, a null, or a non-boolean value all throw.
bool flag(const QJsonObject& o, const QString& key) {
  const auto it = o.find(key);
  if (it == o.end() || !it->isBool()) typeError(key);
  return it->toBool();
}

}  // namespace

// JSON numbers are doubles, so userId is written as one. The user name goes out under the
// lower-case key.
QJsonObject LoginDto::toJson() const {
  return QJsonObject{{"isSuccess", isSuccess},
                     {"message", message},
                     {"userId", static_cast<double>(userId)},
                     {"username", userName},
                     {"password", password},
                     {"confirmationCode", confirmationCode},
                     {"applicationInstallationId", applicationInstallationId},
                     {"applicationInstallationVersion", applicationInstallationVersion},
                     {"applicationInstallationType", applicationInstallationType},
                     {"deviceinfoType", deviceinfoType},
                     {"deviceinfoOperatingSystem", deviceinfoOperatingSystem}};
}

LoginDto LoginDto::fromJson(const QJsonObject& o) {
  LoginDto d;
  d.isSuccess = flag(o, "isSuccess");
  d.message = text(o, "message", true);
  // userId must be present. A null reads as 0. For example, 42.0 becomes 42, and 1e16 is rejected
  // by the range check. A fractional value such as 42.7 is truncated to 42 by the cast.
  const auto id = o.find("userId");
  if (id == o.end() || (!id->isDouble() && !id->isNull())) typeError("userId");
  // Beyond ±9e15 a JSON number is no exact integer, and beyond the 64-bit range it converts to nothing.
  if (id->isDouble() && !(std::fabs(id->toDouble()) <= 9.0e15)) typeError("userId");
  d.userId = id->isNull() ? 0 : static_cast<int64_t>(id->toDouble());
  // The key must exist, but a null value still yields an empty user name.
  d.userName = text(o, "userName", true);
  d.password = text(o, "password", false);
  d.confirmationCode = text(o, "confirmationCode", false);
  d.applicationInstallationId = text(o, "applicationInstallationId", false);
  d.applicationInstallationVersion = text(o, "applicationInstallationVersion", false);
  d.applicationInstallationType = text(o, "applicationInstallationType", false);
  d.deviceinfoType = text(o, "deviceinfoType", false);
  d.deviceinfoOperatingSystem = text(o, "deviceinfoOperatingSystem", false);
  return d;
}

QJsonObject AuthDto::toJson() const {
  return QJsonObject{{"isSuccess", isSuccess},
                     {"accessToken", accessToken},
                     {"refreshToken", refreshToken},
                     {"message", message},
                     {"applicationId", applicationInstallationId}};
}

// Only isSuccess is required here. Every text field may be absent or null, which matters for
// refusals that carry just a message.
AuthDto AuthDto::fromJson(const QJsonObject& o) {
  AuthDto d;
  d.isSuccess = flag(o, "isSuccess");
  d.accessToken = text(o, "accessToken", false);
  d.refreshToken = text(o, "refreshToken", false);
  d.message = text(o, "message", false);
  d.applicationInstallationId = text(o, "applicationInstallationId", false);
  // A success is only one with both tokens: storing empty ones would sign the user in with
  // nothing to call the services with.
  if (d.isSuccess) {
    if (d.accessToken.isEmpty()) typeError("accessToken");
    if (d.refreshToken.isEmpty()) typeError("refreshToken");
  }
  return d;
}

}  // namespace velmora
