/*
 * Wires the documents module's shared objects into the provider container: a transfer config read
 * from the app configuration and track, a repository built once the HTTP client is ready, a second
 * name for that repository used for folder rights, and an event dispatcher given the container.
 */
#include "modules/documents/state/document_infra_providers.h"

#include "core/config/config.h"
#include "core/config/env.h"
#include "core/providers/http_client_provider.h"
#include "core/services/grpc/providers/grpc_client_provider.h"
#include "modules/documents/services/document_event_dispatcher.h"

namespace velmora {

const platform::Provider<DocumentTransferConfig> documentTransferConfigProvider(
    [](platform::Ref&) {
      return DocumentTransferConfig{AppConfig::instance().restBaseUrl, appEnvironmentName(AppEnv::track())};
    },
    platform::ProviderOptions{.name = "documentTransferConfigProvider", .keepAlive = true});

const platform::FutureProvider<std::shared_ptr<DocumentRepository>> documentRepositoryProvider(
    [](platform::Ref& ref) -> QCoro::Task<std::shared_ptr<DocumentRepository>> {
      // The HTTP client's provider is asynchronous and is awaited, while the gateway is read at
      // once.
      auto http = co_await ref.future(httpClientProvider);
      auto gateway = ref.read(grpcGatewayProvider);
      co_return std::make_shared<DocumentRepository>(std::move(gateway), std::move(http),
                                                     ref.read(documentTransferConfigProvider));
    },
    platform::ProviderOptions{.name = "documentRepositoryProvider"});

const platform::FutureProvider<std::shared_ptr<DocumentRepository>> folderRightsRepositoryProvider(
    [](platform::Ref& ref) -> QCoro::Task<std::shared_ptr<DocumentRepository>> {
      // Awaits the repository provider instead of building a second repository, so both names hand
      // out the same shared object.
      co_return co_await ref.future(documentRepositoryProvider);
    },
    platform::ProviderOptions{.name = "folderRightsRepositoryProvider"});

// Kept alive like the config, so it is not disposed when nothing watches it.
const platform::Provider<std::shared_ptr<DocumentEventDispatcher>> documentEventDispatcherProvider(
    [](platform::Ref& ref) { return std::make_shared<DocumentEventDispatcher>(ref.container()); },
    platform::ProviderOptions{.name = "documentEventDispatcherProvider", .keepAlive = true});

}  // namespace velmora
