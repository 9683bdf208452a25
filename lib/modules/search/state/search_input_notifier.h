#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/models/field_model.h"
#include "core/results/search_category.h"
#include "core/results/search_family_key.h"
#include "modules/search/models/search_filter_value.h"
#include "modules/search/state/search_input_state.h"
#include "platform/state/notifier_provider.h"

namespace velmora::platform {
class ClockTimer;
}

namespace velmora {

class SearchRepository;

// The family key of the search input: the search family of the route and the tenant.
struct SearchInputKey {
  SearchFamilyKey searchKey;
  int64_t tenantId = 0;

  friend bool operator==(const SearchInputKey& a, const SearchInputKey& b) {
    return a.tenantId == b.tenantId && a.searchKey == b.searchKey;
  }
  std::size_t hash() const { return searchKey.hash() ^ (std::hash<int64_t>()(tenantId) << 1); }
};

// Owns the global search between keystrokes (see SearchInputState): it pauses 250 ms after
// typing before the quick search, runs the complete search on submit, searches again when the
// category changes and keeps the user's choice of search fields on the backend. Each kind of
// request (quick, submit, category) has a counter: an answer is published only while its counter
// is unchanged, so an older answer never replaces a newer one; submit and clear make every answer
// in flight stale. Loading and failure are fields of the state, never of the provider.
class SearchInputNotifier : public platform::AsyncNotifier<SearchInputState> {
 public:
  static constexpr int kDebounceMs = 250;
  static constexpr int kQuickPageSize = 10;

  explicit SearchInputNotifier(SearchInputKey key);
  ~SearchInputNotifier() override;

  QCoro::Task<SearchInputState> build() override;

  const SearchInputKey& key() const { return key_; }

  // The user typed: the text is parsed into the state at once, the quick search follows after
  // the pause (from two characters on).
  QCoro::Task<void> setQuery(QString text);
  // The complete search for the box's text (its filters applied to the fields unless told not to).
  QCoro::Task<void> submitSearch(bool applyParsedFiltersFromQuery = true);
  // Another category (none: all); searches it at once when there is something to search.
  QCoro::Task<void> setCategory(std::optional<SearchCategory> category);
  // Forgets the text, the values and the results (keeps category, history and overlay).
  void clear();

  // Reads the recent hits again (after they could not be read).
  QCoro::Task<void> reloadRecentResults();
  void openQuickResultsOverlay();
  void openFilterOverlay();
  void showQuickResultsPanel();
  void closeOverlay();

  void updateContainsFilter(SearchFilterValue value);
  void updateNotContainsFilter(SearchFilterValue value);
  void updateFileContentsFilter(SearchFilterValue value);
  void setFileContentsFilterAdded(bool added);
  void addFilterField(SearchCategory category, FieldModel field);
  void removeFilterField(SearchCategory category, int64_t fieldId);
  void updateFilterValue(SearchCategory category, int64_t fieldId, SearchFilterValue value);

  // Stores the category's filter fields as the user's search fields (adds and deletes only the
  // difference), then rebuilds every category's fields, all without values.
  QCoro::Task<void> saveFilterConfiguration(SearchCategory category);

  // The state published last, or none before the first.
  const SearchInputState* current() const;

 private:
  struct Applied;
  void publish(SearchInputState next);
  // The box's text written from the state: filters, contained text, excluded words.
  static QString queryTextOf(const SearchInputState& state);
  QCoro::Task<Applied> applyText(SearchInputState state, QString text, bool applyFilters);
  QCoro::Task<std::vector<ResultModelPtr>> loadSearch(SearchInputState state, bool complete);
  void publishFailure();
  // A search that stopped because its parish is no longer shown: no search stands.
  void publishAbandoned();
  void startQuickSearch(int counter);
  QCoro::Task<void> runQuickSearch(int counter);
  std::shared_ptr<SearchRepository> repository();
  void stopDebounce();

  SearchInputKey key_;
  std::unique_ptr<platform::ClockTimer> debounce_;
  int quickCounter_ = 0;
  bool historyLoading_ = false;  // the recent hits are being read again
  int submitCounter_ = 0;
  int completeRunning_ = 0;  // the submit counter of the complete search in flight, 0 for none
  int categoryCounter_ = 0;
};

// The search input of a search family and tenant.
extern const platform::AsyncNotifierProviderFamily<SearchInputNotifier, SearchInputKey> inputSearchProvider;

}  // namespace velmora

template <>
struct std::hash<velmora::SearchInputKey> {
  std::size_t operator()(const velmora::SearchInputKey& key) const noexcept { return key.hash(); }
};
