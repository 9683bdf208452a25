#include "core/services/rest/routed_http_client.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <algorithm>
#include <atomic>

namespace velmora {

namespace {

std::atomic<qint64> routedDefaultStallMs{RoutedHttpClient::kDefaultStallTimeout.count()};

// Set on a reply that its scope's end aborted.
constexpr const char* kEndedWithScope = "velmoraEndedWithScope";

// Leaves the choice of a proxy to each connection: it follows the application's setting (none
// unless one is set, and never one for a loopback host), as the manager would by itself. The
// difference is inside Qt's HTTP connection: when it is told that no proxy is involved, it opens
// its socket unbuffered and then reads the status line and the headers of every answer one byte
// per system call (well over a hundred calls for a small answer); with the choice left to the
// connection, the socket reads what has arrived in one call.
class ConnectionChosenProxy final : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override {
    return {QNetworkProxy(QNetworkProxy::DefaultProxy)};
  }
};

}  // namespace

void RoutedHttpClient::setDefaultStallTimeout(std::chrono::milliseconds timeout) {
  routedDefaultStallMs = timeout.count();
}

std::chrono::milliseconds RoutedHttpClient::defaultStallTimeout() {
  return std::chrono::milliseconds(routedDefaultStallMs.load());
}

RoutedHttpClient::RoutedHttpClient(std::unique_ptr<QNetworkAccessManager> inner, QString buildText,
                                   QString track)
    : inner_(std::move(inner)),
      buildText_(std::move(buildText)),
      track_(std::move(track)),
      stallTimeout_(defaultStallTimeout()) {
  if (inner_) inner_->setProxyFactory(new ConnectionChosenProxy);
}

RoutedHttpClient::~RoutedHttpClient() {
  // The manager deletes its replies without finishing them: whatever awaits one ends first.
  for (const QPointer<QNetworkReply>& reply : replies_)
    if (reply && reply->isRunning()) reply->abort();
  // The last owner often lets go from inside a reply's own signal (an awaiting coroutine that
  // resumes on `finished` and ends): deleting the manager now would delete that reply, with its
  // children, while it is still emitting. The manager and its replies go at the next turn.
  if (QCoreApplication::instance() && inner_) inner_.release()->deleteLater();
}

QNetworkRequest RoutedHttpClient::route(QNetworkRequest request) const {
  if (!request.hasRawHeader("X-Track")) request.setRawHeader("X-Track", track_.toUtf8());
  if (!request.hasRawHeader("X-Release-Id")) request.setRawHeader("X-Release-Id", "102");
  if (!buildText_.isEmpty() && !request.hasRawHeader("X-Build"))
    request.setRawHeader("X-Build", buildText_.toUtf8());
  request.setTransferTimeout(static_cast<int>(stallTimeout_.count()));
  return request;
}

QNetworkReply* RoutedHttpClient::send(QNetworkRequest request, const QByteArray& verb,
                                      const QByteArray& body) {
  return track(inner_->sendCustomRequest(route(std::move(request)), verb, body));
}

QNetworkReply* RoutedHttpClient::get(QNetworkRequest request) {
  return track(inner_->get(route(std::move(request))));
}

QNetworkReply* RoutedHttpClient::put(QNetworkRequest request, QIODevice* body) {
  return track(inner_->sendCustomRequest(route(std::move(request)), "PUT", body));
}

QNetworkReply* RoutedHttpClient::track(QNetworkReply* reply) {
  std::erase_if(replies_, [](const QPointer<QNetworkReply>& kept) { return !kept || kept->isFinished(); });
  if (!reply) return reply;
  replies_.emplace_back(reply);
  // Nothing goes out for a scope that has ended: the reply ends before its request is started.
  if (closed_) reply->abort();
  return reply;
}

bool RoutedHttpClient::transferring() const {
  for (const QPointer<QNetworkReply>& reply : replies_)
    if (reply && reply->isRunning()) return true;
  return false;
}

void RoutedHttpClient::abortUnderWay() {
  for (const QPointer<QNetworkReply>& reply : replies_)
    if (reply && reply->isRunning()) {
      reply->setProperty(kEndedWithScope, true);
      QMetaObject::invokeMethod(reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    }
  replies_.clear();
}

void RoutedHttpClient::close() {
  closed_ = true;
  inner_->clearConnectionCache();
  abortUnderWay();
}

void RoutedHttpClient::endTransfers() {
  abortUnderWay();
}

bool RoutedHttpClient::endedWithScope(const QNetworkReply* reply) const {
  return closed_ || (reply && reply->property(kEndedWithScope).toBool());
}

}  // namespace velmora
