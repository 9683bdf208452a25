#pragma once

#include <optional>
#include <vector>

#include <QSet>
#include <QString>

#include "core/results/search_category.h"
#include "modules/search/models/parsed_search_filter.h"
#include "modules/search/models/parsed_search_query.h"
#include "modules/search/models/search_filter_entry.h"
#include "modules/search/models/search_filter_value.h"

namespace velmora {

// The filter entries of a category after a search text was applied to them, with the contained
// and excluded texts as filter values (the empty value when there is no such text).
struct AppliedSearchQuery {
  SearchFilterEntriesByCategory entries;
  SearchFilterValue containsFilter;
  SearchFilterValue notContainsFilter;

  bool operator==(const AppliedSearchQuery&) const = default;
};

// Where the search text meets the filter fields of the selected category.
class SearchQueryFilters {
 public:
  // The keys that may be written as key:value in the text of a category: the search keys of its
  // entries, without empty ones. No category: none.
  static QSet<QString> allowedKeys(const SearchFilterEntriesByCategory& entries,
                                   std::optional<SearchCategory> category);

  // The filters to write into the text for the entries of a category: every entry with a search
  // key and a value that has a query text, in entry order.
  static std::vector<ParsedSearchFilter> queryFiltersOf(const std::vector<SearchFilterEntry>& entries);

  // Fills the keyed entries of the category from the parsed filters: every entry with a search
  // key first gets the empty value, then the value of the (last) filter with its key, converted
  // by the field's type. Entries without a key and the other categories are left alone.
  static AppliedSearchQuery applyParsedQuery(const SearchFilterEntriesByCategory& entries,
                                             std::optional<SearchCategory> category,
                                             const ParsedSearchQuery& parsed);
};

}  // namespace velmora
