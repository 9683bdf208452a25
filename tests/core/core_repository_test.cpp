/*
 * Runs CoreRepository against the fake backend in a signed-in session scope. It checks how code
 * tables, dashboard cards and search-field settings are decoded, and which request payload and
 * tenant header go out. It also covers how error items and transport faults become RepoResult
 * failures, and how the store providers load master data once and keep it across a tenant switch.
 * Each repository borrows the fixture's gateway, and fault settings on the backend change the
 * answers for one action.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "wire/any_packing.h"
#include "core/data/core_repository.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/store/store_provider.h"
#include "session_scope_fixture.h"

namespace velmora::test {
namespace {

// Runs a task whose result has no default value (RepoResult) to its end.
template <typename T>
T runResult(QCoro::Task<T> task) {
  // The wrapper co_returns either the awaited value or rethrows, so the optional it yields is
  // always engaged and the outer dereference reads the task's result.
  auto wrapped = [](QCoro::Task<T> t) -> QCoro::Task<std::optional<T>> { co_return co_await std::move(t); };
  return *QCoro::waitFor(wrapped(std::move(task)));
}

class CoreRepositoryTest : public SessionScopeFixture {
 protected:
  CoreRepository repository() {
    (void)gateway();
    // gateway() is called first so that gateway_ exists. The no-op deleter leaves ownership with
    // the fixture, so a repository returned here must not outlive the fixture.
    return CoreRepository(std::shared_ptr<GrpcGatewayService>(gateway_.get(), [](GrpcGatewayService*) {}));
  }
  // Waits on the backend's record for a call with this action, so the request can be inspected
  // after the repository has already returned.
  std::optional<fake::RecordedCall> lastCallOf(int action) {
    return backend().waitForCall([action](const fake::RecordedCall& c) { return c.action() == action; });
  }
};

// Optional fields keep protobuf field presence: a sort value sent as 0 arrives as an engaged 0,
// while one never sent stays empty, so zero and missing are not merged.
TEST_F(CoreRepositoryTest, ACodeTableKeepsFieldPresenceAndAsksForLanguageOne) {
  signIn();
  auto repo = repository();
  const auto result = runResult(repo.queryTxt(101, QStringLiteral("bw_geschlecht")));
  ASSERT_TRUE(result.isSuccess());
  const auto& txts = *result.data();
  ASSERT_EQ(txts.size(), 3u);
  EXPECT_EQ(txts[0].txtName, "Männlich");
  EXPECT_EQ(txts[0].txtSort, 0);  // sent as 0: present
  EXPECT_EQ(txts[0].txtCode, 1);
  EXPECT_EQ(txts[2].txtName, "Divers");
  EXPECT_FALSE(txts[2].txtSort.has_value());  // not sent: absent
  EXPECT_FALSE(txts[2].txtShortTerm.has_value());

  const auto call = lastCallOf(communicator::PROF_QUERY_STREAM_TXTS_BY_ART);
  ASSERT_TRUE(call && call->query);
  core::ProtoTxt sent;
  // The payload travels packed; unpacking it into ProtoTxt shows the repository asked for language
  // 1 and the requested text kind, and the tenant argument 101 went out as the tenant-id header.
  ASSERT_TRUE(velmora::proto::tryUnpackInto(call->query->data(), &sent));
  EXPECT_EQ(sent.langid(), 1);
  EXPECT_EQ(sent.txtart(), "bw_geschlecht");
  EXPECT_EQ(call->header("tenant-id"), "101");
}

TEST_F(CoreRepositoryTest, FailuresOfStreamsAndCalls) {
  signIn();
  auto repo = repository();

  // An error item stops the list: the error comes back, the items read before it are dropped.
  fake::ActionFault errorItem;
  errorItem.errorItems = {fake::ErrorItem{.position = 2, .code = communicator::DATA_NOT_FOUND, .message = "weg"}};
  errorItem.times = 1;
  backend().faults().setActionFault(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, errorItem);
  const auto stopped = runResult(repo.queryTxt(101, QStringLiteral("hhbw_status")));
  EXPECT_TRUE(stopped.isFailure());
  EXPECT_FALSE(stopped.data().has_value());
  ASSERT_TRUE(stopped.error());
  EXPECT_EQ(stopped.error()->code(), communicator::DATA_NOT_FOUND);
  EXPECT_EQ(stopped.message(), "weg");

  // A transport failure becomes the operation's German sentence.
  fake::ActionFault broken;
  // An INTERNAL transport status is turned into the SYSTEM_INTERNAL_ERROR code, and the message
  // names the requested text kind, here "termin".
  broken.grpcStatus = grpc::StatusCode::INTERNAL;
  broken.times = 1;
  backend().faults().setActionFault(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, broken);
  const auto failed = runResult(repo.queryTxt(101, QStringLiteral("termin")));
  ASSERT_TRUE(failed.isFailure());
  EXPECT_EQ(failed.error()->code(), communicator::SYSTEM_INTERNAL_ERROR);
  EXPECT_EQ(failed.message(), "Texte für \"termin\" konnten nicht geladen werden.");

  // The same one-shot transport fault is set on the fields action, whose failure sentence carries
  // no parameter.
  backend().faults().setActionFault(communicator::PROF_QUERY_STREAM_FIELDS, broken);
  EXPECT_EQ(runResult(repo.queryStreamFields(101)).message(), "Felder konnten nicht geladen werden.");

  // A unary error in the envelope comes back unchanged.
  fake::ActionFault denied;
  denied.errorCode = communicator::AUTH_FORBIDDEN;
  denied.errorMessage = "nope";
  denied.times = 1;
  backend().faults().setActionFault(communicator::PROF_QUERY_DASHBOARD_CONFIG, denied);
  const auto dashboard = runResult(repo.queryDashboardConfig(101));
  ASSERT_TRUE(dashboard.isFailure());
  EXPECT_EQ(dashboard.error()->code(), communicator::AUTH_FORBIDDEN);
}

TEST_F(CoreRepositoryTest, DashboardAndSearchFieldRoundTrips) {
  signIn();
  auto repo = repository();
  const auto cards = runResult(repo.queryDashboardConfig(101));
  ASSERT_TRUE(cards.isSuccess());
  ASSERT_EQ(cards.data()->size(), 2u);
  EXPECT_EQ(cards.data()->at(0).cardkey(), "events_upcoming");
  // A tenant without a stored configuration: an empty list.
  const auto none = runResult(repo.queryDashboardConfig(102));
  ASSERT_TRUE(none.isSuccess());
  EXPECT_TRUE(none.data()->empty());

  // The model is sent with id 0 and comes back with a nonzero id and field id 4, so the add result
  // reflects the stored record rather than the input.
  const auto added =
      runResult(repo.commandFieldConfSearch(101, FieldConfSearchModel{0, 4711, 4}, communicator::CRUD_ADD));
  ASSERT_TRUE(added.isSuccess()) << added.message().value_or(QString()).toStdString();
  EXPECT_NE(added.data()->id, 0);
  EXPECT_EQ(added.data()->fieldId, 4);
  const auto list = runResult(repo.queryStreamFieldConfSearch(101));
  ASSERT_TRUE(list.isSuccess());
  // The demo user's three search fields and the new one.
  EXPECT_EQ(list.data()->size(), 4u);
}

TEST_F(CoreRepositoryTest, StoresLoadTheFirstTenantOnceAndKeepIt) {
  signIn();
  ASSERT_TRUE(settledSession().hasValue());
  // Holding the subscription keeps the provider alive while the event loop is pumped until its
  // load has finished.
  auto texts = scope().listen(txtsProvider(QStringLiteral("termin")), [](const auto*, const auto&) {});
  ASSERT_TRUE(pumpUntil([&] { return !scope().read(txtsProvider(QStringLiteral("termin"))).isLoading(); }));
  const auto first = scope().read(txtsProvider(QStringLiteral("termin")));
  ASSERT_TRUE(first.hasValue()) << first.errorText().toStdString();
  std::vector<QString> names;
  for (const auto& t : *first.valueOrNull()) names.push_back(t.txtName);
  std::sort(names.begin(), names.end());
  // Sorting first makes the comparison independent of the order in which the backend returns the
  // tenant's and the shared texts.
  EXPECT_EQ(names, (std::vector<QString>{"Anfrage", "Gottesdienst", "Reservation", "Sitzungszimmer"})) << "tenant 101 and shared texts";

  // A tenant switch does not reload the master data.
  // A reload would start within the turns that follow the switch: run them, without waiting.
  sessionManager().setActiveTenant(102);
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  EXPECT_FALSE(scope().read(txtsProvider(QStringLiteral("termin"))).isLoading());
  EXPECT_EQ(scope().read(txtsProvider(QStringLiteral("termin"))).valueOrNull()->size(), names.size());
  size_t textQueries = 0;
  // Counting every recorded text query over the whole test confirms the switch to tenant 102 sent
  // none; each bool adds as 0 or 1.
  for (const auto& call : backend().calls()) textQueries += call.action() == communicator::PROF_QUERY_STREAM_TXTS_BY_ART;
  EXPECT_EQ(textQueries, 1u);

  // A failed load fails the store with the result's message.
  fake::ActionFault errorItem;
  // An error item at position 0 fails the load before any field arrives, and the store's error
  // text becomes the item's message.
  errorItem.errorItems = {fake::ErrorItem{.position = 0, .code = communicator::DATA_NOT_FOUND, .message = "leer"}};
  backend().faults().setActionFault(communicator::PROF_QUERY_STREAM_FIELDS, errorItem);
  auto fields = scope().listen(fieldsProvider, [](const auto*, const auto&) {});
  ASSERT_TRUE(pumpUntil([&] { return !scope().read(fieldsProvider).isLoading(); }));
  EXPECT_EQ(scope().read(fieldsProvider).errorText(), "leer");
}

}  // namespace
}  // namespace velmora::test
