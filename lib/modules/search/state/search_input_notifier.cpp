/*
 * Holds the global search input's state per search family and tenant and turns user actions into
 * published states. build reads the session, the categories the user's permissions allow, the
 * recent hits, and the searchable fields named in the user's search-field records. Each action
 * copies the current state, changes the copy and publishes it. Typed text goes through applyText,
 * which parses it into filters and resolves combo filters, then through loadSearch, which runs the
 * quick or complete search before the hits are published. After every await an action checks that
 * the notifier is still mounted and that its request counter has not moved, so later actions
 * discard the answers of earlier ones.
 */
#include "modules/search/state/search_input_notifier.h"

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>
#include <utility>

#include "core/logging/app_logger.h"
#include "core/permissions/application/action_permissions_manager.h"
#include "core/permissions/provider/permission_providers.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/store/store_provider.h"
#include "core/utils/app_time.h"
#include "modules/search/data/search_repository.h"
#include "modules/search/domain/query_combo_filter_resolver.h"
#include "modules/search/domain/search_query_filters.h"
#include "modules/search/domain/search_query_parser.h"
#include "modules/search/domain/search_text.h"
#include "modules/search/mappers/search_result_mapper.h"
#include "modules/search/services/search_service.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "platform/time/clock.h"

namespace velmora {
namespace {

// Every category's entries: the fields named by the user's search-field records, in field order.
SearchFilterEntriesByCategory entriesFrom(const std::vector<FieldModel>& fields,
                                          const std::vector<FieldConfSearchModel>& records,
                                          bool searchableOnly) {
  // All three categories start with an empty list, so every category has a key even when the user
  // chose no field for it.
  SearchFilterEntriesByCategory entries{
      {SearchCategory::persons, {}}, {SearchCategory::documents, {}}, {SearchCategory::events, {}}};
  // Field ids named by any record. A duplicate record adds nothing, because the set keeps each id
  // once.
  std::set<int64_t> chosen;
  for (const FieldConfSearchModel& record : records) chosen.insert(record.fieldId);
  // Iterating the fields rather than the records gives field order and drops records whose field
  // is unknown. Example: fields 7, 3, 9 with records for 9 and 7 give entries 7 then 9, each in
  // the category the mapper picks.
  for (const FieldModel& field : fields) {
    // build passes true, so non-searchable fields drop out. saveFilterConfiguration passes false
    // and keeps every stored field.
    if (searchableOnly && !field.fieldSearchable) continue;
    if (!chosen.count(field.id)) continue;
    entries[SearchResultMapper::mapFieldToSearchCategory(field)].push_back(
        SearchFilterEntry{field, std::nullopt});
  }
  return entries;
}

// An entry counts as filled only with a value that is present and not empty. A field merely added
// without a value does not make a search.
bool hasValue(const SearchFilterEntry& entry) {
  return entry.value && !entry.value->isEmpty();
}

}  // namespace

// The outcome of applyText: the entries with parsed values and resolved combo filters, whether a
// query filter could not be resolved, and the contains and not-contains filters.
struct SearchInputNotifier::Applied {
  SearchFilterEntriesByCategory entries;
  bool hasInvalidQueryFilter = false;
  SearchFilterValue containsFilter;
  SearchFilterValue notContainsFilter;
};

SearchInputNotifier::SearchInputNotifier(SearchInputKey key) : key_(std::move(key)) {}

// Stopping the timer keeps its callback, which captures this, from firing while the notifier is
// torn down.
SearchInputNotifier::~SearchInputNotifier() {
  stopDebounce();
}

void SearchInputNotifier::stopDebounce() {
  if (debounce_) debounce_->stop();
}

// Null while unmounted, before build has finished, or when the state holds an error. Every action
// starts from this and does nothing on null.
const SearchInputState* SearchInputNotifier::current() const {
  if (!mounted()) return nullptr;
  return state().valueOrNull();
}

// A publish after unmount is dropped, so late coroutine steps can call it without checking first.
void SearchInputNotifier::publish(SearchInputState next) {
  if (!mounted()) return;
  setState(platform::AsyncValue<SearchInputState>::data(std::move(next)));
}

std::shared_ptr<SearchRepository> SearchInputNotifier::repository() {
  return ref().container().read(searchRepositoryProvider);
}

QCoro::Task<SearchInputState> SearchInputNotifier::build() {
  // The dispose hook holds only a weak pointer, so it does not keep the notifier alive. On dispose
  // it stops the debounce timer.
  std::weak_ptr<platform::AsyncNotifier<SearchInputState>> weak = keepSelf();
  ref().onDispose([weak] {
    if (auto self = std::static_pointer_cast<SearchInputNotifier>(weak.lock())) self->stopDebounce();
  });
  platform::ProviderContainer& container = ref().container();
  // self keeps the notifier alive across the awaits below.
  auto self = keepSelf();
  const int64_t tenantId = key_.tenantId;

  SearchInputState next;
  // The route decides the first category. It is dropped below if the user may not search it in
  // this tenant.
  next.selectedCategory = SearchService::getCategoryForLocation(key_.searchKey.location);
  // The permissions are filled while the session is built.
  const SessionModel session = co_await container.future(sessionManagerProvider);
  // After every wait: the scope may have gone meanwhile (then nothing reads this state).
  if (!mounted()) co_return next;
  // A positive check result grants a category. Categories are appended in the order persons,
  // events, documents. Without a permissions manager, no category is available.
  const auto permissions = container.read(actionPermissionsManagerProvider);
  if (permissions) {
    if (permissions->checkPermission(tenantId, QStringLiteral("personendaten")) > 0)
      next.availableCategories.push_back(SearchCategory::persons);
    if (permissions->checkPermission(tenantId, QStringLiteral("raumverwaltung")) > 0)
      next.availableCategories.push_back(SearchCategory::events);
    if (permissions->checkPermission(tenantId, QStringLiteral("dokumentverwaltung")) > 0)
      next.availableCategories.push_back(SearchCategory::documents);
  }
  // The route's category only when the user may search it here (a tenant switch can start the
  // search input of a tenant without that module while the old route still shows).
  if (next.selectedCategory && std::find(next.availableCategories.begin(), next.availableCategories.end(),
                                         *next.selectedCategory) == next.availableCategories.end())
    next.selectedCategory.reset();

  const std::shared_ptr<SearchRepository> repo = container.read(searchRepositoryProvider);
  // A search over all asks only for the categories the user may use in the tenant.
  try {
    auto history =
        repo->fetchHistory(tenantId, session.userId, next.selectedCategory, next.availableCategories);
    next.recentResults = co_await std::move(history);
  } catch (...) {
    // The box stays usable; its panel says the recent hits could not be read.
    next.recentResultsFailed = true;
  }
  if (!mounted()) co_return next;
  // The session keeps the stores it read, and a read that failed as well: a start after a failed
  // one reads them again.
  if (container.read(fieldsProvider).hasError()) container.invalidate(fieldsProvider);
  if (container.read(fieldConfSearchProvider).hasError()) container.invalidate(fieldConfSearchProvider);
  // A failure of these reads is not caught. build then ends in an error, current() returns null,
  // and the actions return at once.
  const std::vector<FieldModel> fields = co_await container.future(fieldsProvider);
  if (!mounted()) co_return next;
  const std::vector<FieldConfSearchModel> records = co_await container.future(fieldConfSearchProvider);
  if (!mounted()) co_return next;
  // Only searchable fields enter the first state.
  next.filterEntriesByCategory = entriesFrom(fields, records, true);
  co_return next;
}

// Writes the box's text back from the state: the contained text, the selected entries as query
// filters, and the excluded text, joined by the parser's build.
QString SearchInputNotifier::queryTextOf(const SearchInputState& state) {
  return SearchQueryParser::build(state.containsText(),
                                  SearchQueryFilters::queryFiltersOf(state.selectedEntries()),
                                  state.notContainsText());
}

// With applyFilters, the text is parsed against the keys allowed for the category. The parsed
// result replaces the entries and the contains and not-contains values. Without it, the state's
// entries and values are taken as they stand. Both ways then go through the combo filter resolver,
// which may wait for text lookups and flags any query filter it cannot resolve.
QCoro::Task<SearchInputNotifier::Applied> SearchInputNotifier::applyText(SearchInputState state, QString text,
                                                                         bool applyFilters) {
  Applied applied;
  if (applyFilters) {
    const ParsedSearchQuery parsed = SearchQueryParser::parse(
        text, SearchQueryFilters::allowedKeys(state.filterEntriesByCategory, state.selectedCategory));
    AppliedSearchQuery fromText =
        SearchQueryFilters::applyParsedQuery(state.filterEntriesByCategory, state.selectedCategory, parsed);
    applied.entries = std::move(fromText.entries);
    applied.containsFilter = std::move(fromText.containsFilter);
    applied.notContainsFilter = std::move(fromText.notContainsFilter);
  } else {
    applied.entries = state.filterEntriesByCategory;
    applied.containsFilter = state.containsFilter;
    applied.notContainsFilter = state.notContainsFilter;
  }
  SearchTxtLookup lookup = QueryComboFilterResolver::txtLookupOf(ref().container());
  QueryComboFilterResolution resolved = co_await QueryComboFilterResolver::resolveQueryComboFilters(
      std::move(applied.entries), state.selectedCategory, std::move(lookup));
  applied.entries = std::move(resolved.entries);
  applied.hasInvalidQueryFilter = resolved.hasInvalidQueryFilter;
  co_return applied;
}

// Builds the request text from the state rather than from the typed query, adds the proto filters,
// and runs either the quick search (at most kQuickPageSize hits) or the complete search. The
// complete search answers per category. Its lists are joined in the map's key order into one list.
QCoro::Task<std::vector<ResultModelPtr>> SearchInputNotifier::loadSearch(SearchInputState state,
                                                                         bool complete) {
  const std::shared_ptr<SearchRepository> repo = repository();
  const QString text = queryTextOf(state);
  core::ProtoSearchText request = SearchRepository::buildProtoSearchText(text, state);
  std::vector<communicator::ProtoFilter> filters = SearchRepository::buildProtoFiltersFromState(state);
  // The parish's search goes on only while that parish is the one shown: after a switch (or the
  // end of this notifier) it sends nothing more under its tenant.
  std::weak_ptr<platform::AsyncNotifier<SearchInputState>> weak = keepSelf();
  SearchStillWanted wanted = [weak, this, parish = TenantScope(&ref().container(), key_.tenantId)] {
    // The weak pointer is locked first, so mounted() is only called on a notifier that still
    // exists. The predicate turns false once the notifier is gone or unmounted, or once the
    // tenant's scope has no container.
    const auto self = weak.lock();
    return self && mounted() && parish.container() != nullptr;
  };
  if (!complete) {
    auto quick = repo->fetchQuickSearch(key_.tenantId, kQuickPageSize, std::move(request), std::move(filters),
                                        state.selectedCategory, state.availableCategories, std::move(wanted));
    std::vector<ResultModelPtr> hits = co_await std::move(quick);
    co_return hits;
  }
  auto search =
      repo->fetchCompleteSearch(key_.tenantId, std::move(request), std::move(filters), state.selectedCategory,
                                state.availableCategories, std::move(wanted));
  const std::map<SearchCategory, std::vector<ResultModelPtr>> byCategory = co_await std::move(search);
  std::vector<ResultModelPtr> all;
  for (const auto& [category, hits] : byCategory) all.insert(all.end(), hits.begin(), hits.end());
  co_return all;
}

// Keeps the query and filters but drops the loading flag, the committed search and both hit lists.
// publishFailure differs: it keeps hasCommittedSearch and sets an error message.
void SearchInputNotifier::publishAbandoned() {
  const SearchInputState* now = current();
  if (!now) return;
  // No search stands: the parish shows its box as before the search, not a list without hits.
  SearchInputState next = *now;
  next.isLoading = false;
  next.hasCommittedSearch = false;
  next.quickResults.clear();
  next.inlineResults.clear();
  publish(std::move(next));
}

void SearchInputNotifier::publishFailure() {
  const SearchInputState* now = current();
  if (!now) return;
  SearchInputState next = *now;
  next.isLoading = false;
  // The message is the repository's failure hint, not the text of the caught exception.
  next.errorMessage = repository()->searchLoadFailedHint();
  next.quickResults.clear();
  next.inlineResults.clear();
  publish(std::move(next));
}

QCoro::Task<void> SearchInputNotifier::setQuery(QString text) {
  auto self = keepSelf();
  if (!current()) co_return;
  // A pending quick search for the previous text is cancelled at once, even if this call's result
  // is dropped later.
  stopDebounce();
  // The counter is taken before the await. If another setQuery, submitSearch or clear moves
  // quickCounter_ meanwhile, this call's parse result is dropped.
  const int counter = ++quickCounter_;
  const SearchInputState before = *current();
  const Applied applied = co_await applyText(before, text, true);
  if (!mounted() || !current() || counter != quickCounter_) co_return;

  // The parse ran on a copy. Its result is merged into the state current after the await, so
  // overlay or category changes made meanwhile are kept.
  SearchInputState next = *current();
  next.query = text;
  next.filterEntriesByCategory = applied.entries;
  next.hasInvalidQueryFilter = applied.hasInvalidQueryFilter;
  next.containsFilter = applied.containsFilter;
  next.notContainsFilter = applied.notContainsFilter;
  // The trimmed length decides the outcome. Length 0 ends any committed search. Length 1 publishes
  // the parsed text without loading or searching. Length 2 or more shows loading and starts the
  // pause. Example: "a " trims to 1 character, so no quick search starts.
  const qsizetype length = SearchText::trim(text).size();
  next.quickResults.clear();
  if (length == 0) {
    next.hasCommittedSearch = false;
    next.isLoading = false;
    publish(std::move(next));
    co_return;
  }
  // Any non-empty text empties the committed hits, so a watcher of committed hits gets an empty
  // list rather than hits for older text.
  next.inlineResults.clear();
  next.isLoading = length >= 2;
  publish(std::move(next));
  if (length >= 2) startQuickSearch(counter);
}

void SearchInputNotifier::startQuickSearch(int counter) {
  // A timer of the application clock in force now.
  stopDebounce();
  // The clock is asked on every start, so the timer always belongs to the application clock in
  // force at that moment.
  debounce_ = AppTime::clock().createTimer();
  debounce_->setSingleShot(true);
  // After kDebounceMs (250 ms) the callback runs the quick search for this counter. It captures
  // this without ownership and relies on stopDebounce to be cancelled first.
  debounce_->setCallback([this, counter] { runQuickSearch(counter); });
  debounce_->start(kDebounceMs);
}

QCoro::Task<void> SearchInputNotifier::runQuickSearch(int counter) {
  auto self = keepSelf();
  // A later keystroke, submitSearch or clear moves quickCounter_, so a stale counter drops the
  // work both before and after the search. The search uses the state current when the timer fires,
  // not the state at the keystroke.
  if (!current() || counter != quickCounter_) co_return;
  std::vector<ResultModelPtr> hits;
  bool failed = false;
  bool abandoned = false;
  try {
    hits = co_await loadSearch(*current(), false);
  } catch (const SearchAbandoned&) {
    abandoned = true;
  } catch (...) {
    failed = true;
  }
  if (!mounted() || !current() || counter != quickCounter_) co_return;
  if (abandoned) {
    publishAbandoned();
    co_return;
  }
  if (failed) {
    publishFailure();
    co_return;
  }
  SearchInputState next = *current();
  next.quickResults = std::move(hits);
  next.isLoading = false;
  next.errorMessage.reset();
  publish(std::move(next));
}

QCoro::Task<void> SearchInputNotifier::submitSearch(bool applyParsedFiltersFromQuery) {
  auto self = keepSelf();
  const SearchInputState* now = current();
  // A complete search in flight is not started twice. A pending or running quick search is no
  // reason to drop the submit: Enter pressed within the typing pause searches at once (the quick
  // search is cancelled below and its answer dropped).
  if (!now || (now->isLoading && completeRunning_ != 0 && completeRunning_ == submitCounter_)) co_return;
  // There is something to search when there is non-blank text, a filled filter entry, contained or
  // excluded text, or an active file-contents filter. Otherwise the committed search is withdrawn
  // and no request is sent.
  const bool somethingToSearch =
      !SearchText::trim(now->query).isEmpty() ||
      std::any_of(now->selectedEntries().begin(), now->selectedEntries().end(), hasValue) ||
      !now->containsText().isEmpty() || !now->notContainsText().isEmpty() ||
      now->isFileContentsFilterActive();
  if (!somethingToSearch) {
    SearchInputState next = *now;
    next.hasCommittedSearch = false;
    next.isLoading = false;
    next.quickResults.clear();
    publish(std::move(next));
    co_return;
  }
  // Moving the quick and category counters makes their answers in flight stale, so they cannot
  // overwrite this submit's state.
  stopDebounce();
  ++quickCounter_;
  ++submitCounter_;
  ++categoryCounter_;
  const int counter = ++submitCounter_;
  const SearchInputState before = *now;
  // After this await, only a newer submitSearch or clear stops this one. A keystroke or category
  // switch meanwhile does not.
  const Applied applied = co_await applyText(before, before.query, applyParsedFiltersFromQuery);
  if (!mounted() || !current() || counter != submitCounter_) co_return;

  SearchInputState next = *current();
  next.filterEntriesByCategory = applied.entries;
  next.hasInvalidQueryFilter = applied.hasInvalidQueryFilter;
  next.containsFilter = applied.containsFilter;
  next.notContainsFilter = applied.notContainsFilter;
  // The query is rewritten from the applied state, so the box shows the text built from the
  // filters actually searched.
  next.query = queryTextOf(next);
  next.hasCommittedSearch = true;
  next.isLoading = true;
  next.quickResults.clear();
  next.inlineResults.clear();
  next.errorMessage.reset();
  // Published as a copy, because next is still needed below as the search's input.
  publish(next);

  std::vector<ResultModelPtr> hits;
  bool failed = false;
  bool abandoned = false;
  // Marks this submit as running. The guard at the top drops a second submit while the state is
  // loading and this counter is still the latest.
  completeRunning_ = counter;
  try {
    hits = co_await loadSearch(next, true);
  } catch (const SearchAbandoned&) {
    abandoned = true;
  } catch (...) {
    failed = true;
  }
  if (!mounted() || !current() || counter != submitCounter_) co_return;
  completeRunning_ = 0;
  if (abandoned) {
    publishAbandoned();
    co_return;
  }
  if (failed) {
    publishFailure();
    co_return;
  }
  SearchInputState done = *current();
  // The hits go to inlineResults, the list that the committed-hits watcher reads while
  // hasCommittedSearch is set.
  done.inlineResults = std::move(hits);
  done.isLoading = false;
  publish(std::move(done));
}

// Rebuilds the text from the state with the new category and parses it against that category's
// allowed keys. If anything is left to search, it runs a quick search and publishes the hits as
// quickResults, ending any committed search. Only a newer setCategory, submitSearch or clear makes
// its answer stale.
QCoro::Task<void> SearchInputNotifier::setCategory(std::optional<SearchCategory> category) {
  auto self = keepSelf();
  stopDebounce();
  const int counter = ++categoryCounter_;
  if (!current()) {
    // The first state is still being built: switch once it is there.
    try {
      // If the build fails, the switch ends without publishing.
      co_await future();
    } catch (...) {
      co_return;
    }
    if (!mounted() || !current() || counter != categoryCounter_) co_return;
  }
  // The text is rebuilt with the new category before parsing, so its filters are checked against
  // the new category's keys.
  SearchInputState switched = *current();
  switched.selectedCategory = category;
  const QString text = queryTextOf(switched);
  const Applied applied = co_await applyText(switched, text, true);
  if (!mounted() || !current() || counter != categoryCounter_) co_return;

  SearchInputState next = *current();
  next.selectedCategory = category;
  next.query = text;
  next.filterEntriesByCategory = applied.entries;
  next.hasInvalidQueryFilter = applied.hasInvalidQueryFilter;
  next.containsFilter = applied.containsFilter;
  next.notContainsFilter = applied.notContainsFilter;
  // Here only text, filled entries, and contained or excluded text count. The file-contents filter
  // is not part of this check.
  const bool somethingToSearch =
      !SearchText::trim(next.query).isEmpty() ||
      std::any_of(next.selectedEntries().begin(), next.selectedEntries().end(), hasValue) ||
      !next.containsText().isEmpty() || !next.notContainsText().isEmpty();
  if (!somethingToSearch) {
    next.isLoading = false;
    next.quickResults.clear();
    publish(std::move(next));
    co_return;
  }
  next.isLoading = true;
  next.quickResults.clear();
  next.inlineResults.clear();
  publish(next);

  std::vector<ResultModelPtr> hits;
  bool failed = false;
  bool abandoned = false;
  try {
    // A quick search (complete is false), so at most kQuickPageSize hits come back.
    hits = co_await loadSearch(next, false);
  } catch (const SearchAbandoned&) {
    abandoned = true;
  } catch (...) {
    failed = true;
  }
  if (!mounted() || !current() || counter != categoryCounter_) co_return;
  if (abandoned) {
    publishAbandoned();
    co_return;
  }
  if (failed) {
    publishFailure();
    co_return;
  }
  SearchInputState done = *current();
  done.quickResults = std::move(hits);
  // A category switch always ends with quick results. hasCommittedSearch is cleared, so watchers
  // of committed hits get none.
  done.hasCommittedSearch = false;
  done.isLoading = false;
  done.errorMessage.reset();
  publish(std::move(done));
}

// Moves all three counters, so every answer in flight is dropped even when no state exists yet.
// The new state starts from defaults. It keeps only the overlay and panel, the invalid-filter
// flag, the category and permitted categories, the history, the file-contents flag, and the filter
// fields. Query, contains and excluded text, results, loading and error all start afresh.
void SearchInputNotifier::clear() {
  stopDebounce();
  ++quickCounter_;
  ++submitCounter_;
  ++categoryCounter_;
  const SearchInputState* now = current();
  if (!now) return;
  SearchInputState next;
  next.isOverlayOpen = now->isOverlayOpen;
  next.activePanel = now->activePanel;
  next.hasInvalidQueryFilter = now->hasInvalidQueryFilter;
  next.selectedCategory = now->selectedCategory;
  next.availableCategories = now->availableCategories;
  next.isFileContentsFilterAdded = now->isFileContentsFilterAdded;
  next.recentResults = now->recentResults;
  next.recentResultsFailed = now->recentResultsFailed;
  next.filterEntriesByCategory = now->filterEntriesByCategory;
  // The chosen fields stay; only their values are removed.
  for (auto& [category, entries] : next.filterEntriesByCategory)
    for (SearchFilterEntry& entry : entries) entry.value.reset();
  publish(std::move(next));
}

QCoro::Task<void> SearchInputNotifier::reloadRecentResults() {
  auto self = keepSelf();
  const SearchInputState* now = current();
  // historyLoading_ allows one reload at a time: a call made while one runs returns at once.
  // Without a loaded session, the reload does nothing.
  if (!now || historyLoading_) co_return;
  const platform::AsyncValue<SessionModel> session = ref().container().read(sessionManagerProvider);
  if (!session.valueOrNull()) co_return;
  const int64_t userId = session.valueOrNull()->userId;
  historyLoading_ = true;
  const std::optional<SearchCategory> category = now->selectedCategory;
  const std::vector<SearchCategory> permitted = now->availableCategories;
  SearchInputState next = *now;
  // The failure flag is cleared first, so the state stops reporting the old failure while the read
  // runs.
  next.recentResultsFailed = false;
  publish(std::move(next));
  std::vector<ResultModelPtr> hits;
  bool failed = false;
  try {
    auto history = repository()->fetchHistory(key_.tenantId, userId, category, permitted);
    hits = co_await std::move(history);
  } catch (...) {
    failed = true;
  }
  if (!mounted()) co_return;
  historyLoading_ = false;
  if (!current()) co_return;
  // The category and permitted categories were taken before the await. The hits are written into
  // the state current now, even if the category changed meanwhile.
  SearchInputState loaded = *current();
  loaded.recentResults = std::move(hits);
  loaded.recentResultsFailed = failed;
  publish(std::move(loaded));
}

void SearchInputNotifier::openQuickResultsOverlay() {
  const SearchInputState* now = current();
  // Does nothing when the quick-results panel already shows, so no identical state is published.
  // openFilterOverlay and the methods below follow the same rule.
  if (!now || (now->isOverlayOpen && now->activePanel == SearchOverlayPanel::quickResults)) return;
  SearchInputState next = *now;
  next.isOverlayOpen = true;
  next.activePanel = SearchOverlayPanel::quickResults;
  publish(std::move(next));
}

void SearchInputNotifier::openFilterOverlay() {
  const SearchInputState* now = current();
  if (!now || (now->isOverlayOpen && now->activePanel == SearchOverlayPanel::filters)) return;
  SearchInputState next = *now;
  next.isOverlayOpen = true;
  next.activePanel = SearchOverlayPanel::filters;
  publish(std::move(next));
}

void SearchInputNotifier::showQuickResultsPanel() {
  const SearchInputState* now = current();
  // Changes only the panel; whether the overlay is open is left as it is.
  if (!now || now->activePanel == SearchOverlayPanel::quickResults) return;
  SearchInputState next = *now;
  next.activePanel = SearchOverlayPanel::quickResults;
  publish(std::move(next));
}

void SearchInputNotifier::closeOverlay() {
  const SearchInputState* now = current();
  if (!now || !now->isOverlayOpen) return;
  SearchInputState next = *now;
  next.isOverlayOpen = false;
  publish(std::move(next));
}

// These setters publish at once and start no search.
void SearchInputNotifier::updateContainsFilter(SearchFilterValue value) {
  if (const SearchInputState* now = current()) {
    SearchInputState next = *now;
    next.containsFilter = std::move(value);
    publish(std::move(next));
  }
}

void SearchInputNotifier::updateNotContainsFilter(SearchFilterValue value) {
  if (const SearchInputState* now = current()) {
    SearchInputState next = *now;
    next.notContainsFilter = std::move(value);
    publish(std::move(next));
  }
}

void SearchInputNotifier::updateFileContentsFilter(SearchFilterValue value) {
  if (const SearchInputState* now = current()) {
    SearchInputState next = *now;
    next.fileContentsFilter = std::move(value);
    publish(std::move(next));
  }
}

void SearchInputNotifier::setFileContentsFilterAdded(bool added) {
  if (const SearchInputState* now = current()) {
    SearchInputState next = *now;
    next.isFileContentsFilterAdded = added;
    // Removing the file-contents filter also empties its value, so no old value remains if the
    // filter is added again.
    if (!added) next.fileContentsFilter = SearchFilterValue::empty();
    publish(std::move(next));
  }
}

void SearchInputNotifier::addFilterField(SearchCategory category, FieldModel field) {
  const SearchInputState* now = current();
  if (!now) return;
  SearchInputState next = *now;
  // operator[] creates the category's list if it had none. A field already in the list returns
  // without publishing.
  std::vector<SearchFilterEntry>& entries = next.filterEntriesByCategory[category];
  for (const SearchFilterEntry& entry : entries)
    if (entry.field.id == field.id) return;
  entries.push_back(SearchFilterEntry{std::move(field), std::nullopt});
  publish(std::move(next));
}

void SearchInputNotifier::removeFilterField(SearchCategory category, int64_t fieldId) {
  const SearchInputState* now = current();
  if (!now) return;
  SearchInputState next = *now;
  std::vector<SearchFilterEntry>& entries = next.filterEntriesByCategory[category];
  // Removes every entry with that id and publishes even when none matched.
  std::erase_if(entries, [fieldId](const SearchFilterEntry& entry) { return entry.field.id == fieldId; });
  publish(std::move(next));
}

void SearchInputNotifier::updateFilterValue(SearchCategory category, int64_t fieldId,
                                            SearchFilterValue value) {
  const SearchInputState* now = current();
  if (!now) return;
  SearchInputState next = *now;
  // Sets the value on each entry with that id. An unknown id leaves the entries unchanged, but the
  // state is still published.
  for (SearchFilterEntry& entry : next.filterEntriesByCategory[category])
    if (entry.field.id == fieldId) entry.value = value;
  publish(std::move(next));
}

// Compares the field ids the state holds for the category with the user's stored records of that
// category. It then adds the missing ids and deletes the extra records one by one, stopping at the
// first failure. Example: stored {3, 5} and wanted [5, 8] add 8, then delete 3. Afterwards the
// records are read again and every category's fields are rebuilt without values.
QCoro::Task<void> SearchInputNotifier::saveFilterConfiguration(SearchCategory category) {
  auto self = keepSelf();
  if (!current()) co_return;
  {
    SearchInputState loading = *current();
    loading.isLoading = true;
    publish(std::move(loading));
  }
  // Every step past an await asks the scope again; the parish's configuration is read again only
  // while that parish is the one shown (the stores hold the shown parish's).
  const platform::ScopeHandle scope(&ref().container());
  // scope tracks this notifier's container, and parish tracks whether this tenant is still the
  // shown one. Losing scope ends the save; losing parish only skips the reread.
  const TenantScope parish(&ref().container(), key_.tenantId);
  std::optional<QString> failure;
  try {
    const std::shared_ptr<CoreRepository> core = ref().read(coreRepositoryProvider);
    auto sessionRead = ref().container().future(sessionManagerProvider);
    const SessionModel session = co_await std::move(sessionRead);
    if (!mounted() || !scope.alive()) co_return;
    auto fieldsRead = scope.container()->future(fieldsProvider);
    const std::vector<FieldModel> fields = co_await std::move(fieldsRead);
    if (!mounted() || !scope.alive()) co_return;
    auto recordsRead = scope.container()->future(fieldConfSearchProvider);
    const std::vector<FieldConfSearchModel> records = co_await std::move(recordsRead);
    if (!mounted() || !scope.alive() || !current()) co_return;
    // The pointers point into fields, which lives in this frame until the loop below is done.
    std::map<int64_t, const FieldModel*> fieldById;
    for (const FieldModel& field : fields) fieldById.emplace(field.id, &field);
    std::vector<FieldConfSearchModel> stored;
    for (const FieldConfSearchModel& record : records) {
      const auto it = fieldById.find(record.fieldId);
      // Only records of this category take part, so other categories' records are never deleted
      // here.
      if (it != fieldById.end() && SearchResultMapper::mapFieldToSearchCategory(*it->second) == category)
        stored.push_back(record);
    }
    std::vector<int64_t> wanted;
    {
      const auto it = current()->filterEntriesByCategory.find(category);
      if (it != current()->filterEntriesByCategory.end())
        for (const SearchFilterEntry& entry : it->second) wanted.push_back(entry.field.id);
    }
    // Compared as sets, so order and duplicates do not cause a save. With equal sets, only the
    // loading flag is cleared.
    std::set<int64_t> storedIds, wantedIds(wanted.begin(), wanted.end());
    for (const FieldConfSearchModel& record : stored) storedIds.insert(record.fieldId);
    if (storedIds == wantedIds) {
      SearchInputState next = *current();
      next.isLoading = false;
      publish(std::move(next));
      co_return;
    }
    // Additions run before deletions, each awaited in turn. A failure throws and is caught below;
    // the commands already done are not undone.
    for (int64_t fieldId : wanted) {
      if (storedIds.count(fieldId)) continue;
      const RepoResult<FieldConfSearchModel> added = co_await core->commandFieldConfSearch(
          key_.tenantId, FieldConfSearchModel{0, session.userId, fieldId}, communicator::CRUD_ADD);
      if (!mounted() || !scope.alive()) co_return;
      // The failure's message, or an empty text when it has none, becomes the exception's text and
      // later the state's errorMessage.
      if (added.isFailure()) throw std::runtime_error(added.message().value_or(QString()).toStdString());
    }
    for (const FieldConfSearchModel& record : stored) {
      if (wantedIds.count(record.fieldId)) continue;
      const RepoResult<FieldConfSearchModel> removed =
          co_await core->commandFieldConfSearch(key_.tenantId, record, communicator::CRUD_DELETE);
      if (!mounted() || !scope.alive()) co_return;
      if (removed.isFailure()) throw std::runtime_error(removed.message().value_or(QString()).toStdString());
    }
    platform::ProviderContainer* shown = parish.container();
    if (!shown || !current()) {
      // Another parish is shown now: what was saved is read again on the way back.
      if (!mounted() || !scope.alive() || !current()) co_return;
      SearchInputState next = *current();
      next.isLoading = false;
      publish(std::move(next));
      co_return;
    }
    // The store is invalidated, so the read below fetches the records just saved.
    shown->invalidate(fieldConfSearchProvider);
    auto freshRead = shown->future(fieldConfSearchProvider);
    const std::vector<FieldConfSearchModel> fresh = co_await std::move(freshRead);
    if (!mounted() || !scope.alive() || !current()) co_return;
    SearchInputState next = *current();
    // All stored fields return, including non-searchable ones, and every value entered before is
    // dropped.
    next.filterEntriesByCategory = entriesFrom(fields, fresh, false);
    next.isLoading = false;
    publish(std::move(next));
    co_return;
  } catch (const std::exception& error) {
    // Exceptions from the reads and from the commands end here, and their text becomes
    // errorMessage.
    failure = QString::fromUtf8(error.what());
  } catch (...) {
    failure = QStringLiteral("unknown error");
  }
  if (!mounted() || !scope.alive() || !current()) co_return;
  SearchInputState next = *current();
  next.isLoading = false;
  next.errorMessage = failure;
  publish(std::move(next));
}

// One notifier per SearchInputKey, that is, per search family and tenant.
const platform::AsyncNotifierProviderFamily<SearchInputNotifier, SearchInputKey> inputSearchProvider(
    platform::ProviderOptions{.name = "inputSearchProvider"});

}  // namespace velmora
