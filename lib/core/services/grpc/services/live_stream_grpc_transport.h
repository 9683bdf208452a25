#pragma once
// Keeps gRPC out of the header: the transport is made by a factory.

#include <memory>

#include "core/services/grpc/services/live_stream_transport.h"

namespace velmora {

namespace platform {
class Clock;
}

class GrpcLiveClient;

// The live stream over the live client's channel (CommunicatorLive/LiveData). `clock` runs the
// grace period after which a closed call that the server has not finished is cancelled.
std::shared_ptr<LiveStreamTransport> makeGrpcLiveStreamTransport(std::shared_ptr<GrpcLiveClient> client,
                                                                platform::Clock& clock);

}  // namespace velmora
