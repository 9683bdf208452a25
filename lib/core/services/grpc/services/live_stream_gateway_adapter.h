#pragma once

#include <memory>

#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/services/grpc/services/live_stream_service.h"

namespace velmora {

class GrpcLiveClient;

// Plugs the live stream into the gateway (GrpcGatewayService::setLiveStream).
class LiveStreamGatewayAdapter final : public GatewayLiveStream {
 public:
  explicit LiveStreamGatewayAdapter(std::unique_ptr<LiveStreamService> service) : service_(std::move(service)) {}

  bool isActive() const override { return service_->isActive(); }
  bool isStarting() const override { return service_->isStarting(); }
  bool isStopped() const override { return service_->isStopped(); }
  QCoro::Task<void> start(bool isAppColdStart) override { return service_->startLiveStream(isAppColdStart); }
  void send(const communicator::ProtoCommand& command) override { service_->send(command); }
  void dispose() override { service_->dispose(); }

  LiveStreamService& service() { return *service_; }

 private:
  std::unique_ptr<LiveStreamService> service_;
};

// The live stream over the gateway's live client, with the system clock.
std::unique_ptr<GatewayLiveStream> makeGatewayLiveStream(std::shared_ptr<GrpcLiveClient> liveClient,
                                                         LiveStreamService::MessageCallback onMessage);

// The live stream of a gateway, or null when none is plugged in.
LiveStreamService* liveStreamServiceOf(const GrpcGatewayService& gateway);

}  // namespace velmora
