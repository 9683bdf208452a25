#pragma once
// gRPC plumbing shared by the clients: only included by .cpp files (it pulls in grpcpp).

#include <grpcpp/grpcpp.h>

#include <functional>
#include <memory>

#include "core/services/grpc/helper/grpc_call_drain.h"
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

inline std::exception_ptr closingError() {
  return std::make_exception_ptr(GrpcStatusError(static_cast<int>(grpc::StatusCode::CANCELLED),
                                                 "Channel is closing"));
}

// `start(ctx, response, done)` starts the call on the stub; the result is awaited on the UI thread.
// The call is in the call register and in its channel's drain until it has ended, so a shutdown
// can cancel it and the channel's owner can wait for it; once either is closed, the call fails at
// once without being sent. `cancel`, when given, receives a function that cancels this call (for
// the UI thread; harmless after the call has ended).
template <typename Resp, typename Start>
auto unaryCall(std::shared_ptr<grpc::Channel> channel, std::shared_ptr<GrpcCallDrain> drain,
               const GrpcCallOptions& options, Start&& start, std::function<void()>* cancel = nullptr) {
  auto state = std::make_shared<UnaryCallState<Resp>>();
  state->channel = std::move(channel);
  applyOptions(state->ctx, options);
  auto completion = UiCompletion<Resp>::create();
  // The locks of the register and the drain keep the context alive while it is cancelled: `done`
  // closes and disarms first.
  const auto drainId = drain->enter([raw = state.get()] { raw->ctx.TryCancel(); });
  if (!drainId) {
    completion->fail(closingError());
    return completion;
  }
  const auto id = GrpcCallRegister::open([raw = state.get()] { raw->ctx.TryCancel(); });
  if (!id) {
    drain->leave(*drainId);
    completion->fail(closingError());
    return completion;
  }
  if (cancel) {
    *cancel = [weak = std::weak_ptr<UnaryCallState<Resp>>(state)] {
      if (auto alive = weak.lock()) alive->ctx.TryCancel();
    };
  }
  start(&state->ctx, &state->response,
        [state, completion, drain, id = *id, drainId = *drainId](grpc::Status status) mutable {
          GrpcCallRegister::close(id);
          drain->disarm(drainId);
          // The state goes on the UI thread; when the dispatcher takes nothing any more, it goes
          // here, while the channel's owner still holds the channel.
          postToUiThread([state = std::move(state), completion = std::move(completion), status]() mutable {
            if (status.ok()) {
              completion->complete(std::move(state->response));
            } else {
              completion->fail(statusError(status));
            }
            state.reset();
          });
          drain->leave(drainId);
        });
  return completion;
}

}  // namespace velmora::grpcutil
