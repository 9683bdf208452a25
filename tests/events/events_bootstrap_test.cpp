// The events module's start for a tenant and its pushed changes, through the module seam, the
// gateway and the fake backend's live stream.
#include <gtest/gtest.h>

#include "core/modules/module_core.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/boot_providers.h"
#include "core/providers/module_load_failure.h"
#include "core/providers/super_global_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/session_scope_fixture.h"
#include "event.pb.h"
#include "core/utils/app_time.h"
#include "modules/events/data/events_repository.h"
#include "modules/events/events_app.h"
#include "modules/events/state/check_room_availability_provider.h"
#include "modules/events/state/events_stores.h"

namespace velmora::test {
namespace {

// The session fixture with the events module core installed. TearDown drops the error listener
// first, then uninstalls the cores, then runs the base teardown.
class EventsBootstrapTest : public SessionScopeFixture {
 protected:
  void SetUp() override {
    SessionScopeFixture::SetUp();
    installModuleCores({eventsModuleCore()});
  }
  void TearDown() override {
    errorSubscription_.reset();
    uninstallModuleCores();
    SessionScopeFixture::TearDown();
  }

  // Runs the tenant's boot provider to its end.
  bool boot(int64_t tenant) {
    // The error listener is attached before the boot provider is read, so errors raised during the
    // load are captured.
    listenToErrors();
    (void)scope().read(eventsBootstrapProvider(tenant));
    // Pumps until the provider leaves its loading state or 10000 passes. A timeout or an error
    // both return false.
    pumpUntil([&] { return !scope().read(eventsBootstrapProvider(tenant)).isLoading(); }, 10000);
    return scope().read(eventsBootstrapProvider(tenant)).hasValue();
  }
  int callsOf(int action) {
    int n = 0;
    for (const auto& call : backend().calls())
      if (call.action() == action) ++n;
    return n;
  }
  // Sorted, so comparisons ignore the order of the store.
  std::vector<int64_t> appointmentIds(int64_t tenant) {
    std::vector<int64_t> ids;
    for (const auto& a : scope().read(appointmentNotifierProvider(tenant))) ids.push_back(a.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  void listenToErrors() {
    // Subscribes only once. Each non-empty ErrorEvent message is appended, so repeated errors
    // appear repeatedly.
    if (errorSubscription_) return;
    errorSubscription_ = std::make_unique<platform::ProviderSubscription>(scope().listen(
        errorBusProvider, [this](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
          if (next) errors_.push_back(next->message);
        }));
  }
  std::vector<QString> shownErrors() { return errors_; }

  void openLiveStream() {
    run(scope().read(grpcGatewayProvider)->startLiveStream(false));
    // Waits until the fake backend counts exactly one open stream, so later pushes have a
    // receiver.
    ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 1; }, 10000));
  }
  // A pushed appointment of tenant 101 in room 11 with fixed start and end times. Only the id and
  // name vary between calls.
  static event::ProtoAppointment pushedAppointment(int id, const char* name) {
    event::ProtoAppointment a;
    a.set_id(id);
    a.set_tenantid(101);
    a.set_roomid(11);
    a.set_name(name);
    a.set_starttime(1767722400000);
    a.set_endtime(1767726000000);
    return a;
  }

  std::vector<QString> errors_;
  std::unique_ptr<platform::ProviderSubscription> errorSubscription_;
};

TEST_F(EventsBootstrapTest, FillsTheTenantsStoresOnceAndOnlyEmptyOnes) {
  signIn();
  ASSERT_TRUE(boot(101));
  // Tenant 101's stores are filled from the fake backend, while tenant 102's stay empty until it
  // boots.
  EXPECT_EQ(scope().read(addressNotifierProvider(101)).size(), 2u);
  EXPECT_EQ(scope().read(roomNotifierProvider(101)).size(), 3u);
  EXPECT_EQ(scope().read(roomOverlayNotifierProvider(101)).size(), 1u);
  EXPECT_EQ(appointmentIds(101), (std::vector<int64_t>{1001, 1002, 1003, 1004, 1005}));
  EXPECT_TRUE(scope().read(appointmentNotifierProvider(102)).empty());
  EXPECT_TRUE(shownErrors().empty());

  // Booting the tenant again loads no list that is already filled.
  scope().invalidate(eventsBootstrapProvider(101));
  ASSERT_TRUE(boot(101));
  EXPECT_EQ(callsOf(communicator::EVT_QUERY_STREAM_APPOINTMENTS), 1);
  EXPECT_EQ(callsOf(communicator::EVT_QUERY_STREAM_ROOMS), 1);

  ASSERT_TRUE(boot(102));
  EXPECT_EQ(appointmentIds(102), (std::vector<int64_t>{2001}));
}

TEST_F(EventsBootstrapTest, AFailedListShowsItsTextAndTheOthersStillLoad) {
  signIn();
  fake::ActionFault broken;
  // The rooms query fails once with INTERNAL. Addresses and appointments still load, and only the
  // rooms' error text is shown.
  broken.grpcStatus = grpc::StatusCode::INTERNAL;
  broken.times = 1;
  backend().faults().setActionFault(communicator::EVT_QUERY_STREAM_ROOMS, broken);
  ASSERT_TRUE(boot(101));
  const AppLocalizations* texts = scope().read(appLocalizationsProvider);
  EXPECT_EQ(shownErrors(), std::vector<QString>{texts->eventsRoomsLoadFailed()});
  EXPECT_TRUE(scope().read(roomNotifierProvider(101)).empty());
  EXPECT_EQ(scope().read(addressNotifierProvider(101)).size(), 2u);
  EXPECT_EQ(appointmentIds(101).size(), 5u);
  // The views say the lists could not be loaded, not that there are none.
  EXPECT_EQ(scope().read(moduleLoadFailureProvider(BootModule::events)(101)),
            QStringList{QString::fromLatin1(kEventsRoomsList)});
  EXPECT_TRUE(scope().read(moduleLoadFailureProvider(BootModule::events)(102)).isEmpty());

  // Loading again (the views' button) loads the list that stayed empty, and only that one.
  retryModuleLoad(TenantScope(&scope(), 101), BootModule::events);
  ASSERT_TRUE(boot(101));
  EXPECT_TRUE(scope().read(moduleLoadFailureProvider(BootModule::events)(101)).isEmpty());
  EXPECT_EQ(scope().read(roomNotifierProvider(101)).size(), 3u);
  EXPECT_EQ(callsOf(communicator::EVT_QUERY_STREAM_ROOMS), 2);
  EXPECT_EQ(callsOf(communicator::EVT_QUERY_STREAM_ADDRESSES), 1);
}

TEST_F(EventsBootstrapTest, APushDuringTheLoadIsAppliedAfterTheLoadedList) {
  signIn();
  // The stream is opened before the boot so that pushes can arrive while the appointments query
  // hangs.
  openLiveStream();
  fake::ActionFault held;
  held.hang = true;
  held.times = 1;
  backend().faults().setActionFault(communicator::EVT_QUERY_STREAM_APPOINTMENTS, held);
  listenToErrors();
  (void)scope().read(eventsBootstrapProvider(101));
  // Waits until the fake backend holds the hanging appointments query; the pushes below then
  // arrive mid-load.
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, 10000));

  // While the appointments load: a new one, a change and a deletion of loaded ones arrive.
  ASSERT_EQ(backend().pushToTenant(101, communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_ADD,
                                   pushedAppointment(1006, "Taufe")),
            1);
  ASSERT_EQ(backend().pushToTenant(101, communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_UPDATE,
                                   pushedAppointment(1001, "Versammlung (verschoben)")),
            1);
  ASSERT_EQ(backend().pushToTenant(101, communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_DELETE,
                                   pushedAppointment(1004, "")),
            1);
  // Before the list arrives, the store already holds two entries from the pushes.
  ASSERT_TRUE(pumpUntil([&] { return appointmentIds(101).size() == 2; }, 10000));  // shown at once

  backend().faults().releaseHangs();
  ASSERT_TRUE(pumpUntil([&] { return !scope().read(eventsBootstrapProvider(101)).isLoading(); }, 10000));
  // After the load the pushes win over the loaded list: 1004 is gone, 1006 is added, and 1001
  // carries the pushed name.
  EXPECT_EQ(appointmentIds(101), (std::vector<int64_t>{1001, 1002, 1003, 1005, 1006}));
  for (const auto& a : scope().read(appointmentNotifierProvider(101)))
    if (a.id == 1001) {
      EXPECT_EQ(a.name, QStringLiteral("Versammlung (verschoben)"));
    }

  // After the load a push applies directly; buildings and rooms arrive the same way.
  event::ProtoRoom room;
  room.set_id(13);
  room.set_adrid(1);
  room.set_name("Jugendraum");
  backend().pushToTenant(101, communicator::EVT_COMMAND_ROOM, communicator::CRUD_ADD, room);
  ASSERT_TRUE(pumpUntil([&] { return scope().read(roomNotifierProvider(101)).size() == 4; }, 10000));
  event::ProtoAddress building;
  building.set_id(2);
  building.set_tenantid(101);
  backend().pushToTenant(101, communicator::EVT_COMMAND_ADDRESS, communicator::CRUD_DELETE, building);
  // Deleting building 2 drops the pushed room's count back from four to three, since the room of
  // the deleted building is removed with it.
  ASSERT_TRUE(pumpUntil([&] { return scope().read(addressNotifierProvider(101)).size() == 1; }, 10000));
  EXPECT_EQ(scope().read(roomNotifierProvider(101)).size(), 3u);  // the church's room went with it
}

TEST_F(EventsBootstrapTest, AnAppointmentSavedByTheClientComesBackAsAPush) {
  signIn();
  ASSERT_TRUE(boot(101));
  openLiveStream();
  auto repository = scope().read(eventsRepositoryProvider);
  AppointmentModel fresh;
  fresh.tenantId = 101;
  fresh.roomId = 12;
  fresh.name = QStringLiteral("Firmkurs");
  fresh.start = AppTime::parse(QStringLiteral("2026-03-03T18:00"));
  fresh.end = AppTime::parse(QStringLiteral("2026-03-03T20:00"));
  auto added = [&]() -> QCoro::Task<bool> {
    co_return (co_await repository->commandAppointment(101, fresh, communicator::CRUD_ADD)).isSuccess();
  };
  // The command must succeed. The store then reaches six (five booted plus the new one) only
  // through the live stream.
  ASSERT_TRUE(run(added()));
  ASSERT_TRUE(pumpUntil([&] { return appointmentIds(101).size() == 6; }, 10000));
}

TEST_F(EventsBootstrapTest, TheDetailLinkProvider) {
  signIn();
  const auto key = AppointmentDetailLinkKey{101, 1001};
  // A listener keeps the provider alive while it loads. Appointment 1001 resolves to a link, and
  // 1002 ends in an error.
  auto sub = scope().listen(appointmentDetailLinkProvider(key), [](const auto*, const auto&) {});
  ASSERT_TRUE(pumpUntil([&] { return !scope().read(appointmentDetailLinkProvider(key)).isLoading(); }, 10000));
  const auto value = scope().read(appointmentDetailLinkProvider(key));
  const QString* link = value.valueOrNull();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(*link, QStringLiteral("https://termine.example.org/1001"));
  const auto missing = AppointmentDetailLinkKey{101, 1002};
  auto sub2 = scope().listen(appointmentDetailLinkProvider(missing), [](const auto*, const auto&) {});
  ASSERT_TRUE(pumpUntil([&] { return !scope().read(appointmentDetailLinkProvider(missing)).isLoading(); }, 10000));
  EXPECT_TRUE(scope().read(appointmentDetailLinkProvider(missing)).hasError());
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

TEST_F(EventsBootstrapTest, RoomAvailabilityLoadsTheAppointmentsAfresh) {
  signIn();
  // Each availability check is run to completion through run() and returns whether the room is
  // free.
  const CheckRoomAvailability check = scope().read(checkRoomAvailabilityProvider);
  auto free = [&](BookingRequest request) -> QCoro::Task<bool> { co_return co_await check(std::move(request)); };
  // The weekly choir rehearsal (Tuesdays 19:00-21:00 in room 12), except 17 February.
  EXPECT_FALSE(run(free({AppTime::parse(QStringLiteral("2026-02-10T20:00")),
                         AppTime::parse(QStringLiteral("2026-02-10T22:00")), false, 12, 101})));
  // The 17 February rehearsal is excepted from the series, so the same hours are free.
  EXPECT_TRUE(run(free({AppTime::parse(QStringLiteral("2026-02-17T20:00")),
                        AppTime::parse(QStringLiteral("2026-02-17T22:00")), false, 12, 101})));
  // Starting at 21:00, as the rehearsal ends, does not conflict.
  EXPECT_TRUE(run(free({AppTime::parse(QStringLiteral("2026-02-10T21:00")),
                        AppTime::parse(QStringLiteral("2026-02-10T22:00")), false, 12, 101})));
  // The camp in July takes the hall for whole days.
  EXPECT_FALSE(run(free({AppTime::parse(QStringLiteral("2026-07-17T00:00")),
                         AppTime::parse(QStringLiteral("2026-07-17T00:00")), true, 11, 101})));
  // Four checks made four appointment queries: each check loads the appointments afresh, not from
  // the store.
  EXPECT_EQ(callsOf(communicator::EVT_QUERY_STREAM_APPOINTMENTS), 4);

  // This fault sets no times, unlike the ones above.
  fake::ActionFault broken;
  broken.grpcStatus = grpc::StatusCode::INTERNAL;
  backend().faults().setActionFault(communicator::EVT_QUERY_STREAM_APPOINTMENTS, broken);
  // The failed query must surface as an exception from run() with this exact message. Returning
  // normally fails the test.
  try {
    run(free({AppTime::parse(QStringLiteral("2026-02-10T20:00")), AppTime::parse(QStringLiteral("2026-02-10T22:00")),
              false, 12, 101}));
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Room availability could not be checked");
  }
}

}  // namespace
}  // namespace velmora::test
