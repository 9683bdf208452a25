/*
 * Builds the gRPC metadata for data, log and live calls, first awaiting a valid access token from
 * the auth repository, and makes correlation ids from the system clock.
 */
#include "core/services/grpc/helper/call_options_builder_data.h"

#include "core/auth/data/auth_repository.h"

namespace velmora {

std::string CallOptionsBuilderData::newCorrelationId() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // For example, 1.5 s after the epoch yields "1500000"; two ids made within the same microsecond
  // are equal.
  return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

QCoro::Task<GrpcCallOptions> CallOptionsBuilderData::build(std::shared_ptr<AuthRepository> auth,
                                                           std::string correlationId, int64_t tenantId,
                                                           std::chrono::milliseconds timeout) {
  const QString token = co_await auth->getValidAccessToken();
  GrpcCallOptions options;
  // applyOptions turns this into a deadline of now plus the timeout when the call's context is set
  // up.
  options.timeout = timeout;
  options.metadata.emplace_back("authorization", "Bearer " + token.toStdString());
  // Tenant 0, as used by the log client, is sent as "0".
  options.metadata.emplace_back("tenant-id", std::to_string(tenantId));
  options.metadata.emplace_back("correlation-id", std::move(correlationId));
  co_return options;
}

QCoro::Task<GrpcCallOptions> CallOptionsBuilderLive::build(std::shared_ptr<AuthRepository> auth,
                                                           std::string isAppNewStarted) {
  const QString token = co_await auth->getValidAccessToken();
  GrpcCallOptions options;
  options.metadata.emplace_back("authorization", "Bearer " + token.toStdString());
  options.metadata.emplace_back("is-app-new-started", std::move(isAppNewStarted));
  co_return options;
}

}  // namespace velmora
