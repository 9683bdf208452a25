#pragma once

#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_folder.h"
#include "modules/documents/state/documents_by_folder_provider.h"

namespace velmora {

// The root folder that holds a document (action 109); the key's id is the document id. Loading
// fails with the failure's message, or "Root-Ordner konnte nicht geladen werden." when it has
// none.
class RootFoldersByDocument : public platform::AsyncNotifier<DocumentFolder> {
 public:
  explicit RootFoldersByDocument(DocumentStoreKey key) : key_(key) {}
  QCoro::Task<DocumentFolder> build() override;

 private:
  DocumentStoreKey key_;  // tenant and document
};

extern const platform::AsyncNotifierProviderFamily<RootFoldersByDocument, DocumentStoreKey>
    rootFoldersByDocumentProvider;

}  // namespace velmora
