/*
 * Loads a folder's documents for a tenant-and-folder key through the repository. build() serves
 * the first load, and reload() repeats the same load while keeping the earlier value attached as
 * the previous state.
 */
#include "modules/documents/state/documents_by_folder_provider.h"

#include <stdexcept>

#include "modules/documents/state/document_infra_providers.h"

namespace velmora {

QCoro::Task<FolderDocuments> DocumentsByFolder::load() {
  auto self = keepSelf();
  auto repository = co_await ref().future(documentRepositoryProvider);
  const auto result = co_await repository->queryDocumentsByFolder(key_.tenantId, key_.id);
  if (result.isFailure()) {
    const auto message = result.message();
    // An empty failure message falls back to the fixed text; in reload() this throw is caught
    // below and becomes the error state.
    throw std::runtime_error(message && !message->isEmpty() ? message->toStdString()
                                                            : std::string("Dokumente konnten nicht geladen werden."));
  }
  // A success without data yields an empty list, so the shared value is never null.
  co_return std::make_shared<const std::vector<DocumentModel>>(result.data().value_or(std::vector<DocumentModel>{}));
}

QCoro::Task<FolderDocuments> DocumentsByFolder::build() { co_return co_await load(); }

QCoro::Task<void> DocumentsByFolder::reload() {
  auto self = keepSelf();
  using Value = platform::AsyncValue<FolderDocuments>;
  setState(Value::loading().withPrevious(state()));
  try {
    auto documents = co_await load();
    // The notifier may have been disposed during the load, so the state is set only while it is
    // mounted.
    if (!mounted()) co_return;
    setState(Value::data(std::move(documents)));
  } catch (...) {
    if (!mounted()) co_return;
    // The error state also keeps the previous value, so the last list stays available beside the
    // error.
    setState(Value::error(std::current_exception()).withPrevious(state()));
  }
}

const platform::AsyncNotifierProviderFamily<DocumentsByFolder, DocumentStoreKey> documentsByFolderProvider(
    platform::ProviderOptions{.name = "documentsByFolderProvider"});

}  // namespace velmora
