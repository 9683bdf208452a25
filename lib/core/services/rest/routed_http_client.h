#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QIODevice;

namespace velmora {

// Wraps the platform HTTP client and marks every request with the build track, the release id
// and the build ("X-Track", "X-Release-Id", "X-Build"), unless the request already carries them.
class RoutedHttpClient {
 public:
  RoutedHttpClient(std::unique_ptr<QNetworkAccessManager> inner, QString buildText, QString track);
  ~RoutedHttpClient();

  // Sends through the inner client; the caller owns the reply.
  QNetworkReply* send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body = {});
  QNetworkReply* get(QNetworkRequest request) { return send(std::move(request), "GET"); }
  QNetworkReply* post(QNetworkRequest request, const QByteArray& body) {
    return send(std::move(request), "POST", body);
  }
  QNetworkReply* put(QNetworkRequest request, const QByteArray& body) {
    return send(std::move(request), "PUT", body);
  }
  QNetworkReply* put(QNetworkRequest request, QIODevice* body);

  // The request with the routing headers added.
  QNetworkRequest route(QNetworkRequest request) const;
  void close();

  QNetworkAccessManager* inner() const { return inner_.get(); }

 private:
  std::unique_ptr<QNetworkAccessManager> inner_;
  QString buildText_;
  QString track_;
};

}  // namespace velmora
