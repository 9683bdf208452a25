#pragma once

#include <QJsonObject>
#include <QString>

namespace velmora {

// Token answer of the confirmation and refresh requests, and body of the refresh request.
struct AuthDto {
  bool isSuccess = false;
  QString accessToken;
  QString refreshToken;
  QString message;
  QString applicationInstallationId;

  bool operator==(const AuthDto&) const = default;

  // The refresh request writes the installation id under "applicationId".
  QJsonObject toJson() const;
  // Throws std::runtime_error when "isSuccess" is missing, a field has the wrong type, or a
  // success lacks its access or refresh token.
  static AuthDto fromJson(const QJsonObject& json);
};

}  // namespace velmora
