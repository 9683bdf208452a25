/*
 * Turns the live stream service's Qt signals into provider streams and opens the stream on demand.
 * Both stream providers watch the gateway, so a new gateway connects their signal again. With no
 * gateway or no live service they never emit. connect reads the auth state once. When the user is
 * signed in, it initialises the gateway, then starts its live stream, reporting loading, then data
 * or the error.
 */
#include "core/services/grpc/providers/gateway_live_providers.h"

#include <QObject>

#include "core/auth/providers/auth_provider.h"
#include "core/services/grpc/providers/grpc_client_provider.h"
#include "core/services/grpc/services/live_stream_gateway_adapter.h"

namespace velmora {

const platform::StreamProvider<GatewayConnectionStatus> gatewayStatusProvider(
    [](platform::Ref& ref, platform::StreamSink<GatewayConnectionStatus> sink) {
      const auto gateway = ref.watch(grpcGatewayProvider);
      LiveStreamService* live = gateway ? liveStreamServiceOf(*gateway) : nullptr;
      if (!live) return;
      QObject::connect(live, &LiveStreamService::statusChanged, ref.lifetime(),
                       [sink](GatewayConnectionStatus status) { sink.add(status); });
    },
    platform::ProviderOptions{.name = "gatewayStatusProvider"});

const platform::StreamProvider<int64_t> gatewayHeartbeatProvider(
    [](platform::Ref& ref, platform::StreamSink<int64_t> sink) {
      const auto gateway = ref.watch(grpcGatewayProvider);
      LiveStreamService* live = gateway ? liveStreamServiceOf(*gateway) : nullptr;
      if (!live) return;
      // The counter is shared by the lambda and starts at zero each time the provider is built, so
      // the first echo after a build yields 1.
      auto count = std::make_shared<int64_t>(0);
      QObject::connect(live, &LiveStreamService::heartbeat, ref.lifetime(), [sink, count]() { sink.add(++*count); });
    },
    platform::ProviderOptions{.name = "gatewayHeartbeatProvider"});

QCoro::Task<bool> GatewayConnection::build() {
  ref().watch(authNotifierProvider);
  co_return true;
}

QCoro::Task<void> GatewayConnection::connect() {
  auto self = keepSelf();
  // The mounted checks, here and after the awaits, keep setState from running on a notifier that
  // was unmounted meanwhile.
  if (!mounted()) co_return;
  const AuthState auth = ref().read(authNotifierProvider);
  if (!std::holds_alternative<AuthAuthenticated>(auth)) co_return;
  setState(platform::AsyncValue<bool>::loading());
  try {
    const auto gateway = ref().read(grpcGatewayProvider);
    co_await gateway->initialize();
    co_await gateway->startLiveStream(true);
    if (mounted()) setState(platform::AsyncValue<bool>::data(true));
  } catch (...) {
    if (mounted()) setState(platform::AsyncValue<bool>::error(std::current_exception()));
  }
}

const platform::AsyncNotifierProvider<GatewayConnection> gatewayConnectionProvider(
    platform::ProviderOptions{.name = "gatewayConnectionProvider", .keepAlive = true});

}  // namespace velmora
