#pragma once
// gRPC plumbing shared by the clients: only included by .cpp files (it pulls in grpcpp).

#include <grpcpp/grpcpp.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "core/services/grpc/helper/grpc_call.h"
#include "core/services/grpc/helper/grpc_call_turn.h"

namespace velmora::grpcutil {

// One thread that drives the asynchronous calls of a channel through a completion queue. The
// thread that polls the queue also reads the socket, so a streamed answer is decoded where it
// arrives and only handed over to the UI thread in batches; the callback API adds a thread hop
// per message.
class CompletionPump {
 public:
  // A step of one call; `proceed` runs on the pump's thread when the step has completed.
  class Op {
   public:
    virtual ~Op() = default;
    virtual void proceed(bool ok) = 0;
  };

  CompletionPump();
  // Cancels the calls still open, waits until they have ended and stops the thread.
  ~CompletionPump();
  CompletionPump(const CompletionPump&) = delete;
  CompletionPump& operator=(const CompletionPump&) = delete;

  grpc::CompletionQueue* queue() { return &queue_; }

  // A call registers its context before its first step and leaves after its last one, so that
  // closing the pump can cancel it. Returns false once the pump is closing (the call must not start).
  bool open(grpc::ClientContext* context);
  void close(grpc::ClientContext* context);
  // Cancels the calls open now; later calls start as usual.
  void cancelOpen();

 private:
  void run();

  grpc::CompletionQueue queue_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::set<grpc::ClientContext*> open_;
  bool closing_ = false;
  std::thread thread_;
};

// A server stream read through the pump into a queue that the UI thread drains.
template <typename Resp, typename Req>
class PumpedStreamRead final : public CompletionPump::Op {
 public:
  // `prepare(context, request, queue)` returns the stub's PrepareAsync reader for the method.
  template <typename Prepare>
  static std::shared_ptr<PumpedStreamRead> start(CompletionPump& pump, std::shared_ptr<grpc::Channel> channel,
                                                 const GrpcCallOptions& options, Req request,
                                                 std::shared_ptr<UiStreamQueue<Resp>> items,
                                                 Prepare&& prepare) {
    std::shared_ptr<PumpedStreamRead> call(
        new PumpedStreamRead(pump, std::move(channel), std::move(request), std::move(items)));
    applyOptions(call->context_, options);
    if (!call->openIn(pump)) {
      call->items_->finish(std::make_exception_ptr(GrpcStatusError(grpc::StatusCode::CANCELLED, "Channel is closing")));
      return call;
    }
    call->reader_ = prepare(&call->context_, call->request_, pump.queue());
    call->self_ = call;
    call->reader_->StartCall(call.get());
    return call;
  }

  void cancel() { context_.TryCancel(); }

  void proceed(bool ok) override {
    switch (phase_) {
      case Phase::starting:
      case Phase::reading:
        if (phase_ == Phase::reading && ok) {
          items_->push(std::move(item_));
          item_ = Resp();
        }
        if (!ok) {
          phase_ = Phase::finishing;
          reader_->Finish(&status_, this);
          return;
        }
        phase_ = Phase::reading;
        reader_->Read(&item_, this);
        return;
      case Phase::finishing: {
        GrpcCallRegister::close(registerId_);
        items_->finish(status_.ok() ? nullptr : statusError(status_));
        pump_.close(&context_);
        // Let go of ourselves last: whoever holds the final reference destroys the reader and
        // the context before the channel reference.
        auto self = std::move(self_);
        self.reset();
        return;
      }
    }
  }

 private:
  enum class Phase { starting, reading, finishing };

  bool openIn(CompletionPump& pump) {
    const auto id = GrpcCallRegister::open([this] { context_.TryCancel(); });
    if (!id) return false;
    if (!pump.open(&context_)) {
      GrpcCallRegister::close(*id);
      return false;
    }
    registerId_ = *id;
    return true;
  }

  PumpedStreamRead(CompletionPump& pump, std::shared_ptr<grpc::Channel> channel, Req request,
                   std::shared_ptr<UiStreamQueue<Resp>> items)
      : pump_(pump), channel_(std::move(channel)), request_(std::move(request)), items_(std::move(items)) {}

  CompletionPump& pump_;
  std::shared_ptr<grpc::Channel> channel_;
  grpc::ClientContext context_;
  Req request_;
  std::shared_ptr<UiStreamQueue<Resp>> items_;
  std::unique_ptr<grpc::ClientAsyncReader<Resp>> reader_;
  Resp item_;
  grpc::Status status_;
  Phase phase_ = Phase::starting;
  GrpcCallRegister::Id registerId_ = 0;
  std::shared_ptr<PumpedStreamRead> self_;
};

// One unary call through the pump; its answer is handed to the UI thread.
template <typename Resp, typename Req>
class PumpedUnary final : public CompletionPump::Op {
 public:
  // `prepare(context, request, queue)` returns the stub's PrepareAsync reader for the method.
  template <typename Prepare>
  static std::shared_ptr<UiCompletion<Resp>> start(CompletionPump& pump,
                                                   std::shared_ptr<grpc::Channel> channel,
                                                   const GrpcCallOptions& options, Req request,
                                                   Prepare&& prepare) {
    auto completion = UiCompletion<Resp>::create();
    auto* call = new PumpedUnary(pump, std::move(channel), std::move(request), completion);
    applyOptions(call->context_, options);
    const auto id = GrpcCallRegister::open([call] { call->context_.TryCancel(); });
    if (!id || !pump.open(&call->context_)) {
      if (id) GrpcCallRegister::close(*id);
      delete call;
      completion->fail(std::make_exception_ptr(GrpcStatusError(grpc::StatusCode::CANCELLED, "Channel is closing")));
      return completion;
    }
    call->registerId_ = *id;
    call->reader_ = prepare(&call->context_, call->request_, pump.queue());
    call->reader_->StartCall();
    call->reader_->Finish(&call->response_, &call->status_, call);
    return completion;
  }

  // The same for a call in line (GrpcCallTurn), started on whichever thread ended the turn before
  // it, the pump's included: the answer or the failure reaches `completion` on the UI thread. An
  // answer ends the call's turn here, before anything else, so the next call in line goes out at
  // once; after a failure the caller ends it (it may repeat the call first).
  template <typename Prepare>
  static void startInTurn(CompletionPump& pump, std::shared_ptr<grpc::Channel> channel,
                          const GrpcCallOptions& options, Req request, std::shared_ptr<UiCompletion<Resp>> completion,
                          std::shared_ptr<GrpcCallTurn> turn, Prepare&& prepare) {
    auto* call = new PumpedUnary(pump, std::move(channel), std::move(request), completion);
    call->turn_ = std::move(turn);
    applyOptions(call->context_, options);
    const auto id = GrpcCallRegister::open([call] { call->context_.TryCancel(); });
    if (!id || !pump.open(&call->context_)) {
      if (id) GrpcCallRegister::close(*id);
      delete call;
      postToUiThread([completion = std::move(completion)] {
        completion->fail(
            std::make_exception_ptr(GrpcStatusError(grpc::StatusCode::CANCELLED, "Channel is closing")));
      });
      return;
    }
    call->registerId_ = *id;
    call->reader_ = prepare(&call->context_, call->request_, pump.queue());
    call->reader_->StartCall();
    call->reader_->Finish(&call->response_, &call->status_, call);
  }

  void proceed(bool) override {
    // While this call is open the pump (and the stubs) stay alive for the next call in line.
    if (turn_ && status_.ok()) std::exchange(turn_, nullptr)->end();
    GrpcCallRegister::close(registerId_);
    pump_.close(&context_);
    // The answer is handed over on the UI thread; the call goes with the last copy of `self`.
    std::shared_ptr<PumpedUnary> self(this);
    postToUiThread([self]() mutable {
      if (self->status_.ok()) {
        self->completion_->complete(std::move(self->response_));
      } else {
        self->completion_->fail(statusError(self->status_));
      }
      self.reset();
    });
  }

 private:
  PumpedUnary(CompletionPump& pump, std::shared_ptr<grpc::Channel> channel, Req request,
              std::shared_ptr<UiCompletion<Resp>> completion)
      : pump_(pump),
        channel_(std::move(channel)),
        request_(std::move(request)),
        completion_(std::move(completion)) {}

  CompletionPump& pump_;
  std::shared_ptr<grpc::Channel> channel_;
  grpc::ClientContext context_;
  Req request_;
  std::shared_ptr<UiCompletion<Resp>> completion_;
  std::unique_ptr<grpc::ClientAsyncResponseReader<Resp>> reader_;
  Resp response_;
  grpc::Status status_;
  GrpcCallRegister::Id registerId_ = 0;
  std::shared_ptr<GrpcCallTurn> turn_;
};

}  // namespace velmora::grpcutil
