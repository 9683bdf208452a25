#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "modules/worktime/worktime_app.h"

#include <gtest/gtest.h>

#include "core/providers/super_global_provider.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/services/grpc/providers/global_event_dispatcher_provider.h"
#include "core/session_scope_fixture.h"
#include "core/utils/app_time.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "modules/worktime/state/worktime_infra_providers.h"
#include "modules/worktime/state/worktime_stores.h"
#include "testing/fake_backend/action_registry.h"
#include "wire/any_packing.h"
#include "worktime.pb.h"

namespace velmora::test {
namespace {

using communicator::ProtoQuery;

template <typename T>
T pushRun(QCoro::Task<T> task) {
  auto wrapped = [](QCoro::Task<T> t) -> QCoro::Task<std::optional<T>> { co_return co_await std::move(t); };
  return *QCoro::waitFor(wrapped(std::move(task)));
}

// The module plugged in through its descriptor, a signed-in scope on the fake backend, and every
// error the bus shows.
class WorktimeScopeTest : public SessionScopeFixture {
 protected:
  void SetUp() override {
    SessionScopeFixture::SetUp();
    installModuleCores({worktimeModuleCore()});
    signIn();
    errors_ = std::make_unique<platform::ProviderSubscription>(scope().listen(
        errorBusProvider, [this](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
          if (next) shownErrors.push_back(next->message);
        }));
  }
  void TearDown() override {
    errors_.reset();
    // The scope goes first and its live stream and calls end before the backend stops, so no
    // gRPC completion outlives its channel.
    container_.reset();
    pumpUntil(
        [&] {
          return backend().openLiveStreams() == 0 && GrpcCallRegister::openCount() == 0 &&
                 UiDispatcher::queued() == 0;
        },
        10000);
    uninstallModuleCores();
    SessionScopeFixture::TearDown();
  }

  void bootstrap(int64_t tenantId) {
    run(scope().future(worktimeBootstrapProvider(tenantId)));
    scope().flush();
  }
  void openLiveStream() {
    auto gateway = scope().read(grpcGatewayProvider);
    run(gateway->startLiveStream(true));
    ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() > 0; }, 15000));
  }
  std::vector<HourModel> hoursOf(int64_t tenantId) { return scope().read(hoursProvider(tenantId)); }
  int countOf(int64_t tenantId, int64_t id) {
    const auto hours = hoursOf(tenantId);
    return static_cast<int>(
        std::count_if(hours.begin(), hours.end(), [id](const HourModel& h) { return h.id == id; }));
  }
  // Pushes a live timer and waits until it arrived: everything pushed before it arrived too.
  void pushBarrier(int64_t tenantId, int timerId) {
    worktime::ProtoLiveTimer timer;
    timer.set_id(timerId);
    backend().pushLive(fake::reply::liveCommand(
        static_cast<int>(tenantId), communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_UPDATE, timer));
    ASSERT_TRUE(pumpUntil(
        [&] {
          const auto current = scope().read(liveTimerProvider(tenantId));
          return current && current->id == timerId;
        },
        15000));
  }

  std::vector<QString> shownErrors;
  std::unique_ptr<platform::ProviderSubscription> errors_;
};

TEST_F(WorktimeScopeTest, BootstrapFillsTheTenantsStoresAndLoadsTheTimer) {
  backend().registry().onQuery(
      communicator::WT_QUERY_LIVE_TIMER, [](const fake::RequestContext&, const ProtoQuery& r) {
        worktime::ProtoLiveTimer timer;
        timer.set_id(8);
        timer.set_userid(4711);
        timer.set_isrunning(true);  // running since now: nothing for the day rules to resolve
        timer.mutable_starttimeutc()->set_seconds(AppTime::utcNow().toSecsSinceEpoch());
        timer.mutable_breakduration()->set_seconds(600);
        return std::vector{fake::reply::item(r, timer)};
      });
  bootstrap(101);
  EXPECT_EQ(scope().read(projectsProvider(101)).size(), 2u);
  EXPECT_EQ(scope().read(projectStructuresProvider(101)).size(), 2u);
  EXPECT_EQ(scope().read(projectSegmentsProvider(101)).size(), 2u);
  EXPECT_EQ(scope().read(projectArticlesProvider(101)).size(), 4u);
  EXPECT_EQ(scope().read(requiredHoursProvider(101)).size(), 5u);
  EXPECT_EQ(hoursOf(101).size(), 3u);
  EXPECT_EQ(scope().read(worktimeConfigProvider(101)), (WorktimeConfigModel{15, 7, 10.0, 50}));
  const auto timer = scope().read(liveTimerProvider(101));
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->id, 8);
  EXPECT_TRUE(timer->isRunning);
  EXPECT_FALSE(timer->breakStartTime);
  EXPECT_EQ(timer->breakDuration, std::chrono::minutes(10));
  EXPECT_TRUE(shownErrors.empty());
  EXPECT_TRUE(scope().read(projectsProvider(102)).empty());  // tenant-keyed
}

TEST_F(WorktimeScopeTest, AFailedStepShowsItsTextAndTheOthersStillLoad) {
  fake::ActionFault broken;
  broken.grpcStatus = grpc::StatusCode::INTERNAL;
  broken.times = 1;
  backend().faults().setActionFault(communicator::WT_QUERY_STREAM_PROJECT_SEGMENTS, broken);
  fake::ActionFault errorItem;
  errorItem.errorItems = {
      fake::ErrorItem{.position = 0, .code = communicator::VALIDATION_FAILED, .message = ""}};
  errorItem.times = 1;
  backend().faults().setActionFault(communicator::WT_QUERY_STREAM_REQUIRED_HOURS, errorItem);
  backend().registry().onQuery(
      communicator::WT_QUERY_LIVE_TIMER, [](const fake::RequestContext&, const ProtoQuery& r) {
        return std::vector{fake::reply::error(r, communicator::DATA_NOT_FOUND, "kein Timer")};
      });
  // Something left from before: the failed steps empty their stores.
  scope().notifier(projectSegmentsProvider(102)).set({{5, QStringLiteral("alt"), 1}});
  scope().notifier(worktimeConfigProvider(102)).set(WorktimeConfigModel{5, 1, 8.0, 40});

  bootstrap(102);
  EXPECT_EQ(scope().read(projectsProvider(102)).size(), 1u);
  EXPECT_TRUE(scope().read(projectSegmentsProvider(102)).empty());
  EXPECT_TRUE(scope().read(requiredHoursProvider(102)).empty());
  EXPECT_FALSE(scope().read(worktimeConfigProvider(102)));
  EXPECT_FALSE(scope().read(liveTimerProvider(102)));  // "not found" is no timer, and no error
  EXPECT_EQ(shownErrors, (std::vector<QString>{QStringLiteral("Daten konnten nicht geladen werden."),
                                               QStringLiteral("Fehler beim Laden der Sollstunden.")}));
}

TEST_F(WorktimeScopeTest, EachTenantGetsItsConfigurationAndOneWithoutGetsTheDefaultsWithoutAnError) {
  // The second parish has no configuration in the backend: its rules work with their defaults.
  scope().notifier(worktimeConfigProvider(102)).set(WorktimeConfigModel{5, 1, 8.0, 40});
  bootstrap(101);
  bootstrap(102);
  EXPECT_EQ(scope().read(worktimeConfigProvider(101)), (WorktimeConfigModel{15, 7, 10.0, 50}));
  EXPECT_FALSE(scope().read(worktimeConfigProvider(102)));
  EXPECT_TRUE(shownErrors.empty());

  // A configuration that cannot be loaded is still an error.
  fake::ActionFault broken;
  broken.grpcStatus = grpc::StatusCode::INTERNAL;
  backend().faults().setActionFault(communicator::WT_QUERY_ZEMBRA_CFG, broken);
  scope().invalidate(worktimeBootstrapProvider(101));
  bootstrap(101);
  EXPECT_FALSE(scope().read(worktimeConfigProvider(101)));
  EXPECT_EQ(shownErrors, std::vector<QString>{QStringLiteral("Konfiguration konnte nicht geladen werden.")});
}

TEST_F(WorktimeScopeTest, EntriesPushedWhileTheHoursLoadAreKept) {
  // The hours answer only once the test lets them go.
  fake::ActionFault held;
  held.hang = true;
  held.times = 1;
  backend().faults().setActionFault(communicator::WT_QUERY_STREAM_HOUR_DATA, held);
  bool loaded = false;
  auto loading = [](platform::ProviderContainer& scope, bool& done) -> QCoro::Task<void> {
    auto future = scope.future(worktimeBootstrapProvider(101));
    co_await std::move(future);
    done = true;
  }(scope(), loaded);
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, 15000));

  // Meanwhile the backend pushes a new entry and the deletion of one the load still carries.
  auto& dispatcher = scope().notifier(globalEventDispatcherProvider);
  const auto push = [&](communicator::ProtoOperation operation, const worktime::ProtoHourData& hour) {
    const auto command = fake::reply::liveCommand(101, communicator::WT_COMMAND_HOUR_DATA, operation, hour);
    dispatcher.handleMessage(command.action(), command);
  };
  worktime::ProtoHourData added;
  added.set_id(777);
  added.set_workhours(2.0);
  added.mutable_date()->set_seconds(AppTime::dateTime(2025, 3, 27).millisecondsSinceEpoch() / 1000);
  push(communicator::CRUD_ADD, added);
  worktime::ProtoHourData deleted;
  deleted.set_id(501);
  push(communicator::CRUD_DELETE, deleted);

  backend().faults().releaseHangs();
  ASSERT_TRUE(pumpUntil([&] { return loaded; }, 15000));
  scope().flush();
  EXPECT_EQ(countOf(101, 777), 1);
  EXPECT_EQ(countOf(101, 501), 0);
  EXPECT_EQ(hoursOf(101).size(), 3u);  // the three loaded, less the deleted, plus the new one
  EXPECT_TRUE(shownErrors.empty());
}

TEST_F(WorktimeScopeTest, PushedEntriesReplaceByIdAndReachTheirTenant) {
  bootstrap(101);
  openLiveStream();
  auto repository = scope().read(worktimeRepositoryProvider);

  // Our own entry: the backend pushes it to the tenant, and the answer is added locally as well.
  HourModel hour;
  hour.date = AppTime::dateTime(2025, 3, 27);
  hour.projectArticleId = 1001;
  hour.workHours = 1.25;
  const auto added = pushRun(repository->addHour(101, hour));
  ASSERT_TRUE(added.isSuccess());
  const int64_t id = added.data()->id;
  ASSERT_TRUE(pumpUntil([&] { return countOf(101, id) == 1; }, 15000));
  scope().notifier(hoursProvider(101)).add(*added.data());  // the echo of the push
  EXPECT_EQ(countOf(101, id), 1);
  EXPECT_EQ(hoursOf(101).size(), 4u);

  // The same id pushed again as an addition replaces the entry, in its place.
  worktime::ProtoHourData again = WorktimeMapper::hoursToProto(*added.data());
  again.set_workhours(1.75);
  backend().pushLive(
      fake::reply::liveCommand(101, communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_ADD, again));
  ASSERT_TRUE(pumpUntil(
      [&] {
        const auto hours = hoursOf(101);
        return hours.size() == 4u && hours.back().id == id && hours.back().workHours == 1.75;
      },
      15000));

  // A change through the backend arrives as an update; an update of an unknown id adds nothing.
  HourModel changed = *added.data();
  changed.comment = QStringLiteral("korrigiert");
  ASSERT_TRUE(pushRun(repository->updateHour(101, changed)).isSuccess());
  ASSERT_TRUE(pumpUntil([&] { return hoursOf(101).back().comment == QStringLiteral("korrigiert"); }, 15000));
  worktime::ProtoHourData unknown = again;
  unknown.set_id(424242);
  backend().pushLive(
      fake::reply::liveCommand(101, communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_UPDATE, unknown));
  pushBarrier(101, 61);
  EXPECT_EQ(countOf(101, 424242), 0);
  EXPECT_EQ(hoursOf(101).size(), 4u);

  // Another tenant's push lands in that tenant's store only.
  backend().pushLive(
      fake::reply::liveCommand(102, communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_ADD, unknown));
  ASSERT_TRUE(pumpUntil([&] { return countOf(102, 424242) == 1; }, 15000));
  EXPECT_EQ(countOf(101, 424242), 0);

  // A deletion through the backend removes the entry.
  ASSERT_TRUE(pushRun(repository->deleteHour(101, changed)).isSuccess());
  ASSERT_TRUE(pumpUntil([&] { return countOf(101, id) == 0; }, 15000));
  EXPECT_EQ(hoursOf(101).size(), 3u);
}

// The timer's pushes go through the application's push dispatcher (the stream itself is covered
// by the hour entries above).
TEST_F(WorktimeScopeTest, PushedLiveTimersSetAndClearTheTenantsTimer) {
  auto& dispatcher = scope().notifier(globalEventDispatcherProvider);
  const auto push = [&](int tenantId, communicator::ProtoOperation operation,
                        const worktime::ProtoLiveTimer& timer) {
    const auto command =
        fake::reply::liveCommand(tenantId, communicator::WT_COMMAND_LIVE_TIMER, operation, timer);
    dispatcher.handleMessage(command.action(), command);
  };
  worktime::ProtoLiveTimer timer;
  timer.set_id(70);
  timer.set_isrunning(true);
  timer.mutable_starttimeutc()->set_seconds(1743062400);
  push(101, communicator::CRUD_ADD, timer);
  ASSERT_TRUE(scope().read(liveTimerProvider(101)).has_value());
  EXPECT_EQ(scope().read(liveTimerProvider(101))->startTime,
            AppTime::fromMillisecondsSinceEpoch(1743062400000LL));
  EXPECT_FALSE(scope().read(liveTimerProvider(102)));

  timer.set_isrunning(false);
  timer.mutable_breakstarttimeutc()->set_seconds(1743066000);
  push(101, communicator::CRUD_UPDATE, timer);
  ASSERT_TRUE(scope().read(liveTimerProvider(101)));
  EXPECT_FALSE(scope().read(liveTimerProvider(101))->isRunning);
  EXPECT_TRUE(scope().read(liveTimerProvider(101))->breakStartTime);

  // An operation without meaning for the timer changes nothing; a deletion clears it.
  push(101, communicator::CRUD_UNSPECIFIED, worktime::ProtoLiveTimer());
  EXPECT_EQ(scope().read(liveTimerProvider(101))->id, 70);
  push(101, communicator::CRUD_DELETE, timer);
  EXPECT_FALSE(scope().read(liveTimerProvider(101)));
}

}  // namespace
}  // namespace velmora::test
