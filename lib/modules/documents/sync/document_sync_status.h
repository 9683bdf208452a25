#pragma once

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_sync_models.h"
#include "modules/documents/sync/local_document_manager.h"

namespace velmora {

class DocumentRepository;

// The state of a tenant's working copies: found on disk, then compared with the server's versions.
class DocumentSyncStatusBuilder {
 public:
  static QCoro::Task<DocumentSyncStatus> build(std::shared_ptr<LocalDocumentManager> manager,
                                               std::shared_ptr<DocumentRepository> repository, int64_t tenantId);
  // Counts of the items' states (the items are taken as they are).
  static DocumentSyncStatus fromItems(std::vector<DocumentSyncItem> items);
  // The badge: the number of copies that need attention, none when there is none.
  static std::optional<int> badgeCount(const DocumentSyncStatus& status);
  // Overview order: conflict, server newer, locally changed, synchronised; then newest copy first.
  static void sortForOverview(std::vector<DocumentSyncItem>& items);
};

}  // namespace velmora
