#pragma once

#include <QTcpServer>
#include <vector>

class QTcpSocket;

namespace velmora::test {

// A loopback port in front of a gRPC server (the fake backend's): it relays every connection while
// the backend answers. Once silent it drops the relayed connections and holds every new one open
// without reading or sending a byte, as a backend host that takes the connection and never speaks
// HTTP/2 does. It works on the thread's event loop, which the tests pump while they wait.
class GrpcRelay {
 public:
  explicit GrpcRelay(int serverPort);
  ~GrpcRelay();
  GrpcRelay(const GrpcRelay&) = delete;
  GrpcRelay& operator=(const GrpcRelay&) = delete;

  int port() const { return server_.serverPort(); }
  void goSilent();
  // Connections held open since the relay went silent (the client's attempts to connect).
  int heldConnections() const { return static_cast<int>(held_.size()); }

 private:
  void accept();

  QTcpServer server_;
  int serverPort_;
  bool silent_ = false;
  std::vector<QTcpSocket*> relayed_;  // the client's ends; each owns its end towards the server
  std::vector<QTcpSocket*> held_;
};

}  // namespace velmora::test
