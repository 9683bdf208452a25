#include "core/services/rest/routed_http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

namespace velmora {

namespace {

// How a status the server answered with shows as the reply's error (as the platform client does).
QNetworkReply::NetworkError errorOfStatus(int status) {
  switch (status) {
    case 401:
      return QNetworkReply::AuthenticationRequiredError;
    case 403:
      return QNetworkReply::ContentAccessDenied;
    case 404:
      return QNetworkReply::ContentNotFoundError;
    case 405:
      return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
      return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
      return QNetworkReply::ContentConflictError;
    case 410:
      return QNetworkReply::ContentGoneError;
    case 418:
      return QNetworkReply::ProtocolInvalidOperationError;
    case 500:
      return QNetworkReply::InternalServerError;
    case 501:
      return QNetworkReply::OperationNotImplementedError;
    case 503:
      return QNetworkReply::ServiceUnavailableError;
    default:
      if (status >= 500) return QNetworkReply::UnknownServerError;
      if (status >= 400) return QNetworkReply::UnknownContentError;
      return QNetworkReply::NoError;
  }
}

QNetworkReply::NetworkError errorOfSocket(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
      return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
      return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
      return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
      return QNetworkReply::SslHandshakeFailedError;
    default:
      return QNetworkReply::UnknownNetworkError;
  }
}

// The scheme, host and port of an address: requests to one origin may share a connection.
QString originOf(const QUrl& url) {
  const bool tls = url.scheme() == QLatin1String("https");
  return url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':') + QString::number(url.port(tls ? 443 : 80));
}

}  // namespace

// Connections to the file service kept open after an answer, for the next body sent to the same
// origin, on the client's thread. A connection that closes, fails or receives anything while
// idle is dropped; at most kMaxIdle are kept per origin.
class IdleConnections final : public QObject {
 public:
  static constexpr int kMaxIdle = 6;

  // An open idle connection to the origin, now the caller's; none when there is none.
  QAbstractSocket* take(const QString& origin) {
    for (auto it = idle_.begin(); it != idle_.end();) {
      if (it->origin != origin) {
        ++it;
        continue;
      }
      QPointer<QAbstractSocket> socket = it->socket;
      it = idle_.erase(it);
      if (!socket) continue;
      socket->disconnect(this);
      if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0) {
        discard(socket);
        continue;
      }
      socket->setParent(nullptr);
      return socket;
    }
    return nullptr;
  }

  // Keeps an open connection whose last answer has been read completely.
  void keep(const QString& origin, QAbstractSocket* socket) {
    socket->setParent(this);
    const auto kept = std::count_if(idle_.begin(), idle_.end(), [&](const Idle& idle) { return idle.origin == origin; });
    if (kept >= kMaxIdle) {
      discard(socket);
      return;
    }
    idle_.push_back({origin, socket});
    const auto drop = [this, socket] { forget(socket); };
    connect(socket, &QAbstractSocket::disconnected, this, drop);
    connect(socket, &QAbstractSocket::errorOccurred, this, drop);
    connect(socket, &QIODevice::readyRead, this, drop);
  }

  void clear() {
    for (const Idle& idle : std::exchange(idle_, {}))
      if (idle.socket) discard(idle.socket);
  }

 private:
  struct Idle {
    QString origin;
    QPointer<QAbstractSocket> socket;
  };

  void forget(QAbstractSocket* socket) {
    std::erase_if(idle_, [socket](const Idle& idle) { return !idle.socket || idle.socket == socket; });
    discard(socket);
  }

  void discard(QAbstractSocket* socket) {
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }

  std::vector<Idle> idle_;
};

namespace {

// A body sent from a device to the server over a connection of our own, on this thread: the
// device is read in large blocks as the connection takes them, and the answer is read in one
// piece, instead of handing both to the platform client's network thread (a thread hop for every
// 16 KB and one system call for every byte of the answer's head). HTTP/1.1, one request at a
// time on a connection; a connection whose answer came complete and framed goes back to `idle`
// for the next body. A reused connection that the server closed before answering is replaced by
// a new one once, the body sent again from its start. Finishes like the platform client's
// replies: the status and headers as attributes, the answer's body to read, errors as
// NetworkError, abort() ends it with OperationCanceledError.
class StreamedBodyReply final : public QNetworkReply {
 public:
  StreamedBodyReply(const QNetworkRequest& request, const QByteArray& verb, QIODevice* body, qint64 size,
                    IdleConnections* idle, QObject* parent)
      : QNetworkReply(parent), verb_(verb), body_(body), size_(size), idle_(idle) {
    setRequest(request);
    setUrl(request.url());
    setOperation(verb == "PUT" ? QNetworkAccessManager::PutOperation : QNetworkAccessManager::CustomOperation);
    if (operation() == QNetworkAccessManager::CustomOperation)
      setAttribute(QNetworkRequest::CustomVerbAttribute, verb);
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    origin_ = originOf(request.url());
    if (QAbstractSocket* kept = idle_ ? idle_->take(origin_) : nullptr) {
      reused_ = true;
      attach(kept);
      // Sent from the event loop, as on a new connection: whoever asked has the reply first. If
      // the connection has been replaced by then, the new one sends once it is connected.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (reused_) sendRequest();
          },
          Qt::QueuedConnection);
    } else {
      connectNew();
    }
  }

  void abort() override { fail(OperationCanceledError, QStringLiteral("Operation canceled")); }
  void close() override {
    abort();
    QNetworkReply::close();
  }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return content_.size() - readPos_ + QNetworkReply::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 count = std::min<qint64>(maxSize, content_.size() - readPos_);
    if (count <= 0) return isFinished() ? -1 : 0;
    std::copy_n(content_.constData() + readPos_, count, data);
    readPos_ += count;
    return count;
  }

 private:
  // What the socket may hold before the device is read on, and how much is read at a time.
  static constexpr qint64 kSocketFill = 4 << 20;
  static constexpr qint64 kBlock = 1 << 20;

  void connectNew() {
    const QUrl url = request().url();
    const bool tls = url.scheme() == QLatin1String("https");
    QAbstractSocket* socket = nullptr;
    if (tls) {
      auto* secure = new QSslSocket(this);
      secure->setSslConfiguration(request().sslConfiguration());
      connect(secure, &QSslSocket::encrypted, this, &StreamedBodyReply::sendRequest);
      socket = secure;
    } else {
      socket = new QTcpSocket(this);
      connect(socket, &QTcpSocket::connected, this, &StreamedBodyReply::sendRequest);
    }
    socket->setProxy(QNetworkProxy::NoProxy);
    attach(socket);
    const quint16 port = static_cast<quint16>(url.port(tls ? 443 : 80));
    if (tls)
      static_cast<QSslSocket*>(socket)->connectToHostEncrypted(url.host(), port);
    else
      socket->connectToHost(url.host(), port);
  }

  void attach(QAbstractSocket* socket) {
    socket->setParent(this);
    socket_ = socket;
    connect(socket_, &QAbstractSocket::bytesWritten, this, &StreamedBodyReply::sendBody);
    connect(socket_, &QAbstractSocket::readyRead, this, &StreamedBodyReply::receive);
    connect(socket_, &QAbstractSocket::errorOccurred, this, &StreamedBodyReply::socketFailed);
    connect(socket_, &QAbstractSocket::disconnected, this, &StreamedBodyReply::disconnectedFromServer);
  }

  // A reused connection the server had closed before this request reached it: the request goes
  // again, once, on a new connection, when the body can be read again from its start.
  bool sendAgainOnNewConnection() {
    if (!reused_ || answered_ || !body_ || body_->isSequential() || !body_->seek(0)) return false;
    reused_ = false;
    sent_ = 0;
    QAbstractSocket* closed = std::exchange(socket_, nullptr);
    closed->disconnect(this);
    closed->abort();
    closed->deleteLater();
    connectNew();
    return true;
  }

  void sendRequest() {
    if (isFinished() || !socket_) return;
    const QUrl url = request().url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray head = verb_ + ' ' + target + " HTTP/1.1\r\nHost: " +
                      url.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toLatin1() +
                      "\r\nContent-Length: " + QByteArray::number(size_) + "\r\n";
    if (!idle_) head += "Connection: close\r\n";
    for (const QByteArray& name : request().rawHeaderList()) {
      const QByteArray lower = name.toLower();
      if (lower == "content-length" || lower == "host" || lower == "connection") continue;
      head += name + ": " + request().rawHeader(name) + "\r\n";
    }
    head += "\r\n";
    socket_->write(head);
    sendBody();
  }

  void sendBody() {
    if (isFinished() || !socket_ || socket_->state() != QAbstractSocket::ConnectedState) return;
    while (sent_ < size_ && socket_->bytesToWrite() < kSocketFill) {
      QByteArray block(std::min(kBlock, size_ - sent_), Qt::Uninitialized);
      const qint64 read = body_ ? body_->read(block.data(), block.size()) : -1;
      if (read <= 0) {
        // The body ended before its announced size: the server would wait for the rest.
        fail(OperationCanceledError, QStringLiteral("Upload body ended early"));
        return;
      }
      block.truncate(read);
      socket_->write(block);
      sent_ += read;
    }
  }

  void receive() {
    if (!socket_) return;
    incoming_ += socket_->readAll();
    if (!incoming_.isEmpty()) answered_ = true;
    while (!isFinished()) {
      if (!headerDone_) {
        const qsizetype end = incoming_.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = incoming_.left(end).split('\n');
        incoming_.remove(0, end + 4);
        const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
        bool ok = false;
        const int code = status.value(1).toInt(&ok);
        if (!status.value(0).startsWith("HTTP/") || !ok) {
          fail(ProtocolFailure, QStringLiteral("Invalid answer from the server"));
          return;
        }
        if (code >= 100 && code < 200) continue;  // interim answer, the real one follows
        keepsConnection_ = status.value(0) == "HTTP/1.1";
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, code);
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute,
                     QString::fromLatin1(lines.value(0).trimmed().split(' ').mid(2).join(' ')));
        for (qsizetype i = 1; i < lines.size(); ++i) {
          const QByteArray line = lines[i].trimmed();
          const qsizetype colon = line.indexOf(':');
          if (colon <= 0) continue;
          const QByteArray name = line.left(colon).trimmed();
          const QByteArray value = line.mid(colon + 1).trimmed();
          setRawHeader(name, value);
          const QByteArray lower = name.toLower();
          if (lower == "content-length") contentLength_ = value.toLongLong();
          if (lower == "transfer-encoding" && value.toLower().contains("chunked")) chunked_ = true;
          if (lower == "connection" && value.toLower().contains("close")) keepsConnection_ = false;
        }
        headerDone_ = true;
        emit metaDataChanged();
      }
      if (chunked_) {
        if (!readChunks()) return;
      } else if (contentLength_ >= 0) {
        const qint64 take = std::min<qint64>(contentLength_ - content_.size(), incoming_.size());
        content_ += incoming_.left(take);
        incoming_.remove(0, take);
        if (take > 0) emit readyRead();
        if (content_.size() < contentLength_) return;
        finishAnswered();
      } else {
        content_ += incoming_;  // up to the end of the connection
        if (!incoming_.isEmpty()) emit readyRead();
        incoming_.clear();
        return;
      }
    }
  }

  // Moves complete chunks into the content; true once the last one has come.
  bool readChunks() {
    for (;;) {
      const qsizetype lineEnd = incoming_.indexOf("\r\n");
      if (lineEnd < 0) return false;
      bool ok = false;
      const qint64 length = incoming_.left(lineEnd).split(';').value(0).trimmed().toLongLong(&ok, 16);
      if (!ok) {
        fail(ProtocolFailure, QStringLiteral("Invalid chunk from the server"));
        return false;
      }
      if (length == 0) {
        // What follows the last chunk (trailers) is not read: the connection is not used again.
        keepsConnection_ = false;
        finishAnswered();
        return true;
      }
      if (incoming_.size() < lineEnd + 2 + length + 2) return false;
      content_ += incoming_.mid(lineEnd + 2, length);
      incoming_.remove(0, lineEnd + 2 + length + 2);
      emit readyRead();
    }
  }

  void finishAnswered() {
    if (isFinished()) return;
    // The connection serves the next body when this answer has been read to its end and nothing
    // of this request is left unsent.
    if (idle_ && socket_ && keepsConnection_ && contentLength_ >= 0 && incoming_.isEmpty() && sent_ == size_ &&
        socket_->state() == QAbstractSocket::ConnectedState && socket_->bytesToWrite() == 0) {
      QAbstractSocket* socket = std::exchange(socket_, nullptr);
      socket->disconnect(this);
      idle_->keep(origin_, socket);
    }
    const int status = attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (const NetworkError error = errorOfStatus(status); error != NoError) {
      setError(error, attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
      emit errorOccurred(error);
    }
    end();
  }

  void disconnectedFromServer() {
    if (isFinished()) return;
    if (headerDone_ && !chunked_ && contentLength_ < 0) {
      finishAnswered();  // the answer's body ran to the end of the connection
      return;
    }
    if (sendAgainOnNewConnection()) return;
    fail(RemoteHostClosedError, QStringLiteral("Connection closed"));
  }

  void socketFailed(QAbstractSocket::SocketError error) {
    if (isFinished()) return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
      receive();
      disconnectedFromServer();
      return;
    }
    fail(errorOfSocket(error), socket_ ? socket_->errorString() : QString());
  }

  void fail(NetworkError error, const QString& text) {
    if (isFinished()) return;
    setError(error, text);
    emit errorOccurred(error);
    end();
  }

  void end() {
    setFinished(true);
    if (QAbstractSocket* socket = std::exchange(socket_, nullptr)) {
      socket->disconnect(this);
      socket->abort();
    }
    emit finished();
  }

  QByteArray verb_;
  QPointer<QIODevice> body_;
  qint64 size_ = 0;
  qint64 sent_ = 0;
  QPointer<IdleConnections> idle_;
  QString origin_;
  QAbstractSocket* socket_ = nullptr;
  bool reused_ = false;    // the connection served an earlier request
  bool answered_ = false;  // a byte of the answer has come on this connection
  bool keepsConnection_ = false;
  QByteArray incoming_;
  bool headerDone_ = false;
  bool chunked_ = false;
  qint64 contentLength_ = -1;
  QByteArray content_;
  qint64 readPos_ = 0;
};

// Whether a body for the address goes over our own connections: a body of known size read from its
// start, plain HTTP or TLS, with no proxy in between.
bool canStreamBody(const QNetworkAccessManager& manager, const QNetworkRequest& request, const QIODevice* body,
                   qint64 size) {
  if (size < 0) return false;
  const QUrl url = request.url();
  const QString scheme = url.scheme();
  if (scheme != QLatin1String("http") && !(scheme == QLatin1String("https") && QSslSocket::supportsSsl()))
    return false;
  if (url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
  if (!body || !body->isOpen() || !body->isReadable() || body->pos() != 0) return false;
  if (body->isSequential() && !request.header(QNetworkRequest::ContentLengthHeader).isValid()) return false;
  QNetworkProxy proxy = manager.proxy();
  if (proxy.type() == QNetworkProxy::DefaultProxy) {
    const QList<QNetworkProxy> found = manager.proxyFactory()
                                           ? manager.proxyFactory()->queryProxy(QNetworkProxyQuery(url))
                                           : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    if (!found.isEmpty()) proxy = found.first();
  }
  return proxy.type() == QNetworkProxy::NoProxy || proxy.type() == QNetworkProxy::DefaultProxy;
}

}  // namespace

RoutedHttpClient::RoutedHttpClient(std::unique_ptr<QNetworkAccessManager> inner, QString buildText,
                                   QString track)
    : inner_(std::move(inner)),
      idle_(std::make_unique<IdleConnections>()),
      buildText_(std::move(buildText)),
      track_(std::move(track)) {}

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
  request = route(std::move(request));
  const QVariant announced = request.header(QNetworkRequest::ContentLengthHeader);
  const qint64 size = announced.isValid() ? announced.toLongLong() : (body ? body->size() : 0);
  if (canStreamBody(*inner_, request, body, size))
    return track(new StreamedBodyReply(request, "PUT", body, size, idle_.get(), inner_.get()));
  return track(inner_->sendCustomRequest(request, "PUT", body));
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
  idle_->clear();
  for (const QPointer<QNetworkReply>& reply : replies_)
    if (reply && reply->isRunning())
      QMetaObject::invokeMethod(reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
  replies_.clear();
}

}  // namespace velmora
