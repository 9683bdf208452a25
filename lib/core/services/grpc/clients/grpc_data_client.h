#pragma once
// Included by the gateway's implementation and by tests; pulls in gRPC.

#include <memory>

#include <qcoro/qcorotask.h>

#include "communicator.grpc.pb.h"
#include "wire/communicator_services.h"
#include "core/services/grpc/helper/grpc_call_options.h"
#include "core/services/grpc/helper/grpc_call_turn.h"
#include "core/services/grpc/helper/grpc_channel_factory.h"
#include "core/services/grpc/helper/grpc_stream_handle.h"

namespace velmora {

class AuthRepository;
namespace grpcutil {
class CompletionPump;
}

// The data service an action's number block selects.
using DataService = proto::CommunicatorService;
inline DataService dataServiceForAction(int action) { return proto::serviceForAction(action); }

// The data calls: one channel with the five service stubs.
class GrpcDataClient {
 public:
  GrpcDataClient(std::shared_ptr<AuthRepository> auth, GrpcEndpoint endpoint);
  ~GrpcDataClient();

  QCoro::Task<void> init();
  QCoro::Task<void> ensureInitialized();
  bool isInitialized() const;

  // Throws std::runtime_error("<Stub> not initialized") when the selected stub is missing.
  DataService clientForAction(int action) const;
  communicator::CommunicatorCore::Stub& coreClient() const;
  communicator::CommunicatorMembers::Stub& membersClient() const;
  communicator::CommunicatorDocuments::Stub& documentsClient() const;
  communicator::CommunicatorEvents::Stub& eventsClient() const;
  communicator::CommunicatorWorkTime::Stub& workTimeClient() const;

  // Cancels the calls in flight (they end with CANCELLED); later calls run as usual.
  void cancelCalls();

  QCoro::Task<GrpcCallOptions> buildDataOptions(int64_t tenantId);
  static constexpr std::chrono::seconds kDataTimeout{30};
  // The deadline data calls get: kDataTimeout, unless a test that runs the whole application sets
  // another for its process (its backend may answer late on a loaded machine; what it checks must
  // not hang on a real timer).
  static std::chrono::seconds dataTimeout();
  static void setDataTimeout(std::chrono::seconds timeout);

  const std::shared_ptr<AuthRepository>& authRepository() const { return auth_; }
  const std::shared_ptr<grpc::Channel>& channel() const { return channel_; }

  // The three methods of the selected service, awaited on the UI thread.
  std::shared_ptr<UiCompletion<communicator::ProtoQuery>> callQuery(DataService service,
                                                                    const communicator::ProtoQuery& query,
                                                                    const GrpcCallOptions& options);
  // A query in line (GrpcCallTurn): armed into `slot`, it goes out once the turn before has ended,
  // straight from the thread that ended it. The client stays alive while the caller awaits it.
  std::shared_ptr<UiCompletion<communicator::ProtoQuery>> callQueryInTurn(DataService service,
                                                                          const communicator::ProtoQuery& query,
                                                                          const GrpcCallOptions& options,
                                                                          GrpcTurnSlot& slot);
  GrpcStreamHandle<communicator::ProtoQuery> callQueryStream(DataService service,
                                                             const communicator::ProtoQuery& query,
                                                             const GrpcCallOptions& options);
  std::shared_ptr<UiCompletion<communicator::ProtoCommand>> callCommand(
      DataService service, const communicator::ProtoCommand& command, const GrpcCallOptions& options);

 private:
  grpcutil::CompletionPump& pump() const;

  std::shared_ptr<AuthRepository> auth_;
  GrpcEndpoint endpoint_;
  std::shared_ptr<grpc::Channel> channel_;
  std::unique_ptr<communicator::CommunicatorCore::Stub> core_;
  std::unique_ptr<communicator::CommunicatorMembers::Stub> members_;
  std::unique_ptr<communicator::CommunicatorDocuments::Stub> documents_;
  std::unique_ptr<communicator::CommunicatorEvents::Stub> events_;
  std::unique_ptr<communicator::CommunicatorWorkTime::Stub> workTime_;
  // Drives the data calls; goes first, cancelling what is still open.
  std::unique_ptr<grpcutil::CompletionPump> pump_;
};

}  // namespace velmora
