/*
 * Relays TCP between clients and a local server port through a loopback port of its own, so a test
 * can make the link stop answering. accept pairs each client socket with an upstream socket it
 * owns and copies bytes both ways; a disconnect on either end aborts the other. goSilent tears
 * down every pair, and later connections are accepted but never served.
 */
#include "support/grpc_relay.h"

#include <QTcpSocket>

namespace velmora::test {

GrpcRelay::GrpcRelay(int serverPort) : serverPort_(serverPort) {
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
  server_.listen(QHostAddress::LocalHost);
}

GrpcRelay::~GrpcRelay() {
  for (QTcpSocket* socket : relayed_) socket->disconnect();
  server_.close();
}

void GrpcRelay::accept() {
  while (QTcpSocket* client = server_.nextPendingConnection()) {
    if (silent_) {
      held_.push_back(client);  // never read from, never written to
      continue;
    }
    auto* upstream = new QTcpSocket(client);
    // Written before the upstream end is connected, the bytes wait in its buffer.
    QObject::connect(client, &QTcpSocket::readyRead, upstream,
                     [client, upstream] { upstream->write(client->readAll()); });
    QObject::connect(upstream, &QTcpSocket::readyRead, client,
                     [client, upstream] { client->write(upstream->readAll()); });
    QObject::connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->abort(); });
    QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] { client->abort(); });
    upstream->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(serverPort_));
    relayed_.push_back(client);
  }
}

void GrpcRelay::goSilent() {
  silent_ = true;
  for (QTcpSocket* client : relayed_) {
    client->disconnect();
    // Each upstream socket was created as a child of its client, which is how it is found here.
    // Signals are cut first so that aborting one end does not set off the relay lambdas.
    for (QTcpSocket* upstream : client->findChildren<QTcpSocket*>()) {
      upstream->disconnect();
      upstream->abort();
    }
    client->abort();
  }
}

}  // namespace velmora::test
