#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

#include "communicator.pb.h"
#include "core/services/grpc/helper/grpc_call_options.h"

namespace velmora {

// Connection state of the live stream as the status bar shows it.
enum class GatewayConnectionStatus { connecting = 0, connected = 1, offline = 2 };

// "GatewayConnectionStatus.connecting" and so on.
QString gatewayConnectionStatusText(GatewayConnectionStatus status);

// What one open LiveData call reports, always on the UI thread. After the end or an error
// nothing more is reported; after `cancel` nothing at all.
struct LiveCallHandlers {
  std::function<void(const communicator::ProtoCommand&)> onMessage;
  std::function<void()> onEnd;
  // The failure: a GrpcStatusError for a gRPC status, any other exception otherwise.
  std::function<void(std::exception_ptr)> onError;
};

// One open LiveData call: its outgoing queue and its response subscription.
class LiveCall {
 public:
  virtual ~LiveCall() = default;  // cancels like cancel() when still subscribed
  // Queues a command for the request side. Dropped when the queue is closed.
  virtual void send(const communicator::ProtoCommand& command) = 0;
  // Closes the outgoing queue; what is queued still goes out.
  virtual void closeSend() = 0;
  virtual bool isSendClosed() const = 0;
  // Ends the response subscription: no handler runs afterwards. Queued commands still go out
  // before the call is torn down.
  virtual void cancel() = 0;
};

// The transport under the live stream: the live client of the gRPC layer in production,
// a scripted fake in tests.
class LiveStreamTransport {
 public:
  virtual ~LiveStreamTransport() = default;
  virtual bool hasStub() const = 0;
  virtual QCoro::Task<void> init() = 0;
  // "authorization" and "is-app-new-started" ("1" or "0"); throws when no token can be had.
  virtual QCoro::Task<GrpcCallOptions> buildLiveOptions(QString isAppNewStarted) = 0;
  // Opens LiveData; throws when the stub is missing.
  virtual std::unique_ptr<LiveCall> liveData(const GrpcCallOptions& options, LiveCallHandlers handlers) = 0;
  // Renews the tokens after the stream was refused as unauthenticated; never throws.
  virtual QCoro::Task<bool> tryRefresh() = 0;
};

}  // namespace velmora
