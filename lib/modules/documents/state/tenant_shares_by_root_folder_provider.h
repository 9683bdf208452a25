#pragma once

#include <vector>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_folder_root_tenant_options.h"
#include "modules/documents/state/documents_by_folder_provider.h"
#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The tenants a root folder can be shared with, each with whether it is shared (action 125); the
// key is the owning tenant and the root folder. Loading fails with the server's message, or
// "Freigaben konnten nicht geladen werden." when it has none.
class TenantSharesByRootFolder
    : public platform::AsyncNotifier<std::vector<DocumentFolderRootTenantOptions>> {
 public:
  explicit TenantSharesByRootFolder(DocumentStoreKey key) : key_(key) {}
  QCoro::Task<std::vector<DocumentFolderRootTenantOptions>> build() override;

  // Puts the option in place of the entry of its tenant; nothing without a list or such an entry.
  void replaceOption(const DocumentFolderRootTenantOptions& option);

 private:
  DocumentStoreKey key_;  // owning tenant and root folder
};

extern const platform::AsyncNotifierProviderFamily<TenantSharesByRootFolder, DocumentStoreKey>
    tenantSharesByRootFolderProvider;

}  // namespace velmora
