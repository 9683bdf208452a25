#include "core/services/rest/routed_http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace velmora {

RoutedHttpClient::RoutedHttpClient(std::unique_ptr<QNetworkAccessManager> inner, QString buildText,
                                   QString track)
    : inner_(std::move(inner)), buildText_(std::move(buildText)), track_(std::move(track)) {}

RoutedHttpClient::~RoutedHttpClient() {
  // The manager deletes its replies without finishing them: whatever awaits one ends first.
  for (const QPointer<QNetworkReply>& reply : replies_)
    if (reply && reply->isRunning()) reply->abort();
}

QNetworkRequest RoutedHttpClient::route(QNetworkRequest request) const {
  if (!request.hasRawHeader("X-Track")) request.setRawHeader("X-Track", track_.toUtf8());
  if (!request.hasRawHeader("X-Release-Id")) request.setRawHeader("X-Release-Id", "102");
  if (!buildText_.isEmpty() && !request.hasRawHeader("X-Build"))
    request.setRawHeader("X-Build", buildText_.toUtf8());
  return request;
}

QNetworkReply* RoutedHttpClient::send(QNetworkRequest request, const QByteArray& verb,
                                      const QByteArray& body) {
  return track(inner_->sendCustomRequest(route(std::move(request)), verb, body));
}

QNetworkReply* RoutedHttpClient::put(QNetworkRequest request, QIODevice* body) {
  return track(inner_->sendCustomRequest(route(std::move(request)), "PUT", body));
}

QNetworkReply* RoutedHttpClient::track(QNetworkReply* reply) {
  std::erase_if(replies_, [](const QPointer<QNetworkReply>& kept) { return !kept || kept->isFinished(); });
  if (reply) replies_.emplace_back(reply);
  return reply;
}

bool RoutedHttpClient::transferring() const {
  for (const QPointer<QNetworkReply>& reply : replies_)
    if (reply && reply->isRunning()) return true;
  return false;
}

void RoutedHttpClient::close() {
  inner_->clearConnectionCache();
  for (const QPointer<QNetworkReply>& reply : replies_)
    if (reply && reply->isRunning())
      QMetaObject::invokeMethod(reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
  replies_.clear();
}

}  // namespace velmora
