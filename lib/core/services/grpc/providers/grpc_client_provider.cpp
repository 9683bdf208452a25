/*
 * Builds the transport clients and the gateway from the app configuration and the auth repository,
 * and wires the gateway to the push dispatcher and the outage notifier. Each client provider reads
 * the auth repository and makes its own endpoint. The gateway provider shares one alive flag among
 * all its callbacks; the dispose step clears it before disposing the gateway, so a push, loss or
 * reconnection reported afterwards changes nothing. The two notifiers are held by weak pointer, so
 * the gateway does not keep them alive.
 */
#include "core/services/grpc/providers/grpc_client_provider.h"

#include "core/auth/providers/auth_provider.h"
#include "core/config/config.h"
#include "core/config/env.h"
#include "core/services/grpc/clients/grpc_clientlog_client.h"
#include "core/services/grpc/clients/grpc_data_client.h"
#include "core/services/grpc/clients/grpc_live_client.h"
#include "core/services/grpc/providers/connection_outage_provider.h"
#include "core/services/grpc/providers/global_event_dispatcher_provider.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/services/grpc/services/live_stream_gateway_adapter.h"

namespace velmora {

GrpcEndpoint GrpcEndpoint::fromAppConfig() {
  const AppConfig& config = AppConfig::instance();
  return GrpcEndpoint{config.grpcHost.toStdString(), config.grpcPort, config.grpcInsecure,
                      appEnvironmentName(AppEnv::track()).toStdString()};
}

const platform::Provider<std::shared_ptr<GrpcDataClient>> grpcDataClientProvider(
    [](platform::Ref& ref) {
      return std::make_shared<GrpcDataClient>(ref.read(authRepositoryProvider), GrpcEndpoint::fromAppConfig());
    },
    platform::ProviderOptions{.name = "grpcDataClientProvider", .keepAlive = true});

const platform::Provider<std::shared_ptr<GrpcLiveClient>> grpcLiveClientProvider(
    [](platform::Ref& ref) {
      return std::make_shared<GrpcLiveClient>(ref.read(authRepositoryProvider), GrpcEndpoint::fromAppConfig());
    },
    platform::ProviderOptions{.name = "grpcLiveClientProvider", .keepAlive = true});

const platform::Provider<std::shared_ptr<GrpcClientLogClient>> grpcClientLogClientProvider(
    [](platform::Ref& ref) {
      return std::make_shared<GrpcClientLogClient>(ref.read(authRepositoryProvider), GrpcEndpoint::fromAppConfig());
    },
    platform::ProviderOptions{.name = "grpcClientLogClientProvider", .keepAlive = true});

const platform::Provider<std::shared_ptr<GrpcGatewayService>> grpcGatewayProvider(
    [](platform::Ref& ref) {
      auto alive = std::make_shared<bool>(true);
      // Pushed commands go to the global event dispatcher.
      // --- live stream: push dispatch ---
      std::weak_ptr<GlobalEventDispatcher> dispatcher = std::static_pointer_cast<GlobalEventDispatcher>(
          ref.notifier(globalEventDispatcherProvider).shared_from_this());
      // Drops the push once the provider is disposed or the dispatcher is gone; otherwise forwards
      // action and command unchanged. The same callback goes to the gateway and to its live
      // stream.
      GrpcGatewayService::MessageCallback onMessage = [alive, dispatcher](communicator::ProtoAction action,
                                                                          const communicator::ProtoCommand& command) {
        if (!*alive) return;
        if (auto target = dispatcher.lock()) target->handleMessage(action, command);
      };
      // --- end live stream: push dispatch ---
      auto gateway = std::make_shared<GrpcGatewayService>(ref.read(grpcLiveClientProvider),
                                                          ref.read(grpcDataClientProvider), onMessage);
      // --- live stream ---
      gateway->setLiveStream(makeGatewayLiveStream(gateway->liveClient(), onMessage));
      // --- end live stream ---
      // The calls and the live stream tell whether the backend can be reached.
      std::weak_ptr<ConnectionOutageNotifier> outage = std::static_pointer_cast<ConnectionOutageNotifier>(
          ref.notifier(connectionOutageProvider).shared_from_this());
      // Both loss and return need the provider alive and the notifier still there; the notifier
      // itself ignores a loss while an outage is under way.
      gateway->setConnectionObserver({[alive, outage](int64_t tenantId, const QString& error) {
                                        if (auto target = outage.lock(); target && *alive)
                                          target->lost(tenantId, error);
                                      },
                                      [alive, outage] {
                                        if (auto target = outage.lock(); target && *alive) target->back();
                                      }});
      // Without a live service, only the gateway's own callbacks report outages; a stream
      // reconnecting cannot end one.
      if (LiveStreamService* live = liveStreamServiceOf(*gateway)) {
        // The stream (re)connecting ends an outage; its echoes while it stays connected say nothing new.
        auto last = std::make_shared<GatewayConnectionStatus>(GatewayConnectionStatus::connecting);
        // The live service is the connection's context, so the lambda and its shared last status
        // live as long as the service does.
        QObject::connect(live, &LiveStreamService::statusChanged, live,
                         [alive, outage, last](GatewayConnectionStatus status) {
                           // Only a change into connected counts. Starting from connecting, the
                           // statuses connecting, connected, connected call back once, on the
                           // first connected; a later other status followed by connected calls
                           // back again.
                           const bool reconnected = status == GatewayConnectionStatus::connected &&
                                                    *last != GatewayConnectionStatus::connected;
                           *last = status;
                           // The last status is stored before these checks, so it stays current
                           // even after disposal.
                           if (!reconnected || !*alive) return;
                           if (auto target = outage.lock()) target->back();
                         });
      }
      // Clearing alive before dispose makes any callback run during or after the dispose return
      // without effect.
      ref.onDispose([alive, gateway] {
        *alive = false;
        gateway->dispose();
      });
      return gateway;
    },
    platform::ProviderOptions{.name = "grpcGatewayProvider", .keepAlive = true});

}  // namespace velmora
