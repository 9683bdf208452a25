#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "core/services/grpc/helper/grpc_call_options.h"

namespace velmora {

class AuthRepository;

// Metadata of a data or log call: bearer token, tenant and correlation id, with a deadline.
class CallOptionsBuilderData {
 public:
  static QCoro::Task<GrpcCallOptions> build(std::shared_ptr<AuthRepository> auth, std::string correlationId,
                                            int64_t tenantId, std::chrono::milliseconds timeout);
  // The current UTC instant in microseconds since the epoch, as decimal text.
  static std::string newCorrelationId();
};

// Metadata of the live stream: bearer token and "is-app-new-started"; no deadline.
class CallOptionsBuilderLive {
 public:
  static QCoro::Task<GrpcCallOptions> build(std::shared_ptr<AuthRepository> auth,
                                            std::string isAppNewStarted);
};

}  // namespace velmora
