/*
 * Loads the documents of a folder as result rows and keeps the tenant's document selection in step
 * with them. DocumentResultList builds one list per ResultViewKey by awaiting the folder's
 * document store; only folder nodes yield rows. Each newly built list of the folder that the tree
 * currently selects is checked against the tenant's selection, which is cleared if its document
 * has gone. The derived providers read the selected group key, the list and the selection to
 * answer whether results exist and which document is current.
 */
#include "modules/documents/presentation/results/document_result_view_provider.h"

#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"
#include "modules/documents/state/documents_by_folder_provider.h"
#include "platform/state/provider_container.h"

namespace velmora {

QCoro::Task<DocumentResultList::State> DocumentResultList::buildForKey(const ResultViewKey& key) {
  auto self = keepSelf();
  std::vector<ResultDocumentModel> results;
  // Any node type other than folder skips the store and yields an empty result list.
  if (key.nodeType == ResultNodeType::folder) {
    const FolderDocuments documents =
        co_await ref().future(documentsByFolderProvider(DocumentStoreKey{key.tenantId, key.nodeId}));
    if (documents) {
      // Skipped once the notifier is no longer mounted, so a late reload does not change the
      // shared selection.
      if (mounted()) clearSelectionWhenGone(key, *documents);
      results = ResultDocumentModel::fromModels(documents);
    }
  }
  // Title and node id come straight from the key, so a folder without documents still yields a
  // valid, empty state.
  co_return State(true, key.title, std::move(results), key.nodeType, std::nullopt, key.nodeId);
}

void DocumentResultList::clearSelectionWhenGone(const ResultViewKey& key,
                                                const std::vector<DocumentModel>& documents) {
  platform::ProviderContainer& container = ref().container();
  // Only the list of the folder selected in the tree decides about the selection.
  const std::optional<ResultViewKey> shown = container.read(documentSelectedGroupKeyProvider(key.tenantId));
  // Lists built for other folders (for example while prefetching) return here and never touch the
  // selection.
  if (!shown || shown->nodeType != ResultNodeType::folder || shown->nodeId != key.nodeId) return;
  const std::optional<ResultDocumentModel> selected =
      container.read(documentResultListSelectionProvider(key.tenantId));
  if (!selected) return;
  // Example: selected document id 7 in a new list {3, 7} returns here and keeps it; in {3, 5} the
  // loop ends and the selection is cleared.
  for (const DocumentModel& document : documents)
    if (document.id == selected->model().id) return;
  container.notifier(documentResultListSelectionProvider(key.tenantId)).clear();
}

const platform::AsyncNotifierProviderFamily<DocumentResultList, ResultViewKey> documentResultListProvider(
    platform::ProviderOptions{.name = "documentResultListProvider"});

// Keyed by tenant only, so one selection is shared by every folder list of that tenant.
const platform::NotifierProviderFamily<DocumentResultListSelection, int64_t>
    documentResultListSelectionProvider(platform::ProviderOptions{
        .name = "documentResultListSelectionProvider", .keepAlive = true});

const platform::ProviderFamily<bool, int64_t> documentResultListHasResultsProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      const std::optional<ResultViewKey> key = ref.watch(documentSelectedGroupKeyProvider(tenantId));
      // No folder selected in the tree means no results.
      if (!key) return false;
      const auto list = ref.watch(documentResultListProvider(*key));
      const DocumentResultViewState* value = list.valueOrNull();
      // False both while the list has no value yet and when the loaded list is empty.
      return value && !value->results().empty();
    },
    platform::ProviderOptions{.name = "documentResultListHasResultsProvider"});

// Recomputed whenever the selection notifier changes, because it is watched.
const platform::ProviderFamily<std::optional<DocumentModel>, int64_t> currentDocumentProvider(
    [](platform::Ref& ref, const int64_t& tenantId) -> std::optional<DocumentModel> {
      const std::optional<ResultDocumentModel>& selected =
          ref.watch(documentResultListSelectionProvider(tenantId));
      if (!selected) return std::nullopt;
      return selected->model();
    },
    platform::ProviderOptions{.name = "currentDocumentProvider"});

}  // namespace velmora
