#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_folder.h"
#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The folders of a tenant (action 121), without the folders removed by pushes and their
// descendants. Loading fails with the failure's message, or "Ordner konnten nicht geladen
// werden." when it has none.
class FoldersByTenant : public platform::AsyncNotifier<std::vector<DocumentFolder>> {
 public:
  explicit FoldersByTenant(int64_t tenantId) : tenantId_(tenantId) {}

  // Loads the list; an invalidated store starts without removed ids.
  QCoro::Task<std::vector<DocumentFolder>> build() override;

  // Loads again, keeping the current list while loading and the removed ids.
  QCoro::Task<void> reload();
  // Drops the folder and every folder below it from the current list; the id stays removed for
  // later loads. A second removal of the same id does nothing; a loading or failed state stays.
  void removeFolder(int64_t folderId);

  // The folders whose id is not in `removedIds` and not below one of them. Parent links that
  // form a cycle end the walk; the order of `folders` is kept.
  static std::vector<DocumentFolder> withoutDeletedFolders(const std::vector<DocumentFolder>& folders,
                                                           const std::unordered_set<int64_t>& removedIds);

 private:
  QCoro::Task<std::vector<DocumentFolder>> loadFolders();

  int64_t tenantId_;
  std::unordered_set<int64_t> removedIds_;
};

extern const platform::AsyncNotifierProviderFamily<FoldersByTenant, int64_t> foldersByTenantProvider;

}  // namespace velmora
