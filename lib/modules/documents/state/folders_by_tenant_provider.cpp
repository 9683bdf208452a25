/*
 * Loads a tenant's folder list from the document repository and keeps out every folder removed by
 * id, together with all folders below it. Both loading paths pass the server's list through
 * withoutDeletedFolders with removedIds_. build clears that set before loading; reload keeps the
 * set and shows the previous list while it loads. removeFolder records an id and filters the
 * current list in place, so the folder stays hidden across reloads until the next build.
 */
#include "modules/documents/state/folders_by_tenant_provider.h"

#include <deque>
#include <stdexcept>
#include <unordered_map>

#include "modules/documents/state/document_infra_providers.h"

namespace velmora {

std::vector<DocumentFolder> FoldersByTenant::withoutDeletedFolders(const std::vector<DocumentFolder>& folders,
                                                                   const std::unordered_set<int64_t>& removedIds) {
  // With no removals the list is returned as a copy, without building the child map.
  if (removedIds.empty()) return folders;
  // Maps each parent id to its child ids, so the queue below walks down from every removed id;
  // root folders add no entry.
  std::unordered_map<int64_t, std::vector<int64_t>> children;
  for (const auto& folder : folders) {
    if (!folder.isRoot()) children[*folder.parentId].push_back(folder.id);
  }
  std::unordered_set<int64_t> collected;
  std::deque<int64_t> pending(removedIds.begin(), removedIds.end());
  while (!pending.empty()) {
    const int64_t id = pending.front();
    pending.pop_front();
    if (!collected.insert(id).second) continue;  // already seen: a cycle or a repeated id
    const auto it = children.find(id);
    if (it == children.end()) continue;
    for (const int64_t child : it->second) pending.push_back(child);
  }
  // Example: folders 1 (root), 2 (parent 1), 3 (parent 2) and 4 (parent 1), with 2 removed: the
  // walk collects {2, 3} and keeps 1 and 4 in their input order.
  std::vector<DocumentFolder> kept;
  kept.reserve(folders.size());
  for (const auto& folder : folders)
    if (!collected.count(folder.id)) kept.push_back(folder);
  return kept;
}

QCoro::Task<std::vector<DocumentFolder>> FoldersByTenant::loadFolders() {
  auto self = keepSelf();
  auto repository = co_await ref().future(documentRepositoryProvider);
  const auto result = co_await repository->queryStreamDocumentFoldersByTenantAsync(tenantId_);
  if (result.isFailure()) {
    const auto message = result.message();
    // An empty server message counts as none, so the fixed text is thrown instead.
    throw std::runtime_error(message && !message->isEmpty() ? message->toStdString()
                                                            : std::string("Ordner konnten nicht geladen werden."));
  }
  // removedIds_ is read after the awaits, so a removal made while the request runs is applied to
  // its result.
  co_return withoutDeletedFolders(result.data().value_or(std::vector<DocumentFolder>{}), removedIds_);
}

QCoro::Task<std::vector<DocumentFolder>> FoldersByTenant::build() {
  // A build starts the store afresh (first use, invalidation): earlier removals are forgotten,
  // the server's list no longer holds them.
  removedIds_.clear();
  co_return co_await loadFolders();
}

QCoro::Task<void> FoldersByTenant::reload() {
  auto self = keepSelf();
  setState(platform::AsyncValue<std::vector<DocumentFolder>>::loading().withPrevious(state()));
  try {
    auto folders = co_await loadFolders();
    // The notifier may have been disposed during the await; then no state is set.
    if (!mounted()) co_return;
    setState(platform::AsyncValue<std::vector<DocumentFolder>>::data(std::move(folders)));
  } catch (...) {
    if (!mounted()) co_return;
    setState(platform::AsyncValue<std::vector<DocumentFolder>>::error(std::current_exception()).withPrevious(state()));
  }
}

void FoldersByTenant::removeFolder(int64_t folderId) {
  // The id is recorded before the state checks, so even while unmounted or loading, later loads
  // filter it.
  if (!removedIds_.insert(folderId).second) return;
  if (!mounted()) return;
  const auto& current = state();
  // A list that is not yet loaded is left alone; its pending load reads removedIds_ when it ends.
  if (current.isLoading() || current.hasError() || !current.hasValue()) return;
  setState(platform::AsyncValue<std::vector<DocumentFolder>>::data(
      withoutDeletedFolders(*current.valueOrNull(), removedIds_)));
}

const platform::AsyncNotifierProviderFamily<FoldersByTenant, int64_t> foldersByTenantProvider(
    platform::ProviderOptions{.name = "foldersByTenantProvider"});

}  // namespace velmora
