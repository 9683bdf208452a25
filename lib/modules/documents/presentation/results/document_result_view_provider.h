#pragma once

#include <cstdint>
#include <optional>

#include "core/results/base_result_view_notifier.h"
#include "core/results/result_view_key.h"
#include "modules/documents/models/document_model.h"
#include "modules/documents/models/result_document_model.h"
#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"
#include "platform/state/providers.h"

namespace velmora {

using DocumentResultViewState = GenericResultViewState<ResultDocumentModel>;

// The documents of the folder a key names, as result items; an empty list for any other node.
// Follows the folder's document store (reloads, pushed changes); when a new list of the folder
// selected in the tree no longer holds the selected document, the selection is cleared.
class DocumentResultList : public BaseResultViewNotifier<ResultDocumentModel> {
 public:
  using BaseResultViewNotifier::BaseResultViewNotifier;

 protected:
  QCoro::Task<State> buildForKey(const ResultViewKey& key) override;

 private:
  void clearSelectionWhenGone(const ResultViewKey& key, const std::vector<DocumentModel>& documents);
};

extern const platform::AsyncNotifierProviderFamily<DocumentResultList, ResultViewKey>
    documentResultListProvider;

// The document selected in the tenant's list, or none.
class DocumentResultListSelection : public platform::Notifier<std::optional<ResultDocumentModel>> {
 public:
  explicit DocumentResultListSelection(int64_t) {}
  std::optional<ResultDocumentModel> build() override { return std::nullopt; }
  void selectResult(std::optional<ResultDocumentModel> item) { setState(std::move(item)); }
  void clear() {
    if (state()) setState(std::nullopt);
  }
};

extern const platform::NotifierProviderFamily<DocumentResultListSelection, int64_t>
    documentResultListSelectionProvider;

// Whether the list of the folder selected in the tenant's tree has at least one document.
extern const platform::ProviderFamily<bool, int64_t> documentResultListHasResultsProvider;

// The document of the tenant's selected result, or none.
extern const platform::ProviderFamily<std::optional<DocumentModel>, int64_t> currentDocumentProvider;

}  // namespace velmora
