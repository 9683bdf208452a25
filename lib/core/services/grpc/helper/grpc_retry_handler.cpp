/*
 * Sorts failed gRPC statuses into retry classes and rebuilds call options after a token renewal.
 * Only UNAVAILABLE, or UNKNOWN with a known transport phrase, counts as transient.
 */
#include "core/services/grpc/helper/grpc_retry_handler.h"

#include <algorithm>

namespace velmora {

// For example UNKNOWN with the message "Connection closed by peer" is transient once lower-cased;
// UNAUTHENTICATED never is.
bool GrpcRetryHandler::isTransientTransportError(const GrpcStatusError& error) {
  if (error.code() == grpc::StatusCode::UNAVAILABLE) return true;
  if (error.code() != grpc::StatusCode::UNKNOWN) return false;
  std::string m = error.statusMessage();
  // Each char is passed as unsigned char, so bytes above 127 reach tolower as non-negative values.
  std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* needle :
       {"http/2 error", "connection error", "forcefully terminated", "connection closed"}) {
    if (m.find(needle) != std::string::npos) return true;
  }
  return false;
}

bool GrpcRetryHandler::isUpdateRequired(const GrpcStatusError& error) {
  if (error.code() != grpc::StatusCode::UNKNOWN) return false;
  std::string m = error.statusMessage();
  std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return std::tolower(c); });
  return m.find("426") != std::string::npos || m.find("x-update-required") != std::string::npos;
}

QCoro::Task<std::optional<GrpcCallOptions>> GrpcRetryHandler::renewedOptions(
    std::shared_ptr<AuthRepository> auth, GrpcCallOptions options) {
  // The backend did not accept the token: a renewal the service refuses ends the session.
  auto renewal = auth->renewForCall();
  const bool renewed = co_await std::move(renewal);
  // nullopt tells execute() to rethrow the original error instead of repeating the call.
  if (!renewed) co_return std::nullopt;
  const auto token = co_await auth->getAccessToken();
  // setMetadata replaces an existing authorization entry, so the repeat does not carry two tokens.
  options.setMetadata("authorization", "Bearer " + token.value_or(QString()).toStdString());
  co_return options;
}

}  // namespace velmora
