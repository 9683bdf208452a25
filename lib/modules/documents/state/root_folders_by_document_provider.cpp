/*
 * Loads the root folder that holds a document, with the key's id passed as the document id. A
 * failed result and a successful one without data both throw, carrying the repository's message
 * unless that message is missing or empty.
 */
#include "modules/documents/state/root_folders_by_document_provider.h"

#include <stdexcept>

#include "modules/documents/state/document_infra_providers.h"

namespace velmora {

QCoro::Task<DocumentFolder> RootFoldersByDocument::build() {
  auto self = keepSelf();
  auto repository = co_await ref().future(documentRepositoryProvider);
  const auto result = co_await repository->queryRootFolderByDocumentId(key_.tenantId, key_.id);
  // A success with no folder is handled as a failure, so callers never receive an empty folder.
  if (result.isFailure() || !result.data()) {
    const auto message = result.message();
    throw std::runtime_error(message && !message->isEmpty() ? message->toStdString()
                                                            : std::string("Root-Ordner konnte nicht geladen werden."));
  }
  co_return *result.data();
}

const platform::AsyncNotifierProviderFamily<RootFoldersByDocument, DocumentStoreKey> rootFoldersByDocumentProvider(
    platform::ProviderOptions{.name = "rootFoldersByDocumentProvider"});

}  // namespace velmora
