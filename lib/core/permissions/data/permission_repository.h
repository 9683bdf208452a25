#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace velmora {

// Reads the two permission catalogues of the authentication service.
class PermissionRepository {
 public:
  // The bearer token of a request; it throws when none can be had (the repository then fails
  // with "Kein Token").
  using TokenSource = std::function<QCoro::Task<QString>()>;

  PermissionRepository(QString authBaseUrl, TokenSource tokenSource);
  ~PermissionRepository();

  // The list under "data" of each catalogue; throws std::runtime_error with
  // "Kein Token", "Fehler beim Laden der Action-Permissions" or "Fehler beim Laden der Field-Permissions".
  QCoro::Task<QJsonArray> fetchActionPermissions();
  QCoro::Task<QJsonArray> fetchFieldPermissions();

 private:
  QCoro::Task<QJsonArray> fetch(QString path, QString failureText);

  QString authBaseUrl_;
  TokenSource tokenSource_;
  std::unique_ptr<QNetworkAccessManager> network_;
};

}  // namespace velmora
