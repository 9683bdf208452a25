#pragma once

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
  static std::shared_ptr<grpc::Channel> create(
      const GrpcEndpoint& endpoint,
      std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> interceptors);

  static bool isLoopbackHost(const std::string& host);
};

}  // namespace velmora
