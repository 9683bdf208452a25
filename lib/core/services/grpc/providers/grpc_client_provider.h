#pragma once

#include <memory>

#include "platform/state/providers.h"

namespace velmora {

class GrpcDataClient;
class GrpcLiveClient;
class GrpcClientLogClient;
class GrpcGatewayService;

// The three transport clients, not yet initialised; kept for the life of the scope.
extern const platform::Provider<std::shared_ptr<GrpcDataClient>> grpcDataClientProvider;
extern const platform::Provider<std::shared_ptr<GrpcLiveClient>> grpcLiveClientProvider;
extern const platform::Provider<std::shared_ptr<GrpcClientLogClient>> grpcClientLogClientProvider;

// The one gateway of the scope; its disposal silences pushed commands and disposes the gateway.
extern const platform::Provider<std::shared_ptr<GrpcGatewayService>> grpcGatewayProvider;

}  // namespace velmora
