#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "core/results/result_model.h"
#include "core/results/search_category.h"
#include "modules/search/models/search_filter_entry.h"
#include "modules/search/models/search_filter_value.h"

namespace velmora {

// Which face the panel under the search box shows.
enum class SearchOverlayPanel { quickResults = 0, filters = 1 };

// Everything the global search knows between keystrokes: the text in the box, the category, the
// filter fields per category with their values, the contained, excluded and file-contents texts,
// the three result lists and the overlay's panel. A value: the notifier publishes a new one for
// every change.
struct SearchInputState {
  bool isOverlayOpen = false;
  SearchOverlayPanel activePanel = SearchOverlayPanel::quickResults;
  bool hasInvalidQueryFilter = false;
  QString query;
  std::optional<SearchCategory> selectedCategory;
  std::vector<SearchCategory> availableCategories;
  SearchFilterEntriesByCategory filterEntriesByCategory;
  SearchFilterValue containsFilter;
  SearchFilterValue notContainsFilter;
  bool isFileContentsFilterAdded = false;
  SearchFilterValue fileContentsFilter;
  std::vector<ResultModelPtr> recentResults;
  // The recent hits could not be read (they are empty then, not because the user has none).
  bool recentResultsFailed = false;
  std::vector<ResultModelPtr> quickResults;
  std::vector<ResultModelPtr> inlineResults;
  bool hasCommittedSearch = false;
  bool isLoading = false;
  std::optional<QString> errorMessage;

  // The entries of the selected category (none without a category).
  const std::vector<SearchFilterEntry>& selectedEntries() const;
  // Whether the file-contents filter takes part: documents selected, row shown, text not empty.
  bool isFileContentsFilterActive() const;
  // The contained, excluded or file-contents text, trimmed (empty when none).
  QString containsText() const;
  QString notContainsText() const;
  QString fileContentsText() const;
  // A filter the box's text does not show: file contents, contained or excluded text, or an
  // entry of the selected category with a value.
  bool hasActiveFilters() const;

  bool operator==(const SearchInputState& other) const;

  // "SearchInputState(isOverlayOpen: false, activePanel: …, …)"
  QString toString() const;
};

QString searchOverlayPanelName(SearchOverlayPanel panel);

}  // namespace velmora
