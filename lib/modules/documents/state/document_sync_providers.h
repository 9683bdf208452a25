#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "modules/documents/models/document_sync_models.h"
#include "modules/documents/sync/local_document_manager.h"
#include "platform/state/providers.h"

namespace velmora {

// The working copies of this build's server folder in the application-support folder.
extern const platform::Provider<std::shared_ptr<LocalDocumentManager>> localDocumentManagerProvider;

// The state of the tenant's working copies (disk and server compared); disposed when not watched.
extern const platform::FutureProviderFamily<DocumentSyncStatus, int64_t> documentSyncStatusProvider;

// The number of the tenant's copies that need attention (conflicts, newer on the server, changed
// locally); none when there is none, so no badge is shown.
extern const platform::ProviderFamily<std::optional<int>, int64_t> documentSyncIssueBadgeCountProvider;

}  // namespace velmora
