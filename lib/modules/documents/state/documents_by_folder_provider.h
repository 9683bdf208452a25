#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_model.h"
#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// A tenant and one of its folders (documents) or documents (root folder): the key of the
// per-item stores.
struct DocumentStoreKey {
  int64_t tenantId = 0;
  int64_t id = 0;
  bool operator==(const DocumentStoreKey&) const = default;
};

}  // namespace velmora

template <>
struct std::hash<velmora::DocumentStoreKey> {
  std::size_t operator()(const velmora::DocumentStoreKey& key) const noexcept {
    return std::hash<int64_t>{}(key.tenantId) * 1000003u ^ std::hash<int64_t>{}(key.id);
  }
};

namespace velmora {

// A folder's documents as loaded, never null. Shared, never copied, by whoever reads them: a
// folder of 100,000 documents is some 40 MB, and a copy of it cost more than the rest of the
// list's first frame.
using FolderDocuments = std::shared_ptr<const std::vector<DocumentModel>>;

// The documents of a folder (filter DOCUMENT). Loading fails with the failure's message, or
// "Dokumente konnten nicht geladen werden." when it has none.
class DocumentsByFolder : public platform::AsyncNotifier<FolderDocuments> {
 public:
  explicit DocumentsByFolder(DocumentStoreKey key) : key_(key) {}
  QCoro::Task<FolderDocuments> build() override;
  // Loads again, keeping the current list while loading.
  QCoro::Task<void> reload();

 private:
  QCoro::Task<FolderDocuments> load();
  DocumentStoreKey key_;  // tenant and folder
};

extern const platform::AsyncNotifierProviderFamily<DocumentsByFolder, DocumentStoreKey> documentsByFolderProvider;

}  // namespace velmora
