/*
 * Fetches the two permission catalogues from the authentication service by HTTP GET. Both public
 * calls share fetch, which awaits a bearer token from the token source, sends the request through
 * the owned network manager and returns the array under "data" of the JSON reply, throwing
 * std::runtime_error on any failure.
 */
#include "core/permissions/data/permission_repository.h"

#include <stdexcept>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

namespace velmora {

PermissionRepository::PermissionRepository(QString authBaseUrl, TokenSource tokenSource)
    : authBaseUrl_(std::move(authBaseUrl)),
      tokenSource_(std::move(tokenSource)),
      network_(std::make_unique<QNetworkAccessManager>()) {}

PermissionRepository::~PermissionRepository() = default;

QCoro::Task<QJsonArray> PermissionRepository::fetchActionPermissions() {
  return fetch(QStringLiteral("/api/Auth/get-all-application-action-permissions"),
               QStringLiteral("Fehler beim Laden der Action-Permissions"));
}

QCoro::Task<QJsonArray> PermissionRepository::fetchFieldPermissions() {
  return fetch(QStringLiteral("/api/Auth/get-all-field-permissions"),
               QStringLiteral("Fehler beim Laden der Field-Permissions"));
}

QCoro::Task<QJsonArray> PermissionRepository::fetch(QString path, QString failureText) {
  QString token;
  try {
    // Not as a conditional operator around the await: g++ 12 destroys the awaited QString of such a
    // conditional twice, which frees the token the token store still holds.
    if (tokenSource_) token = co_await tokenSource_();
  } catch (const std::exception&) {
    // A token source that throws is treated like one that yields an empty token, so both end in
    // the same Kein Token error.
    token.clear();
  }
  if (token.isEmpty()) throw std::runtime_error("Kein Token");

  QNetworkRequest request(QUrl(authBaseUrl_ + path));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  request.setTransferTimeout(0);  // no time-out
  QPointer<QNetworkReply> reply = network_->get(request);
  co_await qCoro(reply.data()).waitForFinished();
  // The QPointer becomes null when the reply was destroyed during the wait; that is reported as a
  // load failure instead of being dereferenced.
  if (!reply) throw std::runtime_error(failureText.toStdString());
  // Deletion is only scheduled, so the reply stays readable for the rest of this call.
  reply->deleteLater();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Only status 200 counts; any other status, and a missing one that reads as 0, fails.
  if (status != 200) throw std::runtime_error(failureText.toStdString());
  const auto doc = QJsonDocument::fromJson(reply->readAll());
  if (!doc.isObject()) throw std::runtime_error(failureText.toStdString());
  // An object without a "data" array yields an empty array, not an error.
  co_return doc.object().value(QStringLiteral("data")).toArray();
}

}  // namespace velmora
