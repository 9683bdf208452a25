#pragma once
// Included by the gateway's implementation and the live-stream code; pulls in gRPC.

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "communicator.grpc.pb.h"
#include "core/services/grpc/helper/grpc_call_options.h"
#include "core/services/grpc/helper/grpc_channel_factory.h"

namespace velmora {

class AuthRepository;
class GrpcCallDrain;

// The live push stream's own channel and stub. Its calls run through `calls()`; the client goes
// only after they have ended (it cancels what is still running and waits).
class GrpcLiveClient {
 public:
  GrpcLiveClient(std::shared_ptr<AuthRepository> auth, GrpcEndpoint endpoint);
  ~GrpcLiveClient();

  QCoro::Task<void> init();
  QCoro::Task<void> ensureInitialized();
  bool isInitialized() const { return channel_ && stub_; }

  // Throws std::runtime_error("GrpcLiveClient not initialized") when missing.
  communicator::CommunicatorLive::Stub& communicatorLiveClient() const;

  // "authorization" and "is-app-new-started" ("1" or "0"); no deadline.
  QCoro::Task<GrpcCallOptions> buildLiveOptions(std::string isAppNewStarted);

  const std::shared_ptr<AuthRepository>& authRepository() const { return auth_; }
  const std::shared_ptr<grpc::Channel>& channel() const { return channel_; }
  const std::shared_ptr<GrpcCallDrain>& calls() const { return calls_; }

 private:
  std::shared_ptr<AuthRepository> auth_;
  GrpcEndpoint endpoint_;
  std::shared_ptr<grpc::Channel> channel_;
  std::unique_ptr<communicator::CommunicatorLive::Stub> stub_;
  std::shared_ptr<GrpcCallDrain> calls_;
};

}  // namespace velmora
