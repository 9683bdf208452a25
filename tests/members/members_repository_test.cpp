/*
 * Tests MembersRepository against a fake gRPC backend inside a signed-in session scope. Each test
 * builds a repository over the fixture's gateway and runs its coroutine queries to completion with
 * membersRepoRun. It then checks three things: the mapped models, the request the backend recorded
 * (action, id, payload type, path, tenant header), and how backend errors, transport faults and
 * unreadable payloads become RepoResult failures with a per-operation sentence. Faults and
 * replacement answers are installed per action on the backend before the call that should meet
 * them.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "modules/members/data/members_repository.h"

#include <gtest/gtest.h>

#include "core/session_scope_fixture.h"
#include "core/utils/app_time.h"
#include "platform/time/clock.h"
#include "testing/fake_backend/fake_backend.h"
#include "wire/any_packing.h"

namespace velmora::test {
namespace {

// Blocks until the repository task finishes and returns its value. The task is awaited inside a
// wrapper coroutine that yields an optional, and the result of waitFor is dereferenced.
template <typename T>
T membersRepoRun(QCoro::Task<T> task) {
  // The wrapper takes ownership of the task by value, so the caller's task is moved in and not
  // reused.
  auto wrapped = [](QCoro::Task<T> t) -> QCoro::Task<std::optional<T>> { co_return co_await std::move(t); };
  return *QCoro::waitFor(wrapped(std::move(task)));
}

class MembersRepositoryTest : public SessionScopeFixture {
 protected:
  // gateway() runs before gateway_ is read directly. The shared_ptr gets a deleter that does
  // nothing, so the fixture keeps ownership of the gateway and the repository must not be used
  // after the fixture ends.
  MembersRepository repository() {
    (void)gateway();
    return MembersRepository(std::shared_ptr<GrpcGatewayService>(gateway_.get(), [](GrpcGatewayService*) {}));
  }
  // Waits for a recorded call with the given action and yields it, or an empty optional if none
  // arrives.
  std::optional<fake::RecordedCall> lastCallOf(int action) {
    return backend().waitForCall([action](const fake::RecordedCall& c) { return c.action() == action; });
  }
  // Makes every answer item of the action the given payload (or one without data).
  void answerWith(int action, std::optional<google::protobuf::Any> data) {
    // The handler replies with a single item that copies the request's action and meta, so the
    // answer matches the request it responds to.
    backend().registry().onQuery(action, [data](const fake::RequestContext&, const communicator::ProtoQuery& request) {
      communicator::ProtoQuery item;
      item.set_action(request.action());
      *item.mutable_meta() = request.meta();
      // With nullopt the item's data field stays unset, which is the "item without data" case.
      if (data) *item.mutable_data() = *data;
      return std::vector<communicator::ProtoQuery>{item};
    });
  }
};

// Covers the success path of the group stream, an empty group, an error item partway through the
// stream, and a transport failure for each streamed query.
TEST_F(MembersRepositoryTest, MembersOfAGroupStreamInOrderAndStopAtAnErrorItem) {
  signIn();
  auto repo = repository();
  // Tenant 101 and group header 100; the expected members come from the fake backend's seeded
  // data.
  const auto choir = membersRepoRun(repo.queryStreamMembersByGroup(101, 100));
  ASSERT_TRUE(choir.isSuccess()) << choir.message().value_or(QString()).toStdString();
  std::vector<int64_t> ids;
  for (const auto& person : *choir.data()) ids.push_back(person.bwId);
  // The expected ids are not in ascending order, so this checks that the repository keeps the
  // order of the stream and does not sort.
  EXPECT_EQ(ids, (std::vector<int64_t>{1002, 1009, 1020, 1037, 1001, 1010, 1017, 1033}));
  EXPECT_EQ(choir.data()->front().firstName, QStringLiteral("Ursula"));
  const auto call = lastCallOf(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER);
  ASSERT_TRUE(call && call->query);
  // The group id travels as the query's id, and the tenant travels as the tenant-id header checked
  // below.
  EXPECT_EQ(call->query->getid(), 100);
  EXPECT_TRUE(velmora::proto::holds<member::ProtoMemberSummary>(call->query->data()));
  EXPECT_EQ(call->path, "/communicator.CommunicatorMembers/QueryStream");
  EXPECT_EQ(call->header("tenant-id"), "101");

  // A group without members: an empty list, no error.
  const auto empty = membersRepoRun(repo.queryStreamMembersByGroup(101, 110));
  ASSERT_TRUE(empty.isSuccess());
  ASSERT_TRUE(empty.data().has_value());
  EXPECT_TRUE(empty.data()->empty());

  // Three persons, then an item with DATA_NOT_FOUND: that error and no list.
  fake::ActionFault errorItem;
  // position 3 puts the error after three persons have already streamed, yet the result carries no
  // partial list.
  errorItem.errorItems = {fake::ErrorItem{.position = 3, .code = communicator::DATA_NOT_FOUND, .message = "weg"}};
  errorItem.times = 1;
  backend().faults().setActionFault(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER, errorItem);
  const auto stopped = membersRepoRun(repo.queryStreamMembersByGroup(101, 100));
  ASSERT_TRUE(stopped.isFailure());
  EXPECT_FALSE(stopped.data().has_value());
  // The backend's own code and message are passed through unchanged.
  EXPECT_EQ(stopped.error()->code(), communicator::DATA_NOT_FOUND);
  EXPECT_EQ(stopped.message(), "weg");

  // A transport failure of each streamed query: its sentence with SYSTEM_INTERNAL_ERROR.
  fake::ActionFault broken;
  broken.grpcStatus = grpc::StatusCode::INTERNAL;
  broken.times = 1;
  // Pairs each streamed action with a lambda that reduces its typed result to RepoResult<bool>, so
  // one loop can check every operation's failure.
  const struct {
    communicator::ProtoAction action;
    std::function<RepoResult<bool>()> call;
    const char* sentence;
  } failures[] = {
      {communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER,
       [&] { auto r = membersRepoRun(repo.queryStreamMembersByGroup(101, 100));
             return r.isFailure() ? RepoResult<bool>::failure(*r.error()) : RepoResult<bool>::success(true); },
       "Mitglieder für Gruppe konnten nicht geladen werden."},
      {communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT,
       [&] { auto r = membersRepoRun(repo.queryStreamGroupHeaders(101));
             return r.isFailure() ? RepoResult<bool>::failure(*r.error()) : RepoResult<bool>::success(true); },
       "Gruppen-Header konnten nicht geladen werden."},
      {communicator::MEM_QUERY_STREAM_FOLDERS_BY_TENANT,
       [&] { auto r = membersRepoRun(repo.queryStreamGroupFolders(101));
             return r.isFailure() ? RepoResult<bool>::failure(*r.error()) : RepoResult<bool>::success(true); },
       "Gruppen-Ordner konnten nicht geladen werden."},
      {communicator::MEM_QUERY_FAMILY_BY_KEY,
       [&] { auto r = membersRepoRun(repo.queryFamily(101, 1002));
             return r.isFailure() ? RepoResult<bool>::failure(*r.error()) : RepoResult<bool>::success(true); },
       "Familiendaten konnten nicht geladen werden."},
  };
  // The fault is set right before each call, so each operation meets it on its own request.
  for (const auto& f : failures) {
    backend().faults().setActionFault(f.action, broken);
    const auto result = f.call();
    ASSERT_TRUE(result.isFailure()) << f.sentence;
    EXPECT_EQ(result.error()->code(), communicator::SYSTEM_INTERNAL_ERROR);
    // A gRPC INTERNAL status surfaces as SYSTEM_INTERNAL_ERROR together with the operation's
    // sentence, not the transport text.
    EXPECT_EQ(result.message(), QString::fromUtf8(f.sentence));
  }
}

TEST_F(MembersRepositoryTest, StreamedItemsWithAnEmptyPayload) {
  signIn();
  auto repo = repository();
  // An item whose Any names the message but carries no bytes is that message with its defaults.
  answerWith(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER,
             velmora::proto::pack(member::ProtoMemberSummary()));
  // The packed default summary maps to a person with all default fields, the same as a
  // default-constructed model.
  const auto defaults = membersRepoRun(repo.queryStreamMembersByGroup(101, 100));
  ASSERT_TRUE(defaults.isSuccess());
  ASSERT_EQ(defaults.data()->size(), 1u);
  EXPECT_EQ(defaults.data()->front(), PersonSummaryModel{});
  // An empty Any (no type) and an item without data cannot be read: the operation's sentence.
  answerWith(communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT, google::protobuf::Any());
  EXPECT_EQ(membersRepoRun(repo.queryStreamGroupHeaders(101)).message(),
            QStringLiteral("Gruppen-Header konnten nicht geladen werden."));
  answerWith(communicator::MEM_QUERY_STREAM_FOLDERS_BY_TENANT, std::nullopt);
  EXPECT_EQ(membersRepoRun(repo.queryStreamGroupFolders(101)).message(),
            QStringLiteral("Gruppen-Ordner konnten nicht geladen werden."));
}

// Reads the seeded groups of tenant 101 and the folders of tenant 102, and checks that optional
// names and folder ids survive mapping.
TEST_F(MembersRepositoryTest, GroupsAndFoldersOfTheTenant) {
  signIn();
  auto repo = repository();
  const auto headers = membersRepoRun(repo.queryStreamGroupHeaders(101));
  ASSERT_TRUE(headers.isSuccess());
  ASSERT_EQ(headers.data()->size(), 13u);
  const GroupHeaderModel& choir = headers.data()->at(0);
  EXPECT_EQ(choir.name, QStringLiteral("Kirchenchor St. Martin"));
  EXPECT_EQ(choir.groupFolderId, 11);
  const GroupHeaderModel& gospel = headers.data()->at(1);
  EXPECT_FALSE(gospel.nameIt.has_value());
  EXPECT_EQ(gospel.nameEn, QStringLiteral("  Gospel choir  "));  // kept as sent; the tree trims
  const GroupHeaderModel& seniors = headers.data()->at(5);
  EXPECT_EQ(seniors.id, 105);
  // This header has no folder id in the seed, so the value stays nullopt rather than 0.
  EXPECT_FALSE(seniors.groupFolderId.has_value());
  const auto folders = membersRepoRun(repo.queryStreamGroupFolders(102));
  ASSERT_TRUE(folders.isSuccess());
  ASSERT_EQ(folders.data()->size(), 1u);
  EXPECT_EQ(folders.data()->front().name, QStringLiteral("Gremien"));
}

// Covers a family's entries and data, the request it sends, a backend error, an empty household,
// and an id too large to send.
TEST_F(MembersRepositoryTest, FamilyOfAPerson) {
  signIn();
  auto repo = repository();
  const auto family = membersRepoRun(repo.queryFamily(101, 1002));
  ASSERT_TRUE(family.isSuccess()) << family.message().value_or(QString()).toStdString();
  ASSERT_EQ(family.data()->entries.size(), 3u);
  // The entry's id is taken from the result itself because the seed does not fix it; only
  // household 5001, person 1002 and state 10 are checked.
  EXPECT_EQ(family.data()->entries[1], (HouseholdMemberModel{family.data()->entries[1].id, 5001, 1002, 10}));
  const auto& datas = family.data()->datas;
  // Field 113 of the household is seeded without a value, and it must come back as an empty
  // QString.
  const auto unsetValue =
      std::find_if(datas.begin(), datas.end(), [](const DataModel& d) { return d.fieldId == 113 && d.isHh; });
  ASSERT_NE(unsetValue, datas.end());
  EXPECT_EQ(unsetValue->value, QString());
  const auto call = lastCallOf(communicator::MEM_QUERY_FAMILY_BY_KEY);
  ASSERT_TRUE(call && call->query);
  EXPECT_EQ(call->query->getid(), 1002);
  EXPECT_TRUE(velmora::proto::holds<member::ProtoHhBwFamily>(call->query->data()));

  // The backend's error comes back as it is.
  const auto unknown = membersRepoRun(repo.queryFamily(101, 99999));
  ASSERT_TRUE(unknown.isFailure());
  EXPECT_EQ(unknown.error()->code(), communicator::DATA_NOT_FOUND);

  // A household without entries is no family: it fails with the operation's sentence.
  answerWith(communicator::MEM_QUERY_FAMILY_BY_KEY, velmora::proto::pack(member::ProtoHhBwFamily()));
  const auto empty = membersRepoRun(repo.queryFamily(101, 1002));
  ASSERT_TRUE(empty.isFailure());
  EXPECT_FALSE(empty.data().has_value());
  EXPECT_EQ(empty.message(), QStringLiteral("Familiendaten konnten nicht geladen werden."));

  // An id beyond the message's 32-bit field is not sent.
  const size_t callsBefore = backend().calls().size();
  EXPECT_EQ(membersRepoRun(repo.queryFamily(101, int64_t{1} << 40)).message(),
            QStringLiteral("Familiendaten konnten nicht geladen werden."));
  EXPECT_EQ(backend().calls().size(), callsBefore);
}

TEST_F(MembersRepositoryTest, BirthdaysAskForTenFromNow) {
  signIn();
  auto repo = repository();
  (void)gateway();
  // Installs a fake clock so that the query's start time is known exactly.
  platform::FakeClock clock(QDateTime(QDate(2026, 11, 30), QTime(23, 30), Qt::UTC));  // 1 December, 00:30 Zurich
  AppTime::setClock(&clock);
  const auto birthdays = membersRepoRun(repo.queryUpcomingBirthdays(101));
  // The clock is reset right after the call and before any ASSERT, which could return early and
  // leave the fake clock installed.
  AppTime::setClock(nullptr);
  ASSERT_TRUE(birthdays.isSuccess()) << birthdays.message().value_or(QString()).toStdString();
  ASSERT_EQ(birthdays.data()->size(), 10u);
  const UpcomingBirthdayModel& first = birthdays.data()->front();
  EXPECT_EQ(first.fullName, QStringLiteral("Beat Fischer"));
  EXPECT_EQ(first.turningAge, 60);
  ASSERT_TRUE(first.nextBirthday.has_value());
  // The first upcoming birthday falls on 1 December at hour 0 in app time, the same day as the
  // fake now.
  EXPECT_EQ(first.nextBirthday->date(), QDate(2026, 12, 1));
  EXPECT_EQ(first.nextBirthday->hour(), 0);
  const auto call = lastCallOf(communicator::MEM_QUERY_UPCOMING_BIRTHDAYS);
  ASSERT_TRUE(call && call->query);
  member::ProtoUpcomingBirthdaysQuery sent;
  ASSERT_TRUE(velmora::proto::tryUnpackInto(call->query->data(), &sent));
  EXPECT_EQ(sent.limit(), 10);
  // The request asks for 10 birthdays starting from the clock's current instant in milliseconds.
  // Unlike the streamed queries, it goes through the unary Query path.
  EXPECT_EQ(sent.fromdatets(), clock.now().toMSecsSinceEpoch());
  EXPECT_EQ(call->path, "/communicator.CommunicatorMembers/Query");
}

TEST_F(MembersRepositoryTest, MovementsOfAPeriodAndEmptyDashboardAnswers) {
  signIn();
  auto repo = repository();
  // The period runs from the start of 1 August to the last second of 31 December, and both bounds
  // are sent in milliseconds.
  const ZoneTime from = AppTime::dateTime(2026, 8, 1);
  const ZoneTime to = AppTime::dateTime(2026, 12, 31, 23, 59, 59);
  const auto movements = membersRepoRun(repo.queryMemberMovementsDashboard(101, from, to));
  ASSERT_TRUE(movements.isSuccess()) << movements.message().value_or(QString()).toStdString();
  std::vector<std::pair<int, int>> kinds;
  for (const auto& group : *movements.data()) kinds.emplace_back(group.type, group.count);
  // Groups arrive in the backend's order with their counts, and they are not reordered by type.
  EXPECT_EQ(kinds, (std::vector<std::pair<int, int>>{{member::MEMBER_MOVEMENT_TYPE_DEATH, 1},
                                                     {member::MEMBER_MOVEMENT_TYPE_ENTRY, 1},
                                                     {member::MEMBER_MOVEMENT_TYPE_MOVE_OUT, 2},
                                                     {member::MEMBER_MOVEMENT_TYPE_MOVE_IN, 2},
                                                     {member::MEMBER_MOVEMENT_TYPE_FUNERAL, 1}}));
  // Index 3 is the MOVE_IN group, as the expected list above shows.
  EXPECT_EQ(movements.data()->at(3).items.at(0).displayName, QStringLiteral("Élodie Dubois"));
  const auto call = lastCallOf(communicator::MEM_QUERY_MEMBER_MOVEMENTS_DASHBOARD);
  ASSERT_TRUE(call && call->query);
  member::ProtoMemberMovementsDashboardRequest sent;
  ASSERT_TRUE(velmora::proto::tryUnpackInto(call->query->data(), &sent));
  EXPECT_EQ(sent.fromdate(), from.millisecondsSinceEpoch());
  EXPECT_EQ(sent.todate(), to.millisecondsSinceEpoch());
  EXPECT_EQ(sent.tenantid(), 0);  // the tenant travels in the meta

  // No data, an empty Any, or a packed empty message: an empty list for both dashboard queries.
  const std::optional<google::protobuf::Any> emptyAnswers[] = {
      std::nullopt, google::protobuf::Any(), velmora::proto::pack(member::ProtoMemberMovementsDashboardResponse())};
  // Both actions are given the same answer in each round, so each form is checked against both
  // queries.
  for (const auto& answer : emptyAnswers) {
    answerWith(communicator::MEM_QUERY_MEMBER_MOVEMENTS_DASHBOARD, answer);
    answerWith(communicator::MEM_QUERY_UPCOMING_BIRTHDAYS, answer);
    const auto none = membersRepoRun(repo.queryMemberMovementsDashboard(101, from, to));
    ASSERT_TRUE(none.isSuccess());
    EXPECT_TRUE(none.data()->empty());
    const auto noBirthdays = membersRepoRun(repo.queryUpcomingBirthdays(101));
    ASSERT_TRUE(noBirthdays.isSuccess());
    EXPECT_TRUE(noBirthdays.data()->empty());
  }

  // A backend error of a unary query comes back as it is.
  fake::ActionFault denied;
  // A backend error code on a unary query is returned as it is, just as for streamed queries.
  denied.errorCode = communicator::AUTH_FORBIDDEN;
  denied.errorMessage = "nope";
  denied.times = 1;
  backend().faults().setActionFault(communicator::MEM_QUERY_UPCOMING_BIRTHDAYS, denied);
  const auto forbidden = membersRepoRun(repo.queryUpcomingBirthdays(101));
  ASSERT_TRUE(forbidden.isFailure());
  EXPECT_EQ(forbidden.error()->code(), communicator::AUTH_FORBIDDEN);
}

}  // namespace
}  // namespace velmora::test
