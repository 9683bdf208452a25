/*
 * Loads the tenants a root folder can be shared with, and lets the page swap one tenant's option
 * in the loaded list without asking the server again. A failure, or a success without data, throws
 * the repository's message, or the fallback text when that message is blank.
 */
#include "modules/documents/state/tenant_shares_by_root_folder_provider.h"

#include <stdexcept>

#include "modules/documents/data/document_repository.h"
#include "modules/documents/state/document_infra_providers.h"

namespace velmora {

QCoro::Task<std::vector<DocumentFolderRootTenantOptions>> TenantSharesByRootFolder::build() {
  auto self = keepSelf();
  auto repository = co_await ref().future(documentRepositoryProvider);
  const auto result = co_await repository->queryStreamSharedRootTenantOptionsStream(key_.tenantId, key_.id);
  if (result.isFailure() || !result.data()) {
    const auto message = result.message();
    // A message of only whitespace counts as none.
    throw std::runtime_error(message && !message->trimmed().isEmpty()
                                 ? message->toStdString()
                                 : std::string("Freigaben konnten nicht geladen werden."));
  }
  co_return *result.data();
}

// Edits a copy of the current list and sets it as new data only when some entry matched, so an
// unknown tenant notifies no one.
void TenantSharesByRootFolder::replaceOption(const DocumentFolderRootTenantOptions& option) {
  const auto* current = state().valueOrNull();
  // With no list loaded there is nothing to change.
  if (!current) return;
  std::vector<DocumentFolderRootTenantOptions> next = *current;
  bool found = false;
  for (auto& entry : next) {
    // Every entry with the option's tenant id is replaced, not just the first one.
    if (entry.tenantId != option.tenantId) continue;
    entry = option;
    found = true;
  }
  if (!found) return;
  setState(platform::AsyncValue<std::vector<DocumentFolderRootTenantOptions>>::data(std::move(next)));
}

const platform::AsyncNotifierProviderFamily<TenantSharesByRootFolder, DocumentStoreKey>
    tenantSharesByRootFolderProvider(platform::ProviderOptions{.name = "tenantSharesByRootFolderProvider"});

}  // namespace velmora
