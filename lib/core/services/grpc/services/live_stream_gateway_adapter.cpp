/*
 * Builds the gateway's live stream: a LiveStreamService over the gRPC live transport, both sharing
 * the system clock, wrapped in the adapter the gateway accepts. liveStreamServiceOf reverses this
 * with dynamic_cast and returns null for any other GatewayLiveStream.
 */
#include "core/services/grpc/services/live_stream_gateway_adapter.h"

#include "core/services/grpc/services/live_stream_grpc_transport.h"
#include "platform/time/clock.h"

namespace velmora {

std::unique_ptr<GatewayLiveStream> makeGatewayLiveStream(std::shared_ptr<GrpcLiveClient> liveClient,
                                                         LiveStreamService::MessageCallback onMessage) {
  auto& clock = platform::Clock::system();
  auto service = std::make_unique<LiveStreamService>(makeGrpcLiveStreamTransport(std::move(liveClient), clock),
                                                     clock, std::move(onMessage));
  return std::make_unique<LiveStreamGatewayAdapter>(std::move(service));
}

LiveStreamService* liveStreamServiceOf(const GrpcGatewayService& gateway) {
  auto* adapter = dynamic_cast<LiveStreamGatewayAdapter*>(gateway.liveStream());
  return adapter ? &adapter->service() : nullptr;
}

}  // namespace velmora
