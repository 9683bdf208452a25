/*
 * Owns the log upload's channel and stub, and tracks each running upload so that it can be
 * cancelled. init builds the channel with the build-header interceptor and then the stub.
 * ensureInitialized lets overlapping callers await one init through pendingInit_. submitLogs
 * starts a unary call through grpcutil::unaryCall, records its cancel function and a weak
 * completion under a fresh key in the shared Impl, and drops that entry when its frame ends.
 * cancelUploads empties the map, then cancels each call and fails its completion. The destructor
 * waits on the drain, so no gRPC thread still uses the channel.
 */
#include "core/services/grpc/clients/grpc_clientlog_client.h"

#include <map>
#include <stdexcept>

#include "clientlog.grpc.pb.h"
#include "core/services/grpc/helper/call_options_builder_data.h"
#include "core/services/grpc/helper/grpc_call.h"
#include "core/services/grpc/interceptor/build_header_interceptor.h"

namespace velmora {

struct GrpcClientLogClient::Impl {
  struct Upload {
    std::weak_ptr<UiCompletion<clientlog::ClientLogAck>> completion;
    std::function<void()> cancel;
  };
  std::shared_ptr<grpc::Channel> channel;
  std::unique_ptr<clientlog::CommunicatorClientLog::Stub> stub;
  // The uploads still running on gRPC's threads; the channel goes only after they have ended.
  std::shared_ptr<GrpcCallDrain> calls = std::make_shared<GrpcCallDrain>();
  std::map<uint64_t, Upload> uploads;  // UI thread only
  // Only ever incremented, so each upload of one client gets a distinct key.
  uint64_t nextUpload = 0;
};

GrpcClientLogClient::GrpcClientLogClient(std::shared_ptr<AuthRepository> auth, GrpcEndpoint endpoint)
    : auth_(std::move(auth)), endpoint_(std::move(endpoint)), impl_(std::make_shared<Impl>()) {}

GrpcClientLogClient::~GrpcClientLogClient() {
  impl_->calls->closeAndWait();
}

bool GrpcClientLogClient::isInitialized() const {
  return impl_->channel && impl_->stub;
}

QCoro::Task<void> GrpcClientLogClient::init() {
  if (isInitialized()) co_return;
  std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> interceptors;
  interceptors.push_back(std::make_unique<BuildHeaderInterceptorFactory>(endpoint_.track));
  auto channel = GrpcChannelFactory::create(endpoint_, std::move(interceptors));
  impl_->stub = clientlog::CommunicatorClientLog::NewStub(channel);
  impl_->channel = std::move(channel);
  co_return;
}

QCoro::Task<void> GrpcClientLogClient::ensureInitialized() {
  if (impl_->stub) co_return;
  // A caller arriving while an init is running awaits that one instead of starting a second.
  if (pendingInit_) {
    auto pending = pendingInit_;
    co_await SharedResult<bool>::wait(pending);
    co_return;
  }
  auto pending = std::make_shared<SharedResult<bool>>();
  pendingInit_ = pending;
  std::exception_ptr failure;
  try {
    co_await init();
  } catch (...) {
    failure = std::current_exception();
  }
  // Cleared before the result is published, so a failed init leaves no pending entry and the next
  // call starts afresh.
  pendingInit_.reset();
  if (failure) {
    pending->fail(failure);
    std::rethrow_exception(failure);
  }
  pending->complete(true);
}

QCoro::Task<GrpcCallOptions> GrpcClientLogClient::buildLogOptions() {
  co_return co_await CallOptionsBuilderData::build(auth_, CallOptionsBuilderData::newCorrelationId(), 0,
                                                   kLogTimeout);
}

QCoro::Task<clientlog::ClientLogAck> GrpcClientLogClient::submitLogs(clientlog::ClientLogBatch batch,
                                                                     GrpcCallOptions options) {
  if (!impl_->stub) throw std::runtime_error("GrpcClientLogClient not initialized");
  // Shared and captured by the done callback, so the request outlives this frame until gRPC has
  // finished with it.
  auto request = std::make_shared<clientlog::ClientLogBatch>(std::move(batch));
  auto* stub = impl_->stub.get();
  std::function<void()> cancel;
  auto completion = grpcutil::unaryCall<clientlog::ClientLogAck>(
      impl_->channel, impl_->calls, options,
      [&](grpc::ClientContext* ctx, clientlog::ClientLogAck* resp, auto done) {
        stub->async()->SubmitLogs(
            ctx, request.get(), resp,
            [request, done = std::move(done)](grpc::Status s) mutable { done(std::move(s)); });
      },
      &cancel);
  const uint64_t key = impl_->nextUpload++;
  // The completion is held weakly, so the map never keeps a finished call's completion alive.
  impl_->uploads.emplace(key, Impl::Upload{completion, std::move(cancel)});
  // The entry goes however this frame ends, unless the client went first (it ended the call).
  struct Forget {
    std::weak_ptr<Impl> impl;
    uint64_t key;
    ~Forget() {
      // Impl outlives the client only through a frame holding impl_; once Impl is gone there is no
      // map to erase from.
      if (auto alive = impl.lock()) alive->uploads.erase(key);
    }
  } forget{impl_, key};
  co_return co_await *completion;
}

void GrpcClientLogClient::cancelUploads() {
  // Moved out first: failing a completion resumes its coroutine here, and that coroutine's Forget
  // erases from impl_->uploads, which must not be the map being iterated.
  auto uploads = std::move(impl_->uploads);
  // A moved-from map is valid but unspecified; clear makes it surely empty for later uploads.
  impl_->uploads.clear();
  for (auto& [key, upload] : uploads) {
    if (upload.cancel) upload.cancel();
    if (auto completion = upload.completion.lock()) {
      completion->fail(std::make_exception_ptr(
          GrpcStatusError(static_cast<int>(grpc::StatusCode::CANCELLED), "Upload cancelled")));
    }
  }
}

int GrpcClientLogClient::uploadsInFlight() const {
  return static_cast<int>(impl_->uploads.size());
}

}  // namespace velmora
