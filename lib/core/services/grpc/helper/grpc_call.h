#pragma once
// gRPC plumbing shared by the clients: only included by .cpp files (it pulls in grpcpp).

#include <grpcpp/grpcpp.h>

#include <memory>

#include "core/services/grpc/helper/grpc_call_options.h"
#include "core/services/grpc/helper/ui_completion.h"

namespace velmora::grpcutil {

inline void applyOptions(grpc::ClientContext& ctx, const GrpcCallOptions& options) {
  for (const auto& [k, v] : options.metadata) ctx.AddMetadata(k, v);
  if (options.timeout) ctx.set_deadline(std::chrono::system_clock::now() + *options.timeout);
}

inline std::exception_ptr statusError(const grpc::Status& status) {
  return std::make_exception_ptr(
      GrpcStatusError(static_cast<int>(status.error_code()), status.error_message()));
}

// One unary call through the callback API. The state owns the channel reference, the context and
// both messages until the completion has been handed to the UI thread; the context is destroyed
// before the channel reference (member order).
template <typename Resp>
struct UnaryCallState {
  std::shared_ptr<grpc::Channel> channel;
  grpc::ClientContext ctx;
  Resp response;
};

// `start(ctx, response, done)` starts the call on the stub; the result is awaited on the UI thread.
template <typename Resp, typename Start>
auto unaryCall(std::shared_ptr<grpc::Channel> channel, const GrpcCallOptions& options, Start&& start) {
  auto state = std::make_shared<UnaryCallState<Resp>>();
  state->channel = std::move(channel);
  applyOptions(state->ctx, options);
  auto completion = UiCompletion<Resp>::create();
  start(&state->ctx, &state->response, [state, completion](grpc::Status status) mutable {
    postToUiThread([state = std::move(state), completion = std::move(completion), status]() mutable {
      if (status.ok()) {
        completion->complete(std::move(state->response));
      } else {
        completion->fail(statusError(status));
      }
      state.reset();
    });
  });
  return completion;
}

}  // namespace velmora::grpcutil
