#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include "communicator.pb.h"
#include "core/services/grpc/helper/grpc_call_turn.h"

namespace velmora {

class GrpcDataClient;
class GrpcLiveClient;

// What the gateway needs from its live push stream. The live-stream code implements it and
// plugs it in with GrpcGatewayService::setLiveStream.
class GatewayLiveStream {
 public:
  virtual ~GatewayLiveStream() = default;
  virtual bool isActive() const = 0;
  virtual bool isStarting() const = 0;
  virtual bool isStopped() const = 0;  // stopped by hand (dispose)
  virtual QCoro::Task<void> start(bool isAppColdStart) = 0;
  virtual void send(const communicator::ProtoCommand& command) = 0;
  virtual void dispose() = 0;
};

// The single entry through which repositories talk to the backend. A backend error in the
// envelope is logged and returned, never thrown; transport failures left after the retry policy
// and failures to obtain a token are thrown (GrpcStatusError, AuthTokenError).
class GrpcGatewayService {
 public:
  using MessageCallback = std::function<void(communicator::ProtoAction, const communicator::ProtoCommand&)>;

  GrpcGatewayService(std::shared_ptr<GrpcLiveClient> liveClient, std::shared_ptr<GrpcDataClient> dataClient,
                     MessageCallback onMessage);
  ~GrpcGatewayService();
  GrpcGatewayService(const GrpcGatewayService&) = delete;
  GrpcGatewayService& operator=(const GrpcGatewayService&) = delete;

  QCoro::Task<void> initialize();

  QCoro::Task<communicator::ProtoQuery> query(communicator::ProtoQuery query, int64_t tenantId);
  // The same, in line (GrpcCallTurn): the query reaches the server only after the query of
  // `order.after` has its answer, and `order.turn` ends once this one has its own (a repeat after
  // a failure included) or once it is clear that it sends nothing.
  QCoro::Task<communicator::ProtoQuery> query(communicator::ProtoQuery query, int64_t tenantId,
                                              GrpcCallOrder order);
  // Good items up to the first failing one, then that failing item; produced when listened to.
  QCoro::AsyncGenerator<communicator::ProtoQuery> queryStream(communicator::ProtoQuery query,
                                                              int64_t tenantId);
  QCoro::Task<communicator::ProtoCommand> command(communicator::ProtoCommand command, int64_t tenantId);

  // --- streamed answer with every item (used by the tenant list) ---
  // Like queryStream, but passes on every item in backend order, failing ones included (each
  // failing item is logged); the listener decides what to do with them.
  QCoro::AsyncGenerator<communicator::ProtoQuery> queryStreamAll(communicator::ProtoQuery query,
                                                                 int64_t tenantId);
  // --- end streamed answer with every item ---

  // Maps every item; an empty list as soon as one item carries an error code.
  template <typename T, typename Map>
  static QCoro::Task<std::vector<T>> collectQueryStream(
      QCoro::AsyncGenerator<communicator::ProtoQuery> stream, Map map) {
    std::vector<T> out;
    bool failed = false;
    auto it = co_await stream.begin();
    while (it != stream.end()) {
      const communicator::ProtoQuery& item = *it;
      if (!failed) {
        if (item.has_error() && item.error().code() != communicator::ERROR_NONE) {
          failed = true;
          out.clear();
        } else {
          out.push_back(map(item));
        }
      }
      co_await ++it;
    }
    co_return out;
  }

  // What the calls find out about the connection: `lost` when a call fails because the backend
  // cannot be reached (after the retry policy; with the tenant the call was for and the transport's
  // error text), `back` when a call gets an answer again. Either may be empty.
  struct ConnectionObserver {
    std::function<void(int64_t tenantId, const QString& error)> lost;
    std::function<void()> back;
  };
  void setConnectionObserver(ConnectionObserver observer);

  // Stops the live stream and cancels the data calls in flight.
  void dispose();
  bool isDisposed() const;

  // --- Live stream plumbing -------------------------------------------------------------
  const std::shared_ptr<GrpcLiveClient>& liveClient() const;
  const std::shared_ptr<GrpcDataClient>& dataClient() const;
  const MessageCallback& messageCallback() const;
  void setLiveStream(std::unique_ptr<GatewayLiveStream> live);
  GatewayLiveStream* liveStream() const;
  // Hooks the live part answers; without one they do nothing.
  QCoro::Task<void> startLiveStream(bool isAppColdStart = false);
  void send(const communicator::ProtoCommand& command);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Writes `tenantId` into the envelope's meta (created when absent). Throws std::out_of_range for
// ids the wire's int32 cannot carry.
void writeTenantMeta(communicator::ProtoMeta* meta, int64_t tenantId);

}  // namespace velmora
