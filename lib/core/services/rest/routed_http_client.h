#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QIODevice;

namespace velmora {

// Wraps the platform HTTP client and marks every request with the build track, the release id
// and the build ("X-Track", "X-Release-Id", "X-Build"), unless the request already carries them.
// The wrapped manager leaves the choice of a proxy to each of its connections (which then read
// each answer's head in one system call instead of one per byte); the routing stays the
// application's.
//
// A transfer still under way when the client is closed (its scope ended: a sign-out, a parish
// switch, the end of the application) is aborted at the next turn of the event loop: its reply
// finishes with OperationCanceledError, so the code awaiting it resumes, finds the client closed
// and ends quietly instead of waiting for ever. A closed client starts nothing new: what is sent
// through it afterwards is finished, with OperationCanceledError, when it is handed out. A switch
// of the parish ends the transfers under way the same way (endTransfers()) while the client stays
// open for the parish shown next.
class RoutedHttpClient {
 public:
  // How long a transfer may go without a byte moving before it fails (TimeoutError).
  static constexpr std::chrono::milliseconds kDefaultStallTimeout{60000};

  RoutedHttpClient(std::unique_ptr<QNetworkAccessManager> inner, QString buildText, QString track);
  ~RoutedHttpClient();

  // Sends through the inner client; the caller owns the reply.
  QNetworkReply* send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body = {});
  // A GET without a body (the network side starts it at once, and a read buffer size set on the
  // reply right away reaches it).
  QNetworkReply* get(QNetworkRequest request);
  QNetworkReply* post(QNetworkRequest request, const QByteArray& body) {
    return send(std::move(request), "POST", body);
  }
  QNetworkReply* put(QNetworkRequest request, const QByteArray& body) {
    return send(std::move(request), "PUT", body);
  }
  // A body read from the device as it is sent; the device stays open and alive until the reply
  // has finished. The caller owns the reply.
  QNetworkReply* put(QNetworkRequest request, QIODevice* body);

  // The request with the routing headers and the stall deadline added.
  QNetworkRequest route(QNetworkRequest request) const;
  // Drops kept connections and aborts every transfer still under way (through a posted call, so
  // that no awaiting code resumes inside the caller).
  void close();
  bool closed() const { return closed_; }
  // Aborts every transfer under way, as close() does, but keeps the client open: what is sent
  // from now on goes out. The replies aborted so count as ended with their scope.
  void endTransfers();
  // Whether the reply was ended by the end of its scope (the client closed, or endTransfers()
  // while it was under way) rather than by the server or the network: nothing is to be told of it.
  bool endedWithScope(const QNetworkReply* reply) const;

  // The deadline for transfers started from now on (tests set a short one).
  void setStallTimeout(std::chrono::milliseconds timeout) { stallTimeout_ = timeout; }
  // The deadline clients made from now on start with (kDefaultStallTimeout until set).
  static void setDefaultStallTimeout(std::chrono::milliseconds timeout);
  static std::chrono::milliseconds defaultStallTimeout();
  std::chrono::milliseconds stallTimeout() const { return stallTimeout_; }

  QNetworkAccessManager* inner() const { return inner_.get(); }
  // Whether a transfer handed out is still under way.
  bool transferring() const;

 private:
  QNetworkReply* track(QNetworkReply* reply);
  // Aborts the replies under way at the next turn, marked as ended with their scope.
  void abortUnderWay();

  std::unique_ptr<QNetworkAccessManager> inner_;
  // The replies handed out that may still be under way.
  std::vector<QPointer<QNetworkReply>> replies_;
  QString buildText_;
  QString track_;
  std::chrono::milliseconds stallTimeout_;
  bool closed_ = false;
};

}  // namespace velmora
