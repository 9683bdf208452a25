/*
 * Builds one gRPC channel carrying five service stubs and a completion pump, and starts query,
 * command and streaming calls on the stub of the service an action selects. init creates the
 * channel with the build-header interceptor, then the stubs and the pump, storing the channel
 * last; ensureInitialized reruns init when no channel is held. Each call picks its stub through
 * withStub and hands a prepare function to the pumped helpers, which drive the call on the pump
 * and deliver the result as a UiCompletion or a stream queue. The data deadline is a process-wide
 * atomic that every client reads.
 */
#include "core/services/grpc/clients/grpc_data_client.h"

#include <atomic>
#include <cstdint>

#include <grpcpp/grpcpp.h>

#include <stdexcept>

#include "core/auth/data/auth_repository.h"
#include "core/logging/app_logger.h"
#include "core/services/grpc/helper/call_options_builder_data.h"
#include "core/services/grpc/helper/grpc_call.h"
#include "core/services/grpc/helper/grpc_completion_pump.h"
#include "core/services/grpc/interceptor/build_header_interceptor.h"

namespace velmora {

GrpcDataClient::GrpcDataClient(std::shared_ptr<AuthRepository> auth, GrpcEndpoint endpoint)
    : auth_(std::move(auth)), endpoint_(std::move(endpoint)) {}

GrpcDataClient::~GrpcDataClient() = default;

bool GrpcDataClient::isInitialized() const {
  // Initialised only when every one of the six members is set; one missing stub makes init run
  // again.
  return channel_ && core_ && members_ && documents_ && events_ && workTime_;
}

QCoro::Task<void> GrpcDataClient::init() {
  if (isInitialized()) co_return;
  std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> interceptors;
  interceptors.push_back(std::make_unique<BuildHeaderInterceptorFactory>(endpoint_.track));
  auto channel = GrpcChannelFactory::create(endpoint_, std::move(interceptors));
  core_ = communicator::CommunicatorCore::NewStub(channel);
  members_ = communicator::CommunicatorMembers::NewStub(channel);
  documents_ = communicator::CommunicatorDocuments::NewStub(channel);
  events_ = communicator::CommunicatorEvents::NewStub(channel);
  workTime_ = communicator::CommunicatorWorkTime::NewStub(channel);
  // A re-init keeps the existing pump, so calls still open on it stay with it.
  if (!pump_) pump_ = std::make_unique<grpcutil::CompletionPump>();
  channel_ = std::move(channel);
  co_return;
}

QCoro::Task<void> GrpcDataClient::ensureInitialized() {
  // Only the channel is checked; init itself returns at once when every member is already set.
  if (!channel_) {
    AppLogger::warning(QStringLiteral("[GrpcDataClient] Channel ist geschlossen → init neu starten"),
                       {.source = QStringLiteral("GrpcDataClient"), .sourceType = LogSourceType::system});
    co_await init();
  }
}

namespace {
template <typename Stub>
Stub& require(const std::unique_ptr<Stub>& stub, const char* name) {
  // For example, a missing events stub throws "CommunicatorEventsClient not initialized".
  if (!stub) throw std::runtime_error(std::string(name) + " not initialized");
  return *stub;
}
}  // namespace

communicator::CommunicatorCore::Stub& GrpcDataClient::coreClient() const {
  return require(core_, "CommunicatorCoreClient");
}
communicator::CommunicatorMembers::Stub& GrpcDataClient::membersClient() const {
  return require(members_, "CommunicatorMembersClient");
}
communicator::CommunicatorDocuments::Stub& GrpcDataClient::documentsClient() const {
  return require(documents_, "CommunicatorDocumentsClient");
}
communicator::CommunicatorEvents::Stub& GrpcDataClient::eventsClient() const {
  return require(events_, "CommunicatorEventsClient");
}
communicator::CommunicatorWorkTime::Stub& GrpcDataClient::workTimeClient() const {
  return require(workTime_, "CommunicatorWorkTimeClient");
}

DataService GrpcDataClient::clientForAction(int action) const {
  // Each stub accessor below is called only for its throw: the call fails here when the selected
  // service's stub is missing, and the returned reference is dropped.
  const DataService service = dataServiceForAction(action);
  switch (service) {
    case DataService::documents:
      documentsClient();
      break;
    case DataService::events:
      eventsClient();
      break;
    case DataService::members:
      membersClient();
      break;
    case DataService::workTime:
      workTimeClient();
      break;
    case DataService::core:
      coreClient();
      break;
  }
  return service;
}

namespace {
// Shared by the whole process; relaxed ordering suffices because only this one value is exchanged
// and no other data is ordered by it. It starts at kDataTimeout, 30 s.
std::atomic<std::int64_t> dataTimeoutSeconds{GrpcDataClient::kDataTimeout.count()};
}  // namespace

std::chrono::seconds GrpcDataClient::dataTimeout() {
  return std::chrono::seconds(dataTimeoutSeconds.load(std::memory_order_relaxed));
}

void GrpcDataClient::setDataTimeout(std::chrono::seconds timeout) {
  dataTimeoutSeconds.store(timeout.count(), std::memory_order_relaxed);
}

QCoro::Task<GrpcCallOptions> GrpcDataClient::buildDataOptions(int64_t tenantId) {
  // The seconds convert implicitly to the builder's milliseconds, e.g. 30 s becomes 30000 ms.
  co_return co_await CallOptionsBuilderData::build(auth_, CallOptionsBuilderData::newCorrelationId(),
                                                   tenantId, dataTimeout());
}

namespace {

// Calls `fn` with the stub of the service (all five share the same methods).
template <typename Fn>
decltype(auto) withStub(const GrpcDataClient& client, DataService service, Fn&& fn) {
  switch (service) {
    case DataService::documents:
      return fn(client.documentsClient());
    case DataService::events:
      return fn(client.eventsClient());
    case DataService::members:
      return fn(client.membersClient());
    case DataService::workTime:
      return fn(client.workTimeClient());
    // Core breaks out of the switch so that every path, an out-of-range service value included,
    // returns through the core stub below.
    case DataService::core:
      break;
  }
  return fn(client.coreClient());
}

}  // namespace

void GrpcDataClient::cancelCalls() {
  // Does nothing before the first init, when no pump exists yet.
  if (pump_) pump_->cancelOpen();
}

grpcutil::CompletionPump& GrpcDataClient::pump() const {
  // The call methods reach the pump through this, so they throw before init rather than
  // dereference null.
  if (!pump_) throw std::runtime_error("GrpcDataClient not initialized");
  return *pump_;
}

std::shared_ptr<UiCompletion<communicator::ProtoQuery>> GrpcDataClient::callQuery(
    DataService service, const communicator::ProtoQuery& query, const GrpcCallOptions& options) {
  return withStub(*this, service, [&](auto& stub) {
    using communicator::ProtoQuery;
    const auto prepare = [&stub](grpc::ClientContext* context, const ProtoQuery& request,
                                 grpc::CompletionQueue* cq) {
      return stub.PrepareAsyncQuery(context, request, cq);
    };
    return grpcutil::PumpedUnary<ProtoQuery, ProtoQuery>::start(pump(), channel_, options, query, prepare);
  });
}

std::shared_ptr<UiCompletion<communicator::ProtoQuery>> GrpcDataClient::callQueryInTurn(
    DataService service, const communicator::ProtoQuery& query, const GrpcCallOptions& options,
    GrpcTurnSlot& slot) {
  using communicator::ProtoQuery;
  // Created up front so the caller can await it before the slot fires the start.
  auto completion = UiCompletion<ProtoQuery>::create();
  // Taken now, so a client without a pump throws here, before anything is armed.
  grpcutil::CompletionPump* pump = &this->pump();
  // The start runs at most once and only while the slot is open, that is while the caller awaits
  // this call and keeps the client (with its pump and stubs) alive.
  slot.arm([this, service, pump, channel = channel_, query, options, completion, turn = slot.turn()] {
    // Runs later, on the thread that ended the previous turn. It uses the channel copied at
    // arming, even if a re-init has replaced channel_ since.
    withStub(*this, service, [&](auto& stub) {
      const auto prepare = [&stub](grpc::ClientContext* context, const ProtoQuery& request,
                                   grpc::CompletionQueue* cq) {
        return stub.PrepareAsyncQuery(context, request, cq);
      };
      grpcutil::PumpedUnary<ProtoQuery, ProtoQuery>::startInTurn(*pump, channel, options, query, completion, turn,
                                                                 prepare);
    });
  });
  return completion;
}

std::shared_ptr<UiCompletion<communicator::ProtoCommand>> GrpcDataClient::callCommand(
    DataService service, const communicator::ProtoCommand& command, const GrpcCallOptions& options) {
  return withStub(*this, service, [&](auto& stub) {
    using communicator::ProtoCommand;
    const auto prepare = [&stub](grpc::ClientContext* context, const ProtoCommand& request,
                                 grpc::CompletionQueue* cq) {
      return stub.PrepareAsyncCommand(context, request, cq);
    };
    return grpcutil::PumpedUnary<ProtoCommand, ProtoCommand>::start(pump(), channel_, options, command,
                                                                    prepare);
  });
}

GrpcStreamHandle<communicator::ProtoQuery> GrpcDataClient::callQueryStream(
    DataService service, const communicator::ProtoQuery& query, const GrpcCallOptions& options) {
  return withStub(*this, service, [&](auto& stub) {
    using communicator::ProtoQuery;
    using Call = grpcutil::PumpedStreamRead<ProtoQuery, ProtoQuery>;
    // Shared between the returned handle, which the caller reads, and the call, which fills it.
    auto queue = std::make_shared<UiStreamQueue<ProtoQuery>>();
    const auto prepare = [&stub](grpc::ClientContext* context, const ProtoQuery& request,
                                 grpc::CompletionQueue* cq) {
      return stub.PrepareAsyncQueryStream(context, request, cq);
    };
    // Held weakly, so the handle never keeps the call alive; cancelling after the call has ended
    // finds nothing and does nothing.
    std::weak_ptr<Call> call = Call::start(pump(), channel_, options, query, queue, prepare);
    return GrpcStreamHandle<ProtoQuery>(queue, [call] {
      if (auto running = call.lock()) running->cancel();
    });
  });
}

}  // namespace velmora
