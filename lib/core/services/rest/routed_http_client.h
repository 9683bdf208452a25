#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QIODevice;

namespace velmora {

class IdleConnections;

// Wraps the platform HTTP client and marks every request with the build track, the release id
// and the build ("X-Track", "X-Release-Id", "X-Build"), unless the request already carries them.
//
// A transfer still under way when the client is closed (its scope ended: a sign-out, the end of
// the application) is aborted at the next turn of the event loop: its reply finishes with
// OperationCanceledError, so the code awaiting it resumes, finds its scope gone and ends instead
// of waiting for ever.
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
  // A body read from a device of known size (the Content-Length header, else the device's size)
  // goes over connections of this client's own on this thread, kept open between requests to one
  // address, unless a proxy is in the way; otherwise through the inner client. The caller owns
  // the reply.
  QNetworkReply* put(QNetworkRequest request, QIODevice* body);

  // The request with the routing headers added.
  QNetworkRequest route(QNetworkRequest request) const;
  // Drops idle connections and aborts every transfer still under way (through a posted call, so
  // that no awaiting code resumes inside the caller).
  void close();

  QNetworkAccessManager* inner() const { return inner_.get(); }
  // Whether a transfer handed out is still under way.
  bool transferring() const;

 private:
  QNetworkReply* track(QNetworkReply* reply);

  std::unique_ptr<QNetworkAccessManager> inner_;
  // Connections kept open for bodies sent from devices (put with a QIODevice).
  std::unique_ptr<IdleConnections> idle_;
  // The replies handed out that may still be under way.
  std::vector<QPointer<QNetworkReply>> replies_;
  QString buildText_;
  QString track_;
};

}  // namespace velmora
