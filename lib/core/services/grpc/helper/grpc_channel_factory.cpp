/*
 * Builds a gRPC channel from an endpoint. It first rejects an endpoint with no host or port, then
 * picks TLS or plain credentials, and allows plain only to a loopback host. A bare IPv6 host is
 * put in brackets before the port is added. The process-wide connect timeout, a relaxed atomic
 * that tests may change, sets the shortest time a connection attempt is given for each channel
 * created afterwards.
 */
#include "core/services/grpc/helper/grpc_channel_factory.h"

#include <grpcpp/grpcpp.h>
#include <grpcpp/support/client_interceptor.h>

#include <QHostAddress>
#include <QString>
#include <atomic>
#include <cstdint>
#include <stdexcept>

namespace velmora {

// Case and surrounding spaces are ignored, so " LocalHost " counts. One pair of brackets is
// removed first, so "[::1]" parses as ::1; text that is not an address gives a null QHostAddress
// and so false.
bool GrpcChannelFactory::isLoopbackHost(const std::string& host) {
  const QString h = QString::fromStdString(host).trimmed().toLower();
  if (h == QLatin1String("localhost")) return true;
  QString bare = h;
  if (bare.startsWith('[') && bare.endsWith(']')) bare = bare.mid(1, bare.size() - 2);
  const QHostAddress address(bare);
  return !address.isNull() && address.isLoopback();
}

namespace {
// The atomic holds a single value that nothing else is ordered against, so relaxed loads and
// stores are enough.
std::atomic<std::int64_t> connectTimeoutMs{GrpcChannelFactory::kConnectTimeout.count()};
}  // namespace

std::chrono::milliseconds GrpcChannelFactory::connectTimeout() {
  return std::chrono::milliseconds(connectTimeoutMs.load(std::memory_order_relaxed));
}

void GrpcChannelFactory::setConnectTimeout(std::chrono::milliseconds timeout) {
  connectTimeoutMs.store(timeout.count(), std::memory_order_relaxed);
}

std::shared_ptr<grpc::Channel> GrpcChannelFactory::create(
    const GrpcEndpoint& endpoint,
    std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> interceptors) {
  if (endpoint.host.empty() || endpoint.port <= 0) {
    throw std::runtime_error("gRPC endpoint is not configured");
  }
  std::shared_ptr<grpc::ChannelCredentials> credentials;
  if (endpoint.insecure) {
    if (!isLoopbackHost(endpoint.host)) {
      throw std::runtime_error("plain gRPC is only allowed to a loopback host");
    }
    credentials = grpc::InsecureChannelCredentials();
  } else {
    credentials = grpc::SslCredentials(grpc::SslCredentialsOptions());
  }
  // For example "::1" with port 443 becomes "[::1]:443", "[::1]" is kept as is, and a name without
  // a colon becomes "name:443".
  const bool ipv6 = endpoint.host.find(':') != std::string::npos && endpoint.host.front() != '[';
  const std::string target =
      (ipv6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" + std::to_string(endpoint.port);
  grpc::ChannelArguments arguments;
  // The library's name for the shortest time a connection attempt is given (not a back-off).
  arguments.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, static_cast<int>(connectTimeout().count()));
  return grpc::experimental::CreateCustomChannelWithInterceptors(target, credentials, arguments,
                                                                 std::move(interceptors));
}

}  // namespace velmora
