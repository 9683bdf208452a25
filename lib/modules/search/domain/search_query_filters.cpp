/*
 * Connects the parsed search text to the filter entries of the selected category. allowedKeys
 * gives the parser its keys, and queryFiltersOf turns entries back into key:value pairs for the
 * text. applyParsedQuery writes parsed values into a copy of the entries. All three match entries
 * by the same trimmed, lower-case search key.
 */
#include "modules/search/domain/search_query_filters.h"

#include <QHash>

#include "modules/search/domain/search_field_type.h"
#include "modules/search/domain/search_filter_value_text.h"
#include "modules/search/domain/search_text.h"

namespace velmora {

namespace {

// An empty contained or excluded text becomes the empty value, not a text value holding an empty
// string.
SearchFilterValue textValueOrEmpty(const QString& text) {
  return text.isEmpty() ? SearchFilterValue::empty() : SearchFilterValue::ofText(text);
}

}  // namespace

QSet<QString> SearchQueryFilters::allowedKeys(const SearchFilterEntriesByCategory& entries,
                                              std::optional<SearchCategory> category) {
  QSet<QString> keys;
  if (!category) return keys;
  const auto it = entries.find(*category);
  if (it == entries.end()) return keys;
  for (const auto& entry : it->second) {
    const QString key = searchKeyOf(entry.field);
    if (!key.isEmpty()) keys.insert(key);
  }
  return keys;
}

std::vector<ParsedSearchFilter> SearchQueryFilters::queryFiltersOf(
    const std::vector<SearchFilterEntry>& entries) {
  std::vector<ParsedSearchFilter> filters;
  for (const auto& entry : entries) {
    const QString key = searchKeyOf(entry.field);
    // An entry without a key cannot be written as key:value. A value with no query text is also
    // left out.
    if (key.isEmpty() || !entry.value) continue;
    if (auto text = SearchFilterValueText::toQueryText(*entry.value)) {
      filters.push_back(ParsedSearchFilter{key, std::move(*text)});
    }
  }
  return filters;
}

AppliedSearchQuery SearchQueryFilters::applyParsedQuery(const SearchFilterEntriesByCategory& entries,
                                                        std::optional<SearchCategory> category,
                                                        const ParsedSearchQuery& parsed) {
  // The contains and not-contains values are set even without a category, since they do not depend
  // on the entries.
  AppliedSearchQuery result{entries, textValueOrEmpty(parsed.containsText),
                            textValueOrEmpty(parsed.notContainsText)};
  if (!category) return result;
  const auto it = result.entries.find(*category);
  if (it == result.entries.end()) return result;

  // Parsed keys are normalised the same way as searchKeyOf, so a filter typed as "Status:" reaches
  // the entry keyed "status".
  QHash<QString, QString> valueByKey;  // a key given twice: the later filter wins
  for (const auto& filter : parsed.filters)
    valueByKey.insert(SearchText::trim(filter.key).toLower(), filter.value);

  for (auto& entry : it->second) {
    const QString key = searchKeyOf(entry.field);
    if (key.isEmpty()) continue;
    const auto value = valueByKey.constFind(key);
    // A keyed entry whose key is missing from the text is cleared rather than kept, so deleting
    // key:value from the box removes that filter. A value that does not parse for the field's type
    // also clears the entry.
    entry = entry.copyWith(value == valueByKey.constEnd() ? SearchFilterValue::empty()
                                                          : SearchFilterValueText::fromQueryText(
                                                                searchFieldTypeOf(entry.field), *value));
  }
  return result;
}

}  // namespace velmora
