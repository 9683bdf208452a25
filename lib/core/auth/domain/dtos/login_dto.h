#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdint>

namespace velmora {

// Body of the login and confirmation requests and of the login answer.
struct LoginDto {
  bool isSuccess = false;
  QString message;
  int64_t userId = 0;
  QString userName;
  QString password;
  QString confirmationCode;
  QString applicationInstallationId;
  QString applicationInstallationVersion;
  QString applicationInstallationType;
  QString deviceinfoType;
  QString deviceinfoOperatingSystem;

  bool operator==(const LoginDto&) const = default;

  // The user name goes out as "username" and is read back as "userName".
  QJsonObject toJson() const;
  // Throws std::runtime_error when the answer is not this record (missing key, wrong type).
  static LoginDto fromJson(const QJsonObject& json);
};

}  // namespace velmora
