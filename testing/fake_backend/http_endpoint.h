#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "testing/fake_backend/fault_injector.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace velmora::fake {

class BackendCore;

// One cpp-httplib server on 127.0.0.1 with its own thread. Every request is recorded and
// passes the planted HTTP faults of its path before the route's handler runs.
class HttpEndpoint {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  // A handler that gets the body apart from the request (request.body stays empty).
  using BodyHandler = std::function<void(const httplib::Request&, const QByteArray& body, httplib::Response&)>;

  explicit HttpEndpoint(BackendCore& core);
  // Serves through the given server (an HTTPS one, say) instead of a plain HTTP one.
  HttpEndpoint(BackendCore& core, std::unique_ptr<httplib::Server> server);
  ~HttpEndpoint();
  HttpEndpoint(const HttpEndpoint&) = delete;
  HttpEndpoint& operator=(const HttpEndpoint&) = delete;

  void get(const std::string& pattern, Handler handler);
  void post(const std::string& pattern, Handler handler);
  void put(const std::string& pattern, Handler handler);
  // PUT for large bodies: the body is read straight into one buffer of its announced length and
  // that buffer is what the recorder and the handler share (no copies).
  void putBody(const std::string& pattern, BodyHandler handler);

  // Binds (port 0: an ephemeral port) and starts serving; the bound port. Throws when the
  // port cannot be bound.
  int start(int port);
  void stop();
  int port() const { return port_; }

  // The status recorded for a held request whose client closed the connection before it was
  // released (the handler did not run).
  static constexpr int kClientGaveUp = 499;

 private:
  Handler wrap(Handler handler);
  // Records the request, applies the planted faults of its path, then runs the handler.
  void serve(const httplib::Request& request, QByteArray body, httplib::Response& response,
             const BodyHandler& handler);

  // Replaces the answer's body by one that goes wrong as `fault` says.
  void spoilBody(BodyFault fault, const httplib::Request& request, httplib::Response& response);

  BackendCore& core_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace velmora::fake
