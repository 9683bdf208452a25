#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/models/txt_model.h"
#include "core/results/search_category.h"
#include "modules/search/models/search_filter_entry.h"

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// The entries after option filters typed as text were looked up in their code tables, and
// whether one of them matched no entry there (it then stays as plain text).
struct QueryComboFilterResolution {
  SearchFilterEntriesByCategory entries;
  bool hasInvalidQueryFilter = false;

  bool operator==(const QueryComboFilterResolution&) const = default;
};

// The code-table entries of one kind ("hhbw_status", ...).
using SearchTxtLookup = std::function<QCoro::Task<std::vector<TxtModel>>(const QString& kind)>;

// Turns an option typed as text ("basel") into the code-table entry it names ("Basel", id 12).
class QueryComboFilterResolver {
 public:
  // Resolves the option entries of the selected category whose value is a text without an option
  // id. A code table that cannot be read counts as one without a match. No category: the entries
  // come back unchanged and nothing is invalid.
  static QCoro::Task<QueryComboFilterResolution> resolveQueryComboFilters(
      SearchFilterEntriesByCategory entries, std::optional<SearchCategory> category, SearchTxtLookup lookup);

  // The first entry whose name, trimmed, equals the typed text in any letter case.
  static std::optional<TxtModel> findTxtByName(const std::vector<TxtModel>& txts, const QString& typed);

  // Reads the code tables through `txtsProvider` of the container, which must outlive the lookups.
  static SearchTxtLookup txtLookupOf(platform::ProviderContainer& container);
};

}  // namespace velmora
