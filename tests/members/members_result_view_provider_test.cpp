#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The member list's state: the persons of the selected node as list items against the demo
// parish, the keys without groups, and the failures that are reported or not.
#include "modules/members/state/members_result_view_provider.h"

#include <gtest/gtest.h>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/super_global_provider.h"
#include "core/session_scope_fixture.h"
#include "modules/members/domain/member_sorting.h"
#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {
namespace {

class MembersResultViewProviderTest : public SessionScopeFixture {
 protected:
  // Loads the list of the key to its end, keeping it watched while the test runs.
  platform::AsyncValue<MembersResultViewState> load(const ResultViewKey& key) {
    keep_.push_back(scope().listen(membersResultViewProvider(key), [](const auto*, const auto&) {}));
    pumpUntil([&] { return !scope().read(membersResultViewProvider(key)).isLoading(); }, 10000);
    return scope().read(membersResultViewProvider(key));
  }
  platform::ProviderSubscription listenErrors() {
    return scope().listen(errorBusProvider, [this](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
      if (next) errors.push_back(next->message);
    });
  }
  size_t memberQueries() {
    return backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER).size();
  }

  std::vector<QString> errors;
  std::vector<platform::ProviderSubscription> keep_;
};

TEST_F(MembersResultViewProviderTest, AGroupShowsItsPersonsSortedAsListItems) {
  signIn();
  auto subscription = listenErrors();
  const ResultViewKey key = ResultViewKey::fromDrawer(101, 100, 0, {100}, QStringLiteral("Kirchenchor"),
                                                      ResultNodeType::groupHeader);
  const auto list = load(key);
  ASSERT_TRUE(list.hasValue());
  const MembersResultViewState& state = *list.valueOrNull();
  EXPECT_TRUE(state.hasLoadedOnce());
  EXPECT_EQ(state.headerTitle(), QStringLiteral("Kirchenchor"));
  EXPECT_EQ(state.resultNodeType(), ResultNodeType::groupHeader);
  EXPECT_EQ(state.activeNodeId(), 100);
  EXPECT_FALSE(state.selectedItem());
  ASSERT_EQ(state.results().size(), 8u);  // the choir of the demo parish

  // In name order, each the person it was made from.
  std::vector<PersonSummaryModel> persons;
  for (const ResultPersonModel& hit : state.results()) {
    EXPECT_EQ(hit.id, QStringLiteral("persons:%1").arg(hit.bwId()));
    EXPECT_EQ(hit.title, hit.model.firstName + QLatin1Char(' ') + hit.model.lastName);
    persons.push_back(hit.model);
  }
  std::vector<PersonSummaryModel> sorted = persons;
  MemberSorting::sortPersons(sorted);
  EXPECT_EQ(persons, sorted);
  EXPECT_TRUE(errors.empty());

  // Selecting a person of the list, and clearing it again.
  scope().notifier(membersResultViewProvider(key)).setSelectedItem(state.results()[2]);
  const auto selected = scope().read(membersResultViewProvider(key));
  ASSERT_TRUE(selected.valueOrNull() && selected.valueOrNull()->selectedItem());
  EXPECT_EQ(selected.valueOrNull()->selectedItem()->bwId(), state.results()[2].bwId());
  scope().notifier(membersResultViewProvider(key)).setSelectedItem(std::nullopt);
  EXPECT_FALSE(scope().read(membersResultViewProvider(key)).valueOrNull()->selectedItem());
}

TEST_F(MembersResultViewProviderTest, AFolderWithoutGroupsSendsNoQueryAndIsEmpty) {
  signIn();
  auto subscription = listenErrors();
  const size_t before = memberQueries();
  const auto list = load(ResultViewKey::fromDrawer(101, 77, 0, {}, QStringLiteral("Leer"), ResultNodeType::groupFolder));
  ASSERT_TRUE(list.hasValue());
  EXPECT_TRUE(list.valueOrNull()->results().empty());
  EXPECT_EQ(list.valueOrNull()->resultNodeType(), ResultNodeType::groupFolder);
  EXPECT_EQ(memberQueries(), before);
  EXPECT_TRUE(errors.empty());
}

// "No data" is an empty group; any other failed query is reported and fails the list (its view
// says it could not be loaded, not that the group is empty).
TEST_F(MembersResultViewProviderTest, AFailedQueryIsReportedAndFailsTheListUnlessThereIsNoData) {
  signIn();
  auto subscription = listenErrors();
  struct Case {
    const char* what;
    fake::ActionFault fault;
    size_t reported;
  };
  fake::ActionFault noData;
  noData.errorItems = {fake::ErrorItem{.position = 0, .code = communicator::DATA_NOT_FOUND, .message = "weg"}};
  noData.times = 1;
  fake::ActionFault broken;
  broken.grpcStatus = grpc::StatusCode::INTERNAL;
  broken.times = 1;
  const Case cases[] = {{"no data", noData, 0}, {"transport failure", broken, 1}};
  int64_t node = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    backend().faults().setActionFault(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER, c.fault);
    const auto list = load(ResultViewKey::fromDrawer(101, ++node, 0, {100}, QStringLiteral("Chor"), ResultNodeType::groupHeader));
    if (c.reported) {
      EXPECT_TRUE(list.hasError());
      EXPECT_FALSE(list.hasValue());
    } else {
      ASSERT_TRUE(list.hasValue());
      EXPECT_TRUE(list.valueOrNull()->results().empty());
    }
    ASSERT_EQ(errors.size(), c.reported);
    if (c.reported) {
      EXPECT_EQ(errors.front(), scope().read(appLocalizationsProvider)->membersListLoadFailed());
    }
  }
}

}  // namespace
}  // namespace velmora::test
