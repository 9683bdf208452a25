#include "core/services/grpc/clients/grpc_data_client.h"

#include <grpcpp/grpcpp.h>

#include <stdexcept>

#include "core/auth/data/auth_repository.h"
#include "core/logging/app_logger.h"
#include "core/services/grpc/helper/call_options_builder_data.h"
#include "core/services/grpc/helper/grpc_call.h"
#include "core/services/grpc/interceptor/build_header_interceptor.h"

namespace velmora {

DataService dataServiceForAction(int action) {
  if (action >= 100 && action <= 199) return DataService::documents;
  if (action >= 200 && action <= 299) return DataService::events;
  if (action >= 300 && action <= 399) return DataService::members;
  if (action >= 400 && action <= 499) return DataService::workTime;
  return DataService::core;
}

GrpcDataClient::GrpcDataClient(std::shared_ptr<AuthRepository> auth, GrpcEndpoint endpoint)
    : auth_(std::move(auth)), endpoint_(std::move(endpoint)) {}

GrpcDataClient::~GrpcDataClient() = default;

bool GrpcDataClient::isInitialized() const {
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
  channel_ = std::move(channel);
  co_return;
}

QCoro::Task<void> GrpcDataClient::ensureInitialized() {
  if (!channel_) {
    AppLogger::warning(QStringLiteral("[GrpcDataClient] Channel ist geschlossen → init neu starten"),
                       {.source = QStringLiteral("GrpcDataClient"), .sourceType = LogSourceType::system});
    co_await init();
  }
}

namespace {
template <typename Stub>
Stub& require(const std::unique_ptr<Stub>& stub, const char* name) {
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

QCoro::Task<GrpcCallOptions> GrpcDataClient::buildDataOptions(int64_t tenantId) {
  co_return co_await CallOptionsBuilderData::build(auth_, CallOptionsBuilderData::newCorrelationId(),
                                                   tenantId, kDataTimeout);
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
    case DataService::core:
      break;
  }
  return fn(client.coreClient());
}

}  // namespace

std::shared_ptr<UiCompletion<communicator::ProtoQuery>> GrpcDataClient::callQuery(
    DataService service, const communicator::ProtoQuery& query, const GrpcCallOptions& options) {
  return withStub(*this, service, [&](auto& stub) {
    auto request = std::make_shared<communicator::ProtoQuery>(query);
    return grpcutil::unaryCall<communicator::ProtoQuery>(
        channel_, options, [&](grpc::ClientContext* ctx, communicator::ProtoQuery* resp, auto done) {
          stub.async()->Query(
              ctx, request.get(), resp,
              [request, done = std::move(done)](grpc::Status s) mutable { done(std::move(s)); });
        });
  });
}

std::shared_ptr<UiCompletion<communicator::ProtoCommand>> GrpcDataClient::callCommand(
    DataService service, const communicator::ProtoCommand& command, const GrpcCallOptions& options) {
  return withStub(*this, service, [&](auto& stub) {
    auto request = std::make_shared<communicator::ProtoCommand>(command);
    return grpcutil::unaryCall<communicator::ProtoCommand>(
        channel_, options, [&](grpc::ClientContext* ctx, communicator::ProtoCommand* resp, auto done) {
          stub.async()->Command(
              ctx, request.get(), resp,
              [request, done = std::move(done)](grpc::Status s) mutable { done(std::move(s)); });
        });
  });
}

namespace {
// The stream's request must outlive the call: the reactor keeps a copy.
template <typename Resp, typename Req>
class RequestHoldingReactor : public grpcutil::StreamReadReactor<Resp> {
 public:
  RequestHoldingReactor(std::shared_ptr<grpc::Channel> channel, std::shared_ptr<UiStreamQueue<Resp>> queue,
                        Req request)
      : grpcutil::StreamReadReactor<Resp>(std::move(channel), std::move(queue)),
        request_(std::move(request)) {}
  Req request_;
};
}  // namespace

GrpcStreamHandle<communicator::ProtoQuery> GrpcDataClient::callQueryStream(
    DataService service, const communicator::ProtoQuery& query, const GrpcCallOptions& options) {
  return withStub(*this, service, [&](auto& stub) {
    auto queue = std::make_shared<UiStreamQueue<communicator::ProtoQuery>>();
    using Reactor = RequestHoldingReactor<communicator::ProtoQuery, communicator::ProtoQuery>;
    auto reactor = std::make_shared<Reactor>(channel_, queue, query);
    grpcutil::applyOptions(*reactor->context(), options);
    stub.async()->QueryStream(reactor->context(), &reactor->request_, reactor.get());
    reactor->begin(reactor);
    std::weak_ptr<Reactor> weak = reactor;
    return GrpcStreamHandle<communicator::ProtoQuery>(queue, [weak] {
      if (auto r = weak.lock()) r->cancel();
    });
  });
}

}  // namespace velmora
