#pragma once
// A virtual clock and a scripted transport for driving the live stream in virtual time.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QString>

#include "core/services/grpc/helper/ui_completion.h"
#include "core/services/grpc/services/live_stream_transport.h"
#include "platform/time/clock.h"

namespace velmora::test {

// Virtual time for the live stream: the platform's fake clock plus the time since it was made.
struct VirtualLiveClock {
  platform::FakeClock clock{QDateTime::fromMSecsSinceEpoch(1'767'225'600'000LL, Qt::UTC)};
  const int64_t startMs = clock.nowMs();

  // Milliseconds since the clock was made.
  int64_t elapsedMs() const { return clock.nowMs() - startMs; }
  // Runs every timer due up to now + ms, in time order.
  void advance(int64_t ms) { clock.advance(ms); }
};

// One opened call as the test sees it.
struct ScriptedCallRecord {
  LiveCallHandlers handlers;
  std::vector<communicator::ProtoCommand> sent;
  bool sendClosed = false;
  bool cancelled = false;
  bool destroyed = false;
  QString isAppNewStarted;
  int64_t openedAtMs = 0;
};

class ScriptedLiveTransport final : public LiveStreamTransport {
 public:
  class Call final : public LiveCall {
   public:
    explicit Call(std::shared_ptr<ScriptedCallRecord> record) : record_(std::move(record)) {}
    ~Call() override { record_->destroyed = true; }
    void send(const communicator::ProtoCommand& command) override {
      if (!record_->sendClosed) record_->sent.push_back(command);
    }
    void closeSend() override { record_->sendClosed = true; }
    bool isSendClosed() const override { return record_->sendClosed; }
    void cancel() override { record_->cancelled = true; }

   private:
    std::shared_ptr<ScriptedCallRecord> record_;
  };

  explicit ScriptedLiveTransport(VirtualLiveClock* clock) : clock_(clock) {}

  bool hasStub() const override { return stubReady; }
  QCoro::Task<void> init() override {
    ++initCalls;
    stubReady = true;
    co_return;
  }
  QCoro::Task<GrpcCallOptions> buildLiveOptions(QString isAppNewStarted) override {
    startAttemptsAtMs.push_back(clock_->elapsedMs());
    pendingFlag_ = isAppNewStarted;
    if (failStarts > 0) {
      --failStarts;
      throw std::runtime_error("No valid access token available");
    }
    GrpcCallOptions options;
    options.setMetadata("is-app-new-started", isAppNewStarted.toStdString());
    co_return options;
  }
  std::unique_ptr<LiveCall> liveData(const GrpcCallOptions&, LiveCallHandlers handlers) override {
    auto record = std::make_shared<ScriptedCallRecord>();
    record->handlers = std::move(handlers);
    record->isAppNewStarted = pendingFlag_;
    record->openedAtMs = clock_->elapsedMs();
    calls.push_back(record);
    return std::make_unique<Call>(record);
  }
  QCoro::Task<bool> tryRefresh() override {
    ++refreshCalls;
    co_return refreshSucceeds;
  }

  ScriptedCallRecord& last() { return *calls.back(); }

  bool stubReady = true;
  int initCalls = 0;
  int failStarts = 0;  // the next n starts fail while building the options
  bool refreshSucceeds = false;
  int refreshCalls = 0;
  std::vector<int64_t> startAttemptsAtMs;
  std::vector<std::shared_ptr<ScriptedCallRecord>> calls;

 private:
  VirtualLiveClock* clock_;
  QString pendingFlag_;
};

}  // namespace velmora::test
