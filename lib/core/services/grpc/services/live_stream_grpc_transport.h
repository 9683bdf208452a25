#pragma once
// Keeps gRPC out of the header: the transport is made by a factory.

#include <memory>

#include "core/services/grpc/services/live_stream_transport.h"

namespace velmora {

class GrpcLiveClient;

// The live stream over the live client's channel (CommunicatorLive/LiveData).
std::shared_ptr<LiveStreamTransport> makeGrpcLiveStreamTransport(std::shared_ptr<GrpcLiveClient> client);

}  // namespace velmora
