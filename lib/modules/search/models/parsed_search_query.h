#pragma once

#include <vector>

#include <QString>

#include "modules/search/models/parsed_search_filter.h"

namespace velmora {

// A search text taken apart: the words and phrases to find, the words to exclude and the
// key:value filters, in the order of the text. `rawQuery` is the text sent as free text: the
// contained text followed by every excluded word with a leading "-"; filters are not part of it.
struct ParsedSearchQuery {
  QString rawQuery;
  QString containsText;
  QString notContainsText;
  std::vector<ParsedSearchFilter> filters;

  bool operator==(const ParsedSearchQuery&) const = default;

  // "ParsedSearchQuery(rawQuery: …, containsText: …, notContainsText: …, filters: […])"
  QString toString() const;
};

}  // namespace velmora
