/*
 * Tests WorktimeRepository against the fake backend in a signed-in session scope. It covers the
 * tenant's lists and configuration, how failures turn into results with messages, the ways a query
 * can report "no live timer", the add, update and delete commands for hour entries, and the
 * finalize and rollover requests. Each test builds a repository over the fixture's gateway and
 * runs each coroutine to its end with repositoryRun. It then uses callOf to find the recorded call
 * and check its header, path, operation and packed payload. Faults and handlers are set on the
 * backend before the call they are meant to affect.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "modules/worktime/data/worktime_repository.h"

#include <gtest/gtest.h>

#include "core/session_scope_fixture.h"
#include "core/utils/app_time.h"
#include "testing/fake_backend/action_registry.h"
#include "wire/any_packing.h"
#include "worktime.pb.h"

namespace velmora::test {
namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// Runs a task whose result has no default value (RepoResult) to its end.
template <typename T>
T repositoryRun(QCoro::Task<T> task) {
  // Wrapping the result in std::optional gives waitFor a type it can hold before the task has
  // finished; the dereference relies on the task always producing a value.
  auto wrapped = [](QCoro::Task<T> t) -> QCoro::Task<std::optional<T>> { co_return co_await std::move(t); };
  return *QCoro::waitFor(wrapped(std::move(task)));
}

class WorktimeRepositoryTest : public SessionScopeFixture {
 protected:
  void SetUp() override {
    SessionScopeFixture::SetUp();
    signIn();
  }
  // Builds a fresh repository for each test over the fixture's own gateway.
  WorktimeRepository repository() {
    (void)gateway();
    // The empty deleter means the shared_ptr does not own the gateway, so the repository must not
    // outlive the fixture that holds gateway_.
    return WorktimeRepository(
        std::shared_ptr<GrpcGatewayService>(gateway_.get(), [](GrpcGatewayService*) {}));
  }
  // Finds the recorded call for one action through the backend's waitForCall; the empty optional
  // is checked with ASSERT_TRUE before any field is read.
  std::optional<fake::RecordedCall> callOf(int action) {
    return backend().waitForCall([action](const fake::RecordedCall& c) { return c.action() == action; });
  }
};

TEST_F(WorktimeRepositoryTest, ListsOfTheTenantAndTheSignedInUser) {
  auto repo = repository();
  const auto projects = repositoryRun(repo.queryProjects(101));
  ASSERT_TRUE(projects.isSuccess());
  ASSERT_EQ(projects.data()->size(), 2u);
  EXPECT_EQ((*projects.data())[0], (ProjectModel{1, QStringLiteral("Seelsorge")}));
  const auto call = callOf(communicator::WT_QUERY_STREAM_PROJECTS);
  ASSERT_TRUE(call && call->query);
  // The tenant travels as the string header "tenant-id", not inside the query payload.
  EXPECT_EQ(call->header("tenant-id"), "101");
  EXPECT_TRUE(call->query->data().Is<worktime::ProtoProject>());
  // List queries go through the QueryStream path, while the configuration query further down uses
  // the single-answer Query path.
  EXPECT_EQ(call->path, "/communicator.CommunicatorWorkTime/QueryStream");

  const auto articles = repositoryRun(repo.queryProjectArticles(101));
  ASSERT_TRUE(articles.isSuccess());
  ASSERT_EQ(articles.data()->size(), 4u);
  EXPECT_EQ((*articles.data())[2].txtSysWorktype, "ferien");
  EXPECT_EQ(repositoryRun(repo.queryProjectStructures(101)).data()->size(), 2u);
  EXPECT_EQ(repositoryRun(repo.queryProjectSegments(101)).data()->at(1).name, QStringLiteral("Büro"));

  // Only the signed-in user's entries, with their periods and the unset break kept unset.
  const auto hours = repositoryRun(repo.queryHours(101));
  ASSERT_TRUE(hours.isSuccess());
  ASSERT_EQ(hours.data()->size(), 3u);
  const HourModel& first = hours.data()->front();
  EXPECT_EQ(first.id, 501);
  EXPECT_EQ(first.date, AppTime::dateTime(2025, 3, 24));
  EXPECT_EQ(first.startTimeFormatted(), QStringLiteral("08:00"));
  EXPECT_EQ(first.endTimeFormatted(), QStringLiteral("12:00"));
  EXPECT_FALSE(first.breakTime);
  EXPECT_FALSE((*hours.data())[1].startTime);

  const auto required = repositoryRun(repo.queryRequiredHours(101));
  ASSERT_EQ(required.data()->size(), 5u);
  // Only the derived value is checked here: the first required-hours row's effective hours, not
  // its raw fields.
  EXPECT_DOUBLE_EQ(required.data()->front().effectiveRequiredHours(), 8.4);
  const auto balances = repositoryRun(repo.queryYearlyBalance(101));
  ASSERT_EQ(balances.data()->size(), 2u);
  EXPECT_EQ(balances.data()->front().perYearDate.year(), 2025);

  const auto config = repositoryRun(repo.queryWorktimeConfig(101));
  ASSERT_TRUE(config.isSuccess());
  EXPECT_EQ(*config.data(), (WorktimeConfigModel{15, 7, 10.0, 50}));
  const auto configCall = callOf(communicator::WT_QUERY_ZEMBRA_CFG);
  ASSERT_TRUE(configCall && configCall->query);
  EXPECT_EQ(configCall->path, "/communicator.CommunicatorWorkTime/Query");

  // The other tenant has projects of its own and no entries.
  EXPECT_EQ(repositoryRun(repo.queryProjects(102)).data()->front().name, QStringLiteral("Jugendarbeit"));
  const auto none = repositoryRun(repo.queryHours(102));
  ASSERT_TRUE(none.isSuccess());
  EXPECT_TRUE(none.data()->empty());
}

TEST_F(WorktimeRepositoryTest, FailuresComeBackAsResultsWithTheirTexts) {
  auto repo = repository();

  // An error item after two good items: the error, not the two items.
  fake::ActionFault errorItem;
  errorItem.errorItems = {
      fake::ErrorItem{.position = 2, .code = communicator::VALIDATION_FAILED, .message = "kaputt"}};
  errorItem.times = 1;
  backend().faults().setActionFault(communicator::WT_QUERY_STREAM_HOUR_DATA, errorItem);
  const auto stopped = repositoryRun(repo.queryHours(101));
  ASSERT_TRUE(stopped.isFailure());
  EXPECT_FALSE(stopped.data());
  EXPECT_EQ(stopped.error()->code(), communicator::VALIDATION_FAILED);
  EXPECT_EQ(stopped.message(), "kaputt");

  // A transport failure becomes the operation's own sentence.
  fake::ActionFault broken;
  broken.grpcStatus = grpc::StatusCode::INTERNAL;
  broken.times = 1;

  backend().faults().setActionFault(communicator::WT_QUERY_STREAM_PROJECTS, broken);
  EXPECT_EQ(repositoryRun(repo.queryProjects(101)).message(), "Daten konnten nicht geladen werden.");
  backend().faults().setActionFault(communicator::WT_QUERY_ZEMBRA_CFG, broken);
  EXPECT_EQ(repositoryRun(repo.queryWorktimeConfig(101)).message(),
            "Konfiguration konnte nicht geladen werden.");
  backend().faults().setActionFault(communicator::WT_COMMAND_HOUR_DATA, broken);
  HourModel hour;
  hour.date = AppTime::dateTime(2025, 3, 27);
  hour.workHours = 1.0;
  EXPECT_EQ(repositoryRun(repo.addHour(101, hour)).message(), "Arbeitszeit konnte nicht verarbeitet werden.");
  backend().faults().setActionFault(communicator::WT_QUERY_LIVE_TIMER, broken);
  EXPECT_EQ(repositoryRun(repo.queryLiveTimer(101)).message(), "Daten konnten nicht geladen werden.");
  backend().faults().setActionFault(communicator::WT_COMMAND_LIVE_TIMER, broken);
  EXPECT_EQ(repositoryRun(repo.addLiveTimer(101, LiveTimerModel())).message(),
            "Live Timer konnte nicht verarbeitet werden.");
  backend().faults().setActionFault(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER, broken);
  EXPECT_EQ(repositoryRun(repo.finalizeLiveTimer(101, hour, LiveTimerModel())).message(),
            "Die Live-Erfassung konnte nicht abgeschlossen werden.");
  backend().faults().setActionFault(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER, broken);
  EXPECT_EQ(repositoryRun(repo.rolloverLiveTimer(101, std::nullopt, LiveTimerModel())).message(),
            "Der Tageswechsel konnte nicht abgeschlossen werden.");

  // A tenant without configuration gets an answer without data: "not found".
  const auto noConfig = repositoryRun(repo.queryWorktimeConfig(102));
  ASSERT_TRUE(noConfig.isFailure());
  EXPECT_EQ(noConfig.error()->code(), communicator::DATA_NOT_FOUND);
  EXPECT_EQ(noConfig.message(), "Keine Konfigurationsdaten erhalten.");

  // An entry that is not there cannot be changed: the backend's error comes back.
  hour.id = 9999;
  // Updating id 9999, which the backend does not hold, passes the backend's DATA_NOT_FOUND code
  // through unchanged.
  const auto missing = repositoryRun(repo.updateHour(101, hour));
  ASSERT_TRUE(missing.isFailure());
  EXPECT_EQ(missing.error()->code(), communicator::DATA_NOT_FOUND);

  // A command answered without data.
  backend().registry().onCommand(communicator::WT_COMMAND_LIVE_TIMER,
                                 [](const fake::RequestContext&, const ProtoCommand& request) {
                                   // The answer keeps the request's action but carries no data
                                   // field, which the repository reports as "Keine Rückgabe vom
                                   // Server."
                                   ProtoCommand answer;
                                   answer.set_action(request.action());
                                   return answer;
                                 });
  EXPECT_EQ(repositoryRun(repo.updateLiveTimer(101, LiveTimerModel())).message(),
            "Keine Rückgabe vom Server.");
  backend().registry().onCommand(
      communicator::WT_COMMAND_LIVE_TIMER, [](const fake::RequestContext&, const ProtoCommand& request) {
        // A default ProtoLiveTimer serialises to zero bytes, so a packed but empty payload is
        // treated the same as no payload.
        return fake::reply::command(request, worktime::ProtoLiveTimer());  // empty bytes
      });
  EXPECT_EQ(repositoryRun(repo.deleteLiveTimer(101, LiveTimerModel())).message(),
            "Keine Rückgabe vom Server.");
}

// Checks that "no timer" is a success without data in three forms (an empty answer, DATA_NOT_FOUND
// and a timer with id 0), while any other error code is a failure.
TEST_F(WorktimeRepositoryTest, NoTimerIsAnAnswerWithoutDataIdZeroOrNotFound) {
  auto repo = repository();
  struct Case {
    const char* name;
    std::function<std::vector<ProtoQuery>(const ProtoQuery&)> answer;
    bool failure;
    int64_t timerId;  // 0: no timer
  };
  const auto timer = [](int id) {
    worktime::ProtoLiveTimer message;
    message.set_id(id);
    message.set_isrunning(true);
    message.mutable_starttimeutc()->set_seconds(1743000000);
    return message;
  };
  // The failure flag and the expected timer id together define each case. For example, "another
  // error" is a failure and also has no data, so it uses the timerId 0 branch.
  const std::vector<Case> cases{
      {"answer without data", [](const ProtoQuery&) { return std::vector<ProtoQuery>{}; }, false, 0},
      {"not found",
       [](const ProtoQuery& r) {
         return std::vector{fake::reply::error(r, communicator::DATA_NOT_FOUND, "none")};
       },
       false, 0},
      {"id 0", [&](const ProtoQuery& r) { return std::vector{fake::reply::item(r, timer(0))}; }, false, 0},
      {"a timer", [&](const ProtoQuery& r) { return std::vector{fake::reply::item(r, timer(12))}; }, false,
       12},
      {"another error",
       [](const ProtoQuery& r) {
         return std::vector{fake::reply::error(r, communicator::AUTH_FORBIDDEN, "nein")};
       },
       true, 0},
  };
  // Each pass registers its case's handler for the same action, and the loop expects the most
  // recent registration to answer the next query.
  for (const auto& c : cases) {
    backend().registry().onQuery(
        communicator::WT_QUERY_LIVE_TIMER,
        [answer = c.answer](const fake::RequestContext&, const ProtoQuery& r) { return answer(r); });
    const auto result = repositoryRun(repo.queryLiveTimer(101));
    EXPECT_EQ(result.isFailure(), c.failure) << c.name;
    if (c.timerId == 0) {
      EXPECT_FALSE(result.data()) << c.name;
    } else {
      ASSERT_TRUE(result.data()) << c.name;
      EXPECT_EQ(result.data()->id, c.timerId);
      EXPECT_TRUE(result.data()->isRunning);
      EXPECT_FALSE(result.data()->breakStartTime);
    }
  }
}

// Runs add, update and delete on one entry and checks both what was sent and what the backend now
// lists.
TEST_F(WorktimeRepositoryTest, HourCommandsStoreChangeAndDeleteAnEntry) {
  auto repo = repository();
  HourModel hour;
  hour.date = AppTime::dateTime(2025, 3, 27);
  hour.projectArticleId = 1001;
  hour.workHours = 2.25;
  // 13:30 to 15:45 is 2.25 hours, which matches workHours above.
  hour.startTime = std::chrono::hours(13) + std::chrono::minutes(30);
  hour.endTime = std::chrono::hours(15) + std::chrono::minutes(45);
  hour.comment = QStringLiteral("Besuch");
  const auto added = repositoryRun(repo.addHour(101, hour));
  ASSERT_TRUE(added.isSuccess());
  // The backend assigns the id; the add request itself carries id 0, as checked below.
  ASSERT_NE(added.data()->id, 0);
  EXPECT_EQ(added.data()->endTimeFormatted(), QStringLiteral("15:45"));
  EXPECT_FALSE(added.data()->breakTime);
  const auto call = callOf(communicator::WT_COMMAND_HOUR_DATA);
  ASSERT_TRUE(call && call->command);
  EXPECT_EQ(call->command->operation(), communicator::CRUD_ADD);
  worktime::ProtoHourData sent;
  ASSERT_TRUE(proto::tryUnpackInto(call->command->data(), &sent));
  EXPECT_EQ(sent.id(), 0);
  // Because breakTime was left unset, the proto has no break field at all, not a zero break.
  EXPECT_FALSE(sent.has_break_());

  HourModel changed = *added.data();
  changed.workHours = 2.0;
  const auto updated = repositoryRun(repo.updateHour(101, changed));
  ASSERT_TRUE(updated.isSuccess());
  EXPECT_EQ(updated.data()->id, added.data()->id);
  EXPECT_DOUBLE_EQ(updated.data()->workHours, 2.0);
  // Tenant 101 starts with three entries, so the added one makes four and the delete below brings
  // the count back to three.
  EXPECT_EQ(repositoryRun(repo.queryHours(101)).data()->size(), 4u);

  ASSERT_TRUE(repositoryRun(repo.deleteHour(101, changed)).isSuccess());
  EXPECT_EQ(repositoryRun(repo.queryHours(101)).data()->size(), 3u);
}

TEST_F(WorktimeRepositoryTest, FinalizeAndRolloverCarryTheirPairs) {
  auto repo = repository();
  worktime::ProtoFinalizeLiveTimerRequest finalizeSeen;
  // The handler echoes the timer id and hour it unpacked and sets the hour's id to 777. The
  // repository's result can therefore only have come from the answer.
  backend().registry().onCommand(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER,
                                 [&finalizeSeen](const fake::RequestContext&, const ProtoCommand& request) {
                                   proto::tryUnpackInto(request.data(), &finalizeSeen);
                                   worktime::ProtoFinalizeLiveTimerResult result;
                                   result.set_timerid(finalizeSeen.timerid());
                                   *result.mutable_hourdata() = finalizeSeen.hourdata();
                                   result.mutable_hourdata()->set_id(777);
                                   return fake::reply::command(request, result);
                                 });
  HourModel hour;
  hour.date = AppTime::dateTime(2025, 3, 27);
  hour.workHours = 1.5;
  LiveTimerModel timer;
  timer.id = 31;
  timer.startTime = AppTime::dateTime(2025, 3, 27, 8);
  const auto stored = repositoryRun(repo.finalizeLiveTimer(101, hour, timer));
  ASSERT_TRUE(stored.isSuccess());
  EXPECT_EQ(stored.data()->id, 777);
  EXPECT_EQ(finalizeSeen.timerid(), 31);
  EXPECT_DOUBLE_EQ(finalizeSeen.hourdata().workhours(), 1.5);
  const auto finalizeCall = callOf(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER);
  ASSERT_TRUE(finalizeCall && finalizeCall->command);
  // Finalize is sent without a CRUD operation; the action alone selects what happens.
  EXPECT_EQ(finalizeCall->command->operation(), communicator::CRUD_UNSPECIFIED);

  // The flag starts true, so the nullopt case below proves that false was actually recorded.
  bool sawCompletedHour = true;
  backend().registry().onCommand(
      communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER,
      [&sawCompletedHour](const fake::RequestContext&, const ProtoCommand& request) {
        worktime::ProtoRolloverLiveTimerRequest seen;
        proto::tryUnpackInto(request.data(), &seen);
        sawCompletedHour = seen.has_completedhour();
        worktime::ProtoRolloverLiveTimerResult result;
        *result.mutable_restartedtimer() = seen.restartedtimer();
        if (seen.has_completedhour()) *result.mutable_completedhour() = seen.completedhour();
        result.set_hoursaved(seen.has_completedhour());
        return fake::reply::command(request, result);
      });
  // Passing nullopt for the hour leaves completedhour unset in the request. The result then has no
  // completed hour, and the restarted timer comes back equal to the one sent.
  const auto withoutHour = repositoryRun(repo.rolloverLiveTimer(101, std::nullopt, timer));
  ASSERT_TRUE(withoutHour.isSuccess());
  EXPECT_FALSE(sawCompletedHour);
  EXPECT_FALSE(withoutHour.data()->completedHour);
  EXPECT_EQ(withoutHour.data()->restartedTimer, timer);

  const auto withHour = repositoryRun(repo.rolloverLiveTimer(101, hour, timer));
  ASSERT_TRUE(withHour.isSuccess());
  EXPECT_TRUE(sawCompletedHour);
  ASSERT_TRUE(withHour.data()->completedHour);
  EXPECT_DOUBLE_EQ(withHour.data()->completedHour->workHours, 1.5);
}

}  // namespace
}  // namespace velmora::test
