#include "core/services/grpc/services/live_stream_grpc_transport.h"

#include <deque>
#include <mutex>

#include <QDateTime>

#include <grpcpp/grpcpp.h>
#include <qcoro/qcorotimer.h>

#include "core/auth/data/auth_repository.h"
#include "core/services/grpc/clients/grpc_live_client.h"
#include "core/services/grpc/helper/grpc_call.h"
#include "core/services/grpc/helper/grpc_call_drain.h"
#include "platform/time/clock.h"

namespace velmora {

namespace {

using communicator::ProtoCommand;

// The UI-side receiver of one call; detached when the subscription is cancelled.
struct LiveSink {
  LiveCallHandlers handlers;
  bool detached = false;
};

// How long a closed call may take to be finished by the server before it is cancelled.
constexpr int kCloseGraceMs = 3000;

// One LiveData call through the callback API. Writes may be queued from the UI thread at any
// time; a hold keeps the call open until the request side is closed or the server finished.
class LiveReactor : public grpc::ClientBidiReactor<ProtoCommand, ProtoCommand>,
                    public std::enable_shared_from_this<LiveReactor> {
 public:
  LiveReactor(std::shared_ptr<grpc::Channel> channel, std::shared_ptr<GrpcCallDrain> drain,
              std::shared_ptr<LiveSink> sink)
      : channel_(std::move(channel)), drain_(std::move(drain)), sink_(std::move(sink)) {}

  grpc::ClientContext* context() { return &ctx_; }

  // The call's places in the call register and in its channel's drain, taken before the call is
  // bound to the stub.
  void setRegisterId(GrpcCallRegister::Id id) { registerId_ = id; }
  void setDrainId(GrpcCallDrain::Id id) { drainId_ = id; }

  void begin() {
    self_ = shared_from_this();
    AddHold();
    StartRead(&incoming_);
    StartCall();
  }

  void enqueue(const ProtoCommand& command) {
    std::unique_lock lock(mutex_);
    if (sendClosed_ || finished_) return;
    pending_.push_back(command);
    if (writing_) return;
    writing_ = true;
    const ProtoCommand* next = &pending_.front();
    lock.unlock();
    StartWrite(next);
  }

  void closeSend() {
    std::unique_lock lock(mutex_);
    sendClosed_ = true;
    if (writing_ || writesDoneStarted_ || finished_) return;
    writesDoneStarted_ = true;
    writing_ = true;
    lock.unlock();
    StartWritesDone();
  }

  bool isSendClosed() {
    std::lock_guard lock(mutex_);
    return sendClosed_;
  }

  void tryCancel() { ctx_.TryCancel(); }

  void OnWriteDone(bool ok) override {
    std::unique_lock lock(mutex_);
    if (!pending_.empty()) pending_.pop_front();
    if (!ok) {
      pending_.clear();
      sendClosed_ = true;
      finished_ = true;
    }
    if (!pending_.empty()) {
      const ProtoCommand* next = &pending_.front();
      lock.unlock();
      StartWrite(next);
      return;
    }
    writing_ = false;
    if (sendClosed_ && !writesDoneStarted_ && !finished_) {
      writesDoneStarted_ = true;
      writing_ = true;
      lock.unlock();
      StartWritesDone();
      return;
    }
    releaseHoldIfIdle(lock);
  }

  void OnWritesDoneDone(bool) override {
    std::unique_lock lock(mutex_);
    writing_ = false;
    finished_ = true;
    releaseHoldIfIdle(lock);
  }

  void OnReadDone(bool ok) override {
    if (!ok) {
      std::unique_lock lock(mutex_);
      readsFinished_ = true;
      sendClosed_ = true;
      finished_ = true;
      releaseHoldIfIdle(lock);
      return;
    }
    ProtoCommand message = std::move(incoming_);
    incoming_.Clear();
    postToUiThread([sink = sink_, message = std::move(message)]() {
      if (!sink->detached && sink->handlers.onMessage) sink->handlers.onMessage(message);
    });
    StartRead(&incoming_);
  }

  void OnDone(const grpc::Status& status) override {
    const bool ok = status.ok();
    const int code = static_cast<int>(status.error_code());
    std::string text = status.error_message();
    postToUiThread([sink = sink_, ok, code, text = std::move(text)]() {
      if (sink->detached) return;
      sink->detached = true;
      if (ok) {
        if (sink->handlers.onEnd) sink->handlers.onEnd();
      } else if (sink->handlers.onError) {
        sink->handlers.onError(std::make_exception_ptr(GrpcStatusError(code, text)));
      }
    });
    GrpcCallRegister::close(registerId_);
    auto drain = drain_;
    const GrpcCallDrain::Id drainId = drainId_;
    drain->disarm(drainId);
    // Let go of ourselves (the context before the channel reference); the channel's owner holds
    // on to the channel until we have left, so it never goes on this thread.
    auto self = std::move(self_);
    self.reset();
    drain->leave(drainId);
  }

 private:
  void releaseHoldIfIdle(std::unique_lock<std::mutex>& lock) {
    if (holdReleased_ || writing_ || !finished_) return;
    holdReleased_ = true;
    lock.unlock();
    RemoveHold();
  }

  std::shared_ptr<grpc::Channel> channel_;  // declared before the context: outlives it
  std::shared_ptr<GrpcCallDrain> drain_;
  grpc::ClientContext ctx_;
  std::shared_ptr<LiveSink> sink_;
  std::shared_ptr<LiveReactor> self_;
  GrpcCallRegister::Id registerId_ = 0;
  GrpcCallDrain::Id drainId_ = 0;
  ProtoCommand incoming_;
  std::mutex mutex_;
  std::deque<ProtoCommand> pending_;
  bool writing_ = false;
  bool sendClosed_ = false;
  bool writesDoneStarted_ = false;
  bool readsFinished_ = false;
  bool finished_ = false;  // no more writes can be started
  bool holdReleased_ = false;
};

class GrpcLiveCall final : public LiveCall {
 public:
  GrpcLiveCall(std::shared_ptr<LiveReactor> reactor, std::shared_ptr<LiveSink> sink, platform::Clock& clock)
      : reactor_(std::move(reactor)), sink_(std::move(sink)), clock_(clock) {}
  ~GrpcLiveCall() override {
    cancel();
    closeSend();
  }

  void send(const ProtoCommand& command) override {
    if (auto reactor = reactor_.lock()) reactor->enqueue(command);
  }
  void closeSend() override {
    sendClosed_ = true;
    if (auto reactor = reactor_.lock()) reactor->closeSend();
  }
  bool isSendClosed() const override {
    if (sendClosed_) return true;
    auto reactor = reactor_.lock();
    return !reactor || reactor->isSendClosed();
  }
  void cancel() override {
    if (cancelled_) return;
    cancelled_ = true;
    sink_->detached = true;
    // Queued commands (the inactive signal) still go out and the request side is closed, so the
    // server can finish the call; if it does not, the call is cancelled after a grace period.
    // While the application shuts down there is no grace: the call is cancelled at once.
    auto reactor = reactor_.lock();
    sendClosed_ = true;
    if (!reactor) return;
    reactor->closeSend();
    if (GrpcCallRegister::isClosed()) {
      reactor->tryCancel();
      return;
    }
    clock_.singleShot(kCloseGraceMs, UiDispatcher::context(), [weak = reactor_]() {
      if (auto reactor = weak.lock()) reactor->tryCancel();
    });
  }

 private:
  std::weak_ptr<LiveReactor> reactor_;
  std::shared_ptr<LiveSink> sink_;
  platform::Clock& clock_;
  bool sendClosed_ = false;
  bool cancelled_ = false;
};

class GrpcLiveStreamTransport final : public LiveStreamTransport {
 public:
  GrpcLiveStreamTransport(std::shared_ptr<GrpcLiveClient> client, platform::Clock& clock)
      : client_(std::move(client)), clock_(clock) {}

  bool hasStub() const override { return client_->isInitialized(); }
  QCoro::Task<void> init() override { return client_->init(); }
  QCoro::Task<GrpcCallOptions> buildLiveOptions(QString isAppNewStarted) override {
    return client_->buildLiveOptions(isAppNewStarted.toStdString());
  }
  std::unique_ptr<LiveCall> liveData(const GrpcCallOptions& options, LiveCallHandlers handlers) override {
    auto& stub = client_->communicatorLiveClient();  // throws when not initialised
    auto sink = std::make_shared<LiveSink>();
    sink->handlers = std::move(handlers);
    const std::shared_ptr<GrpcCallDrain>& drain = client_->calls();
    auto reactor = std::make_shared<LiveReactor>(client_->channel(), drain, sink);
    grpcutil::applyOptions(*reactor->context(), options);
    // The register's and the drain's locks keep the reactor alive while it is cancelled: OnDone
    // closes and disarms first.
    const auto drainId = drain->enter([raw = reactor.get()] { raw->tryCancel(); });
    if (!drainId) throw GrpcStatusError(static_cast<int>(grpc::StatusCode::CANCELLED), "Channel is closing");
    const auto id = GrpcCallRegister::open([raw = reactor.get()] { raw->tryCancel(); });
    if (!id) {
      drain->leave(*drainId);
      throw GrpcStatusError(static_cast<int>(grpc::StatusCode::CANCELLED), "Channel is closing");
    }
    reactor->setDrainId(*drainId);
    reactor->setRegisterId(*id);
    stub.async()->LiveData(reactor->context(), reactor.get());
    reactor->begin();
    return std::make_unique<GrpcLiveCall>(reactor, sink, clock_);
  }
  QCoro::Task<bool> tryRefresh() override {
    auto auth = client_->authRepository();
    if (!auth) co_return false;
    // Refused by the service, the session ends with it.
    co_return co_await auth->renewForCall();
  }

 private:
  std::shared_ptr<GrpcLiveClient> client_;
  platform::Clock& clock_;
};

}  // namespace

std::shared_ptr<LiveStreamTransport> makeGrpcLiveStreamTransport(std::shared_ptr<GrpcLiveClient> client,
                                                                platform::Clock& clock) {
  return std::make_shared<GrpcLiveStreamTransport>(std::move(client), clock);
}

}  // namespace velmora
