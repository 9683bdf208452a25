#include "modules/search/domain/query_combo_filter_resolver.h"

#include "core/store/store_provider.h"
#include "modules/search/domain/search_field_type.h"
#include "modules/search/domain/search_text.h"
#include "platform/state/provider_container.h"
#include "platform/state/provider_errors.h"
#include "platform/state/scope_handle.h"

namespace velmora {

namespace {

// The typed text of an entry that still needs its code-table id, or none.
std::optional<QString> unresolvedOptionText(const SearchFilterEntry& entry) {
  if (!entry.value || entry.value->isEmpty()) return std::nullopt;
  if (searchFieldTypeOf(entry.field) != SearchFieldType::option) return std::nullopt;
  if (entry.value->optionId()) return std::nullopt;
  const QString typed = SearchText::trim(entry.value->text().value_or(QString()));
  if (typed.isEmpty()) return std::nullopt;
  if (SearchText::trim(entry.field.fieldSys).isEmpty()) return std::nullopt;
  return typed;
}

// A plain function, so that the coroutine frame owns its arguments. The lookup may be asked after
// an earlier one waited, when a sign-out may have ended the scope.
QCoro::Task<std::vector<TxtModel>> readTxts(platform::ScopeHandle scope, QString kind) {
  platform::ProviderContainer* container = scope.container();
  if (!container) throw platform::ProviderDisposedError("the scope of the search has ended");
  co_return co_await container->future(txtsProvider(kind));
}

}  // namespace

std::optional<TxtModel> QueryComboFilterResolver::findTxtByName(const std::vector<TxtModel>& txts,
                                                                const QString& typed) {
  const QString wanted = SearchText::trim(typed).toLower();
  for (const auto& txt : txts) {
    if (SearchText::trim(txt.txtName).toLower() == wanted) return txt;
  }
  return std::nullopt;
}

QCoro::Task<QueryComboFilterResolution> QueryComboFilterResolver::resolveQueryComboFilters(
    SearchFilterEntriesByCategory entries, std::optional<SearchCategory> category, SearchTxtLookup lookup) {
  QueryComboFilterResolution result{std::move(entries), false};
  if (!category) co_return result;
  const auto it = result.entries.find(*category);
  if (it == result.entries.end()) co_return result;

  // Resolved into a copy of the list, so that no reference into the map lives across a suspension.
  std::vector<SearchFilterEntry> list = it->second;
  for (auto& entry : list) {
    const auto typed = unresolvedOptionText(entry);
    if (!typed) continue;
    std::vector<TxtModel> txts;
    try {
      txts = co_await lookup(SearchText::trim(entry.field.fieldSys));
    } catch (...) {
      // An unreadable code table leaves the text unresolved, like a text that names no entry.
    }
    if (const auto txt = findTxtByName(txts, *typed)) {
      entry = entry.copyWith(SearchFilterValue::ofOption(*typed, QString::number(txt->id)));
    } else {
      result.hasInvalidQueryFilter = true;
    }
  }
  result.entries[*category] = std::move(list);
  co_return result;
}

SearchTxtLookup QueryComboFilterResolver::txtLookupOf(platform::ProviderContainer& container) {
  return [scope = platform::ScopeHandle(container)](const QString& kind) { return readTxts(scope, kind); };
}

}  // namespace velmora
