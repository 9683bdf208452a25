#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/services/grpc/helper/grpc_call_options.h"
#include "core/services/grpc/helper/grpc_channel_factory.h"

namespace clientlog {
class ClientLogBatch;
class ClientLogAck;
}  // namespace clientlog

namespace velmora {

class AuthRepository;
template <typename T>
class SharedResult;

// The log upload's own channel and stub.
class GrpcClientLogClient {
 public:
  GrpcClientLogClient(std::shared_ptr<AuthRepository> auth, GrpcEndpoint endpoint);
  ~GrpcClientLogClient();

  QCoro::Task<void> init();
  // Shares one running initialisation among all callers; a failed one is tried again next time.
  QCoro::Task<void> ensureInitialized();
  bool isInitialized() const;

  // Options for tenant 0 with a 10 s deadline.
  QCoro::Task<GrpcCallOptions> buildLogOptions();
  static constexpr std::chrono::seconds kLogTimeout{10};

  // SubmitLogs; throws GrpcStatusError, or "GrpcClientLogClient not initialized".
  QCoro::Task<clientlog::ClientLogAck> submitLogs(clientlog::ClientLogBatch batch, GrpcCallOptions options);

  // Cancels the uploads in flight: each ends at once with a CANCELLED GrpcStatusError (its
  // awaiting coroutine resumes before this returns) and the calls are cancelled on the wire.
  void cancelUploads();
  int uploadsInFlight() const;

  const std::shared_ptr<AuthRepository>& authRepository() const { return auth_; }

 private:
  struct Impl;
  std::shared_ptr<AuthRepository> auth_;
  GrpcEndpoint endpoint_;
  std::shared_ptr<Impl> impl_;  // an upload's frame may outlive the client
  std::shared_ptr<SharedResult<bool>> pendingInit_;
};

}  // namespace velmora
