/*
 * Owns the live push stream's channel, stub and call drain. init builds the channel with the
 * build-header interceptor and then the stub; ensureInitialized runs init only while no stub
 * exists; buildLiveOptions hands the token lookup and metadata to CallOptionsBuilderLive. The
 * drain is made in the constructor, so calls() is usable before init.
 */
#include "core/services/grpc/clients/grpc_live_client.h"

#include <grpcpp/grpcpp.h>

#include <stdexcept>

#include "core/services/grpc/helper/call_options_builder_data.h"
#include "core/services/grpc/helper/grpc_call_drain.h"
#include "core/services/grpc/interceptor/build_header_interceptor.h"

namespace velmora {

GrpcLiveClient::GrpcLiveClient(std::shared_ptr<AuthRepository> auth, GrpcEndpoint endpoint)
    : auth_(std::move(auth)), endpoint_(std::move(endpoint)), calls_(std::make_shared<GrpcCallDrain>()) {}

// The channel goes after the stub, once no call uses it on a gRPC thread any more.
GrpcLiveClient::~GrpcLiveClient() {
  // Blocks the destroying thread until every call entered into the drain has left it.
  calls_->closeAndWait();
}

QCoro::Task<void> GrpcLiveClient::init() {
  if (isInitialized()) co_return;
  std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> interceptors;
  interceptors.push_back(std::make_unique<BuildHeaderInterceptorFactory>(endpoint_.track));
  auto channel = GrpcChannelFactory::create(endpoint_, std::move(interceptors));
  stub_ = communicator::CommunicatorLive::NewStub(channel);
  channel_ = std::move(channel);
  co_return;
}

QCoro::Task<void> GrpcLiveClient::ensureInitialized() {
  // Checks the stub; init itself returns at once when both the channel and the stub are already
  // set.
  if (!stub_) co_await init();
}

communicator::CommunicatorLive::Stub& GrpcLiveClient::communicatorLiveClient() const {
  if (!stub_) throw std::runtime_error("GrpcLiveClient not initialized");
  return *stub_;
}

QCoro::Task<GrpcCallOptions> GrpcLiveClient::buildLiveOptions(std::string isAppNewStarted) {
  co_return co_await CallOptionsBuilderLive::build(auth_, std::move(isAppNewStarted));
}

}  // namespace velmora
