#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The search input state against the fake backend, in virtual time: the pause before the quick
// search, the complete search with filters written back into the text, the category switch, the
// answers that arrive after a newer request, and saving the user's search fields.
#include "modules/search/state/search_input_notifier.h"

#include <gtest/gtest.h>

#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/store/store_provider.h"
#include "core/utils/app_time.h"
#include "documents/documents_test_fixture.h"
#include "platform/time/clock.h"
#include "testing/fake_backend/fake_backend.h"
#include "wire/any_packing.h"

namespace velmora::test {
namespace {

std::vector<QString> titlesOf(const std::vector<ResultModelPtr>& hits) {
  std::vector<QString> titles;
  for (const ResultModelPtr& hit : hits) titles.push_back(hit->title);
  return titles;
}

class SearchInputNotifierTest : public DocumentsFixture {
 protected:
  void SetUp() override {
    DocumentsFixture::SetUp();
    AppTime::setClock(&clock_);
  }
  void TearDown() override {
    backend().faults().releaseHangs();
    subscription_.reset();
    container_.reset();
    pumpUntil([] { return UiDispatcher::queued() == 0; });
    AppTime::setClock(nullptr);
    DocumentsFixture::TearDown();
  }

  // The search input of the location, built and watched.
  SearchInputNotifier& open(const QString& location = QStringLiteral("/dashboard")) {
    signIn();
    key_ = SearchInputKey{SearchFamilyKey{location, true}, 101};
    subscription_.emplace(scope().listen(inputSearchProvider(key_), [](const auto*, const auto&) {}));
    EXPECT_TRUE(pumpUntil([&] { return notifier().current() != nullptr; }, 10000));
    return notifier();
  }
  SearchInputNotifier& notifier() { return scope().notifier(inputSearchProvider(key_)); }
  const SearchInputState& state() { return *notifier().current(); }

  size_t callsOf(int action) { return backend().recorder().callsWithAction(action).size(); }
  // Every call the fake got has ended and its answer has been handed over.
  bool settled() {
    for (const auto& call : backend().calls())
      if (!call.finished && !call.isLiveStream()) return false;
    return UiDispatcher::queued() == 0;
  }

  platform::FakeClock clock_;
  SearchInputKey key_;
  std::optional<platform::ProviderSubscription> subscription_;
};

TEST_F(SearchInputNotifierTest, TheFirstStateHasTheRoutesCategoryTheHistoryAndTheUsersSearchFields) {
  open(QStringLiteral("/members/1001"));
  EXPECT_EQ(state().selectedCategory, SearchCategory::persons);
  EXPECT_EQ(state().availableCategories,
            (std::vector<SearchCategory>{SearchCategory::persons, SearchCategory::events,
                                         SearchCategory::documents}));
  EXPECT_EQ(titlesOf(state().recentResults),
            (std::vector<QString>{QStringLiteral("Peter Meier"), QStringLiteral("Élodie Dubois"),
                                  QStringLiteral("Hans Müller")}));
  std::vector<int64_t> personFields;
  for (const auto& entry : state().filterEntriesByCategory.at(SearchCategory::persons))
    personFields.push_back(entry.field.id);
  EXPECT_EQ(personFields, (std::vector<int64_t>{1, 3, 120}));
  EXPECT_FALSE(state().isOverlayOpen);
  EXPECT_FALSE(state().isLoading);
}

// One character searches nothing; further keystrokes within the pause restart it, and one quick
// search runs 250 ms after the last.
TEST_F(SearchInputNotifierTest, TypingRunsOneQuickSearchAfterThePause) {
  open();
  notifier().setQuery(QStringLiteral("M"));
  ASSERT_TRUE(pumpUntil([&] { return state().query == QStringLiteral("M"); }));
  EXPECT_FALSE(state().isLoading);
  EXPECT_EQ(clock_.activeTimers(), 0);

  notifier().setQuery(QStringLiteral("Mü"));
  ASSERT_TRUE(pumpUntil([&] { return state().query == QStringLiteral("Mü"); }));
  EXPECT_TRUE(state().isLoading);
  clock_.advance(200);
  notifier().setQuery(QStringLiteral("Müller"));
  ASSERT_TRUE(pumpUntil([&] { return state().query == QStringLiteral("Müller"); }));
  clock_.advance(249);
  EXPECT_EQ(callsOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS), 0u);
  clock_.advance(1);
  ASSERT_TRUE(pumpUntil([&] { return !state().isLoading; }, 10000));
  EXPECT_EQ(callsOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS), 1u);
  EXPECT_EQ(titlesOf(state().quickResults),
            (std::vector<QString>{QStringLiteral("Hans Müller"), QStringLiteral("Lukas Müller"),
                                  QStringLiteral("Ursula Müller")}));

  // Erasing the text clears the results and the committed mark, and keeps the history.
  notifier().setQuery(QString());
  ASSERT_TRUE(pumpUntil([&] { return state().query.isEmpty(); }));
  EXPECT_TRUE(state().quickResults.empty());
  EXPECT_FALSE(state().hasCommittedSearch);
  EXPECT_EQ(state().recentResults.size(), 6u);
}

// An older quick answer that arrives after a newer one is dropped; so is one that arrives after
// clear.
TEST_F(SearchInputNotifierTest, AStaleQuickAnswerNeverReplacesANewerOne) {
  open(QStringLiteral("/members"));
  fake::ActionFault hangOnce;
  hangOnce.hang = true;
  hangOnce.times = 1;
  backend().faults().setActionFault(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, hangOnce);

  notifier().setQuery(QStringLiteral("müller"));
  ASSERT_TRUE(pumpUntil([&] { return state().query == QStringLiteral("müller"); }));
  clock_.advance(250);
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }));
  notifier().setQuery(QStringLiteral("meier"));
  ASSERT_TRUE(pumpUntil([&] { return state().query == QStringLiteral("meier"); }));
  clock_.advance(250);
  ASSERT_TRUE(pumpUntil([&] { return !state().isLoading; }, 10000));
  EXPECT_EQ(state().quickResults.size(), 4u);

  backend().faults().releaseHangs();
  ASSERT_TRUE(pumpUntil([&] { return settled(); }, 10000));
  EXPECT_EQ(titlesOf(state().quickResults).front(), QStringLiteral("Mia Meier"));
  EXPECT_EQ(state().quickResults.size(), 4u);

  // An answer in flight when the search is cleared is not shown.
  backend().faults().setActionFault(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, hangOnce);
  notifier().setQuery(QStringLiteral("weber"));
  ASSERT_TRUE(pumpUntil([&] { return state().query == QStringLiteral("weber"); }));
  clock_.advance(250);
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }));
  notifier().clear();
  backend().faults().releaseHangs();
  ASSERT_TRUE(pumpUntil([&] { return settled(); }, 10000));
  EXPECT_TRUE(state().quickResults.empty());
  EXPECT_TRUE(state().query.isEmpty());
  EXPECT_FALSE(state().isLoading);
}

// A filter typed into the text becomes the field's value, travels as a filter and is written
// first when the complete search normalises the text.
TEST_F(SearchInputNotifierTest, SubmittingRunsTheCompleteSearchAndNormalisesTheText) {
  open(QStringLiteral("/members"));
  notifier().setQuery(QStringLiteral("-Lukas  müller Ort:Basel"));
  ASSERT_TRUE(pumpUntil([&] { return state().query.startsWith(QStringLiteral("-Lukas")); }));
  const auto& entries = state().filterEntriesByCategory.at(SearchCategory::persons);
  ASSERT_EQ(entries.back().field.id, 120);
  ASSERT_TRUE(entries.back().value);
  EXPECT_EQ(entries.back().value->text(), QStringLiteral("Basel"));

  // Enter within the typing pause searches at once; the pending quick search never runs.
  notifier().submitSearch();
  ASSERT_TRUE(pumpUntil([&] { return state().hasCommittedSearch && !state().isLoading; }, 10000));
  clock_.advance(250);
  pumpUntil([&] { return settled(); });
  EXPECT_EQ(callsOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS), 1u);
  EXPECT_TRUE(state().hasCommittedSearch);
  EXPECT_TRUE(state().quickResults.empty());
  EXPECT_EQ(state().query, QStringLiteral("ort:Basel müller -Lukas"));
  EXPECT_EQ(titlesOf(state().inlineResults),
            (std::vector<QString>{QStringLiteral("Hans Müller"), QStringLiteral("Ursula Müller")}));
  const auto call =
      backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).back();
  ASSERT_EQ(call.query->filters_size(), 1);
  EXPECT_EQ(call.query->filters(0).fieldsearchkeylabel(), "ort");
  EXPECT_EQ(call.query->pagesize(), 50);
  core::ProtoSearchText sent;
  ASSERT_TRUE(proto::tryUnpackInto(call.query->data(), &sent));
  EXPECT_EQ(sent.rawquery(), "ort:Basel müller -Lukas");
  EXPECT_EQ(sent.containstext(), "müller");
  EXPECT_EQ(sent.notcontainstext(), "Lukas");

  // Another category turns the committed search into a quick search there.
  notifier().setCategory(SearchCategory::events);
  ASSERT_TRUE(pumpUntil(
      [&] { return state().selectedCategory == SearchCategory::events && !state().isLoading; }, 10000));
  EXPECT_FALSE(state().hasCommittedSearch);
  EXPECT_EQ(state().query, QStringLiteral("müller -Lukas"));
  EXPECT_EQ(callsOf(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS), 1u);
}

// With nothing to search, submitting only clears the committed mark; with a field value and an
// empty box it searches.
TEST_F(SearchInputNotifierTest, SubmittingAFieldValueAloneSearches) {
  open(QStringLiteral("/members"));
  notifier().submitSearch();
  EXPECT_EQ(callsOf(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS), 0u);
  notifier().updateFilterValue(SearchCategory::persons, 120,
                               SearchFilterValue::ofText(QStringLiteral("Lugano")));
  notifier().submitSearch(false);
  ASSERT_TRUE(pumpUntil([&] { return state().hasCommittedSearch && !state().isLoading; }, 10000));
  EXPECT_EQ(state().query, QStringLiteral("ort:Lugano"));
  EXPECT_EQ(titlesOf(state().inlineResults),
            (std::vector<QString>{QStringLiteral("Luca Rossi"), QStringLiteral("Sophie Rossi")}));
}

// Saving sends only the difference, and afterwards every field is empty.
TEST_F(SearchInputNotifierTest, SavingTheSearchFieldsSendsOnlyTheDifference) {
  open(QStringLiteral("/members"));
  notifier().saveFilterConfiguration(SearchCategory::persons);
  ASSERT_TRUE(pumpUntil([&] { return !state().isLoading; }, 10000));
  EXPECT_EQ(callsOf(communicator::PROF_COMMAND_FIELDCONFSEARCH), 0u);

  FieldModel gender;
  gender.id = 4;
  gender.fieldSys = QStringLiteral("bw_geschlecht");
  gender.fieldTypeName = QStringLiteral("combo");
  gender.fieldSearchkeyLabel = QStringLiteral("geschlecht");
  gender.fieldModulSysname = QStringLiteral("personendaten");
  notifier().addFilterField(SearchCategory::persons, gender);
  notifier().removeFilterField(SearchCategory::persons, 3);
  notifier().updateFilterValue(SearchCategory::persons, 120,
                               SearchFilterValue::ofText(QStringLiteral("Bern")));
  notifier().saveFilterConfiguration(SearchCategory::persons);
  ASSERT_TRUE(pumpUntil(
      [&] { return callsOf(communicator::PROF_COMMAND_FIELDCONFSEARCH) == 2 && !state().isLoading; }, 10000));
  const auto commands = backend().recorder().callsWithAction(communicator::PROF_COMMAND_FIELDCONFSEARCH);
  EXPECT_EQ(commands[0].command->operation(), communicator::CRUD_ADD);
  EXPECT_EQ(commands[1].command->operation(), communicator::CRUD_DELETE);
  std::vector<int64_t> ids;
  for (const auto& entry : state().filterEntriesByCategory.at(SearchCategory::persons)) {
    ids.push_back(entry.field.id);
    EXPECT_FALSE(entry.value);
  }
  EXPECT_EQ(ids, (std::vector<int64_t>{1, 4, 120}));
}

}  // namespace
}  // namespace velmora::test
