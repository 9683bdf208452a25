#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace grpc {
class Channel;
namespace experimental {
class ClientInterceptorFactoryInterface;
}
}  // namespace grpc

namespace velmora {

// Where the gRPC backend is and how to talk to it.
struct GrpcEndpoint {
  std::string host;
  int port = 0;
  bool insecure = false;  // plain HTTP/2; allowed only to a loopback host
  std::string track;      // build track in lower case, sent as "x-track"

  // From AppConfig.instance and AppEnv.track.
  static GrpcEndpoint fromAppConfig();
};

class GrpcChannelFactory {
 public:
  // A new channel (not yet connected) to the endpoint: TLS with the system trust store, or plain
  // HTTP/2 when `insecure`. Throws std::runtime_error for a plain channel to a non-loopback host.
  // An attempt to connect (TCP, TLS and the peer's first HTTP/2 settings) gives up after
  // connectTimeout(): the calls waiting for it then fail as unreachable, so a backend host that
  // drops packets, or a peer that accepts and never speaks HTTP/2, is told within seconds rather
  // than after the library's 20 s. A call on a connection that is up keeps its own deadline.
  static std::shared_ptr<grpc::Channel> create(
      const GrpcEndpoint& endpoint,
      std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> interceptors);

  static bool isLoopbackHost(const std::string& host);

  static constexpr std::chrono::milliseconds kConnectTimeout{5000};
  // kConnectTimeout, unless a test sets another for its process (a short one, to see a silent
  // peer give up without waiting seconds). Channels made later use it.
  static std::chrono::milliseconds connectTimeout();
  static void setConnectTimeout(std::chrono::milliseconds timeout);
};

}  // namespace velmora
