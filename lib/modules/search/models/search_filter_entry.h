#pragma once

#include <map>
#include <optional>
#include <vector>

#include "core/models/field_model.h"
#include "core/results/search_category.h"
#include "modules/search/models/search_filter_value.h"

namespace velmora {

// One filterable field of a search category and its value (none until one is set).
struct SearchFilterEntry {
  FieldModel field;
  std::optional<SearchFilterValue> value;

  // A copy with the given value; without one the copy keeps the current value.
  SearchFilterEntry copyWith(std::optional<SearchFilterValue> newValue = std::nullopt) const {
    return SearchFilterEntry{field, newValue ? std::move(newValue) : value};
  }

  bool operator==(const SearchFilterEntry&) const = default;
};

// The filter fields of every category, each list in the user's order.
using SearchFilterEntriesByCategory = std::map<SearchCategory, std::vector<SearchFilterEntry>>;

}  // namespace velmora
