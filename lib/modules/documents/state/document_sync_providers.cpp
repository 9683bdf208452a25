/*
 * Provides the local working-copy manager, a per-tenant sync status built from that manager and
 * the repository, and a per-tenant badge count derived by watching that status.
 */
#include "modules/documents/state/document_sync_providers.h"

#include "modules/documents/state/document_infra_providers.h"
#include "modules/documents/sync/document_sync_status.h"

namespace velmora {

const platform::Provider<std::shared_ptr<LocalDocumentManager>> localDocumentManagerProvider(
    [](platform::Ref&) { return std::make_shared<LocalDocumentManager>(); },
    platform::ProviderOptions{.name = "localDocumentManagerProvider", .keepAlive = true});

const platform::FutureProviderFamily<DocumentSyncStatus, int64_t> documentSyncStatusProvider(
    [](platform::Ref& ref, const int64_t& tenantId) -> QCoro::Task<DocumentSyncStatus> {
      auto manager = ref.read(localDocumentManagerProvider);
      // A handle to this provider's own element is held across the await, so mounted() can still
      // be asked afterwards.
      auto handle = ref.shared_from_this();
      const auto repository = co_await ref.future(documentRepositoryProvider);
      // If the element was disposed while the repository loaded, an empty status is returned
      // instead of building one.
      if (!handle->mounted()) co_return DocumentSyncStatus{};
      co_return co_await DocumentSyncStatusBuilder::build(manager, repository, tenantId);
    },
    platform::ProviderOptions{.name = "documentSyncStatusProvider"});

const platform::ProviderFamily<std::optional<int>, int64_t> documentSyncIssueBadgeCountProvider(
    [](platform::Ref& ref, const int64_t& tenantId) -> std::optional<int> {
      // Watching makes the count recompute whenever the status changes; while the status has no
      // value, valueOrNull() gives null and the count is nullopt.
      const auto& status = ref.watch(documentSyncStatusProvider(tenantId));
      const DocumentSyncStatus* value = status.valueOrNull();
      return value ? DocumentSyncStatusBuilder::badgeCount(*value) : std::nullopt;
    },
    platform::ProviderOptions{.name = "documentSyncIssueBadgeCountProvider"});

}  // namespace velmora
