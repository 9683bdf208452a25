/*
 * Implements the derived queries, equality and debug text of SearchInputState, the value the
 * search notifier republishes on each change. The filter accessors read only the entries of the
 * selected category, so entries kept for other categories never count as active. The three text
 * filters are trimmed before any emptiness test. Equality compares every field, and result lists
 * are compared by the values they point to, so two states built from equal but separately
 * allocated results still compare equal. toString renders the fields in declaration order through
 * small local formatters for booleans, filter values and result lists.
 */
#include "modules/search/state/search_input_state.h"

#include <QStringList>

#include "modules/search/domain/search_filter_value_text.h"
#include "modules/search/domain/search_text.h"

namespace velmora {
namespace {

QString boolText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// An empty value prints as "empty", while a non-empty value without backend text prints as an
// empty string, so the two cases stay apart in logs.
QString valueText(const SearchFilterValue& value) {
  return value.isEmpty() ? QStringLiteral("empty")
                         : SearchFilterValueText::toBackendText(value).value_or(QString());
}

// A null pointer prints as "null" instead of being dereferenced; e.g. a list whose second result
// is null gives "[<first>, null]".
QString resultsText(const std::vector<ResultModelPtr>& results) {
  QStringList items;
  for (const ResultModelPtr& result : results)
    items << (result ? result->toString() : QStringLiteral("null"));
  return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Compares element by element in order. The same pointer, including both null, counts as equal;
// otherwise both must be non-null and equal by value. Lists of different length, or with the same
// results in another order, are unequal.
bool sameResults(const std::vector<ResultModelPtr>& a, const std::vector<ResultModelPtr>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    if (!a[i] || !b[i] || !(*a[i] == *b[i])) return false;
  }
  return true;
}

// A function-local static, so selectedEntries can hand out a reference that outlives the call even
// when there are no entries.
const std::vector<SearchFilterEntry>& noEntries() {
  static const std::vector<SearchFilterEntry> none;
  return none;
}

}  // namespace

QString searchOverlayPanelName(SearchOverlayPanel panel) {
  return panel == SearchOverlayPanel::filters ? QStringLiteral("SearchOverlayPanel.filters")
                                              : QStringLiteral("SearchOverlayPanel.quickResults");
}

// Both "no category selected" and "category missing from the map" yield the shared empty vector.
// Otherwise the reference points into the state's own map and stays valid only while that map is
// unchanged.
const std::vector<SearchFilterEntry>& SearchInputState::selectedEntries() const {
  if (!selectedCategory) return noEntries();
  const auto it = filterEntriesByCategory.find(*selectedCategory);
  return it == filterEntriesByCategory.end() ? noEntries() : it->second;
}

QString SearchInputState::containsText() const {
  return SearchText::trim(containsFilter.text().value_or(QString()));
}
QString SearchInputState::notContainsText() const {
  return SearchText::trim(notContainsFilter.text().value_or(QString()));
}
QString SearchInputState::fileContentsText() const {
  return SearchText::trim(fileContentsFilter.text().value_or(QString()));
}

bool SearchInputState::isFileContentsFilterActive() const {
  // Comparing the optional with an enumerator is false when no category is selected, so this
  // filter only counts under documents.
  return selectedCategory == SearchCategory::documents && isFileContentsFilterAdded &&
         !fileContentsText().isEmpty();
}

bool SearchInputState::hasActiveFilters() const {
  // The text filters are tested first. After them, only entries of the selected category with a
  // non-null, non-empty value count; an entry without a value, or with an empty one, is ignored.
  if (isFileContentsFilterActive() || !containsText().isEmpty() || !notContainsText().isEmpty()) return true;
  for (const SearchFilterEntry& entry : selectedEntries())
    if (entry.value && !entry.value->isEmpty()) return true;
  return false;
}

// Results go through sameResults, so they are compared by value rather than by pointer identity.
bool SearchInputState::operator==(const SearchInputState& other) const {
  return isOverlayOpen == other.isOverlayOpen && activePanel == other.activePanel &&
         hasInvalidQueryFilter == other.hasInvalidQueryFilter && query == other.query &&
         selectedCategory == other.selectedCategory && availableCategories == other.availableCategories &&
         filterEntriesByCategory == other.filterEntriesByCategory && containsFilter == other.containsFilter &&
         notContainsFilter == other.notContainsFilter &&
         isFileContentsFilterAdded == other.isFileContentsFilterAdded &&
         fileContentsFilter == other.fileContentsFilter && sameResults(recentResults, other.recentResults) &&
         recentResultsFailed == other.recentResultsFailed && sameResults(quickResults, other.quickResults) &&
         sameResults(inlineResults, other.inlineResults) && hasCommittedSearch == other.hasCommittedSearch &&
         isLoading == other.isLoading && errorMessage == other.errorMessage;
}

QString SearchInputState::toString() const {
  QStringList categories;
  for (SearchCategory category : availableCategories) categories << searchCategoryName(category);
  QStringList groups;
  // Each category prints as "name: [id=value, …]", and an entry without a value prints "none",
  // e.g. "…: [3=none]".
  for (const auto& [category, entries] : filterEntriesByCategory) {
    QStringList fields;
    for (const SearchFilterEntry& entry : entries)
      fields << QString::number(entry.field.id) + QLatin1Char('=') +
                    (entry.value ? valueText(*entry.value) : QStringLiteral("none"));
    groups << searchCategoryName(category) + QStringLiteral(": [") + fields.join(QStringLiteral(", ")) +
                  QLatin1Char(']');
  }
  // A missing category or error message prints as "null".
  return QStringLiteral("SearchInputState(isOverlayOpen: ") + boolText(isOverlayOpen) +
         QStringLiteral(", activePanel: ") + searchOverlayPanelName(activePanel) +
         QStringLiteral(", hasInvalidQueryFilter: ") + boolText(hasInvalidQueryFilter) +
         QStringLiteral(", query: ") + query + QStringLiteral(", selectedCategory: ") +
         (selectedCategory ? searchCategoryName(*selectedCategory) : QStringLiteral("null")) +
         QStringLiteral(", availableCategories: [") + categories.join(QStringLiteral(", ")) +
         QStringLiteral("], filterEntriesByCategory: {") + groups.join(QStringLiteral(", ")) +
         QStringLiteral("}, containsFilter: ") + valueText(containsFilter) +
         QStringLiteral(", notContainsFilter: ") + valueText(notContainsFilter) +
         QStringLiteral(", isFileContentsFilterAdded: ") + boolText(isFileContentsFilterAdded) +
         QStringLiteral(", fileContentsFilter: ") + valueText(fileContentsFilter) +
         QStringLiteral(", recentResults: ") + resultsText(recentResults) +
         QStringLiteral(", recentResultsFailed: ") + boolText(recentResultsFailed) +
         QStringLiteral(", quickResults: ") + resultsText(quickResults) +
         QStringLiteral(", inlineResults: ") + resultsText(inlineResults) +
         QStringLiteral(", hasCommittedSearch: ") + boolText(hasCommittedSearch) +
         QStringLiteral(", isLoading: ") + boolText(isLoading) + QStringLiteral(", errorMessage: ") +
         errorMessage.value_or(QStringLiteral("null")) + QLatin1Char(')');
}

}  // namespace velmora
