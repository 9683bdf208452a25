#pragma once



#include "core/services/grpc/services/live_stream_transport.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The live stream's connection status; loading until the first status after it was read.
extern const platform::StreamProvider<GatewayConnectionStatus> gatewayStatusProvider;
// One event per heartbeat echo (the value counts them).
extern const platform::StreamProvider<int64_t> gatewayHeartbeatProvider;

// Opens the live stream once the user is signed in (the main shell calls connect after its first
// frame). Rebuilt on every change of the authentication state.
class GatewayConnection : public platform::AsyncNotifier<bool> {
 public:
  QCoro::Task<bool> build() override;
  QCoro::Task<void> connect();
};

extern const platform::AsyncNotifierProvider<GatewayConnection> gatewayConnectionProvider;

}  // namespace velmora
