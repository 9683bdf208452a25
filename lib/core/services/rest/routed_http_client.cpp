#include "core/services/rest/routed_http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace velmora {

RoutedHttpClient::RoutedHttpClient(std::unique_ptr<QNetworkAccessManager> inner, QString buildText,
                                   QString track)
    : inner_(std::move(inner)), buildText_(std::move(buildText)), track_(std::move(track)) {}

RoutedHttpClient::~RoutedHttpClient() = default;

QNetworkRequest RoutedHttpClient::route(QNetworkRequest request) const {
  if (!request.hasRawHeader("X-Track")) request.setRawHeader("X-Track", track_.toUtf8());
  if (!request.hasRawHeader("X-Release-Id")) request.setRawHeader("X-Release-Id", "102");
  if (!buildText_.isEmpty() && !request.hasRawHeader("X-Build"))
    request.setRawHeader("X-Build", buildText_.toUtf8());
  return request;
}

QNetworkReply* RoutedHttpClient::send(QNetworkRequest request, const QByteArray& verb,
                                      const QByteArray& body) {
  return inner_->sendCustomRequest(route(std::move(request)), verb, body);
}

QNetworkReply* RoutedHttpClient::put(QNetworkRequest request, QIODevice* body) {
  return inner_->sendCustomRequest(route(std::move(request)), "PUT", body);
}

void RoutedHttpClient::close() {
  inner_->clearConnectionCache();
}

}  // namespace velmora
