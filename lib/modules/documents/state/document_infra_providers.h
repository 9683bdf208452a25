#pragma once

#include <memory>

#include "modules/documents/data/document_repository.h"
#include "platform/state/providers.h"

namespace velmora {

class DocumentEventDispatcher;

// The file service and track of the running configuration (AppConfig, AppEnv).
extern const platform::Provider<DocumentTransferConfig> documentTransferConfigProvider;

// The documents repository over the scope's gateway and routed HTTP client; disposed when no
// longer watched.
extern const platform::FutureProvider<std::shared_ptr<DocumentRepository>> documentRepositoryProvider;
// The same repository, for the folder permissions.
extern const platform::FutureProvider<std::shared_ptr<DocumentRepository>> folderRightsRepositoryProvider;

// Applies pushed folder and folder-right commands to the scope's stores.
extern const platform::Provider<std::shared_ptr<DocumentEventDispatcher>> documentEventDispatcherProvider;

}  // namespace velmora
