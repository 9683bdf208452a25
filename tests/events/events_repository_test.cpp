// The events repository against the fake backend's demo parish over loopback gRPC.
#include <gtest/gtest.h>

#include "core/session_scope_fixture.h"
#include "event.pb.h"
#include "modules/events/data/events_repository.h"
#include "core/utils/app_time.h"
#include "modules/events/mappers/events_mapper.h"
#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/data_store.h"
#include "wire/any_packing.h"

namespace velmora::test {
namespace {

// Runs a repository task to completion before returning its result. The wrapper coroutine yields
// std::optional<T>, and the final dereference relies on it always having returned a value. An
// exception thrown by the task propagates out of this call.
template <typename T>
T eventsRun(QCoro::Task<T> task) {
  auto wrapped = [](QCoro::Task<T> t) -> QCoro::Task<std::optional<T>> { co_return co_await std::move(t); };
  return *QCoro::waitFor(wrapped(std::move(task)));
}

// The repository tests use the demo parish 101 and the second parish 102 of the fake backend, with
// a signed-in session.
class EventsRepositoryTest : public SessionScopeFixture {
 protected:
  // gateway() creates the fixture's gateway if needed. The no-op deleter leaves ownership with
  // gateway_, so the fixture's gateway must outlive every repository this returns.
  EventsRepository repository() {
    (void)gateway();
    return EventsRepository(std::shared_ptr<GrpcGatewayService>(gateway_.get(), [](GrpcGatewayService*) {}));
  }
  // Returns nullopt when the backend records no call of that action.
  std::optional<fake::RecordedCall> lastCallOf(int action) {
    return backend().waitForCall([action](const fake::RecordedCall& c) { return c.action() == action; });
  }
  // The pointer points into the list, so it is only valid while the list lives; nullptr for an
  // unknown id.
  const AppointmentModel* findAppointment(const std::vector<AppointmentModel>& list, int64_t id) {
    for (const auto& a : list)
      if (a.id == id) return &a;
    return nullptr;
  }
};

TEST_F(EventsRepositoryTest, LoadsTheTenantsBuildingsRoomsOverlaysAndAppointments) {
  signIn();
  auto repo = repository();

  const auto addresses = eventsRun(repo.queryStreamAddresses(101));
  ASSERT_TRUE(addresses.isSuccess());
  ASSERT_EQ(addresses.data()->size(), 2u);
  EXPECT_EQ(addresses.data()->at(0), (AddressModel{1, 101, QStringLiteral("Pfarreizentrum St. Martin")}));
  // The call is checked as the backend received it: the tenant travels in a header, and the
  // query's packed data must be a ProtoAddress.
  const auto call = lastCallOf(communicator::EVT_QUERY_STREAM_ADDRESSES);
  ASSERT_TRUE(call && call->query);
  EXPECT_EQ(call->header("tenant-id"), "101");
  EXPECT_EQ(call->path, "/communicator.CommunicatorEvents/QueryStream");
  EXPECT_TRUE(velmora::proto::tryUnpack<event::ProtoAddress>(call->query->data()).has_value());

  const auto rooms = eventsRun(repo.queryStreamRooms(101));
  ASSERT_TRUE(rooms.isSuccess());
  ASSERT_EQ(rooms.data()->size(), 3u);
  // An internal charge of 0.0 is a value of its own; the second room shows the absent case as an
  // empty optional.
  EXPECT_EQ(rooms.data()->at(0).leaseRentalChargesIntern, 0.0);
  EXPECT_EQ(rooms.data()->at(0).leaseRentalChargesExtern, 250.5);
  EXPECT_FALSE(rooms.data()->at(1).leaseRentalChargesExtern.has_value());
  EXPECT_EQ(rooms.data()->at(2).adrId, 2);

  const auto overlays = eventsRun(repo.queryStreamRoomOverlays(101));
  ASSERT_TRUE(overlays.isSuccess());
  ASSERT_EQ(overlays.data()->size(), 1u);
  EXPECT_EQ(overlays.data()->front().items.size(), 2u);

  const auto appointments = eventsRun(repo.queryStreamAppointments(101));
  ASSERT_TRUE(appointments.isSuccess());
  ASSERT_EQ(appointments.data()->size(), 5u);
  // Appointment 1002 is the weekly Tuesday series, with two exception dates.
  const AppointmentModel* choir = findAppointment(*appointments.data(), 1002);
  ASSERT_NE(choir, nullptr);
  EXPECT_EQ(choir->recurrencePattern, QStringLiteral("FREQ=WEEKLY;BYDAY=TU"));
  EXPECT_EQ(choir->exceptionDates().size(), 2u);
  EXPECT_TRUE(choir->readOnly);  // a series, no readOnly sent
  EXPECT_FALSE(findAppointment(*appointments.data(), 1003)->readOnly);  // sent false

  // Another tenant sees its own records only.
  const auto other = eventsRun(repo.queryStreamAppointments(102));
  // Parish 102 holds a single appointment, and it belongs to 102.
  ASSERT_TRUE(other.isSuccess());
  ASSERT_EQ(other.data()->size(), 1u);
  EXPECT_EQ(other.data()->front().tenantId, 102);
}

TEST_F(EventsRepositoryTest, FailuresOfTheListsAndTheDetailLink) {
  signIn();
  auto repo = repository();
  // An INTERNAL status on every list action; each list turns it into its own German sentence.
  fake::ActionFault broken;
  broken.grpcStatus = grpc::StatusCode::INTERNAL;
  const std::vector<std::pair<int, QString>> cases = {
      {communicator::EVT_QUERY_STREAM_ADDRESSES, QStringLiteral("Die Adressen konnten nicht geladen werden.")},
      {communicator::EVT_QUERY_STREAM_ROOMS, QStringLiteral("Die Räume konnten nicht geladen werden.")},
      {communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS,
       QStringLiteral("Die Raumüberlagerungen konnten nicht geladen werden.")},
      {communicator::EVT_QUERY_STREAM_APPOINTMENTS, QStringLiteral("Die Termine konnten nicht geladen werden.")},
  };
  // All four faults are set at once, since each call only reaches its own action.
  for (const auto& [action, text] : cases) backend().faults().setActionFault(action, broken);
  EXPECT_EQ(eventsRun(repo.queryStreamAddresses(101)).message(), cases[0].second);
  EXPECT_EQ(eventsRun(repo.queryStreamRooms(101)).message(), cases[1].second);
  EXPECT_EQ(eventsRun(repo.queryStreamRoomOverlays(101)).message(), cases[2].second);
  const auto failed = eventsRun(repo.queryStreamAppointments(101));
  EXPECT_EQ(failed.message(), cases[3].second);
  // The transport status comes back as the error code SYSTEM_INTERNAL_ERROR besides the sentence.
  EXPECT_EQ(failed.error()->code(), communicator::SYSTEM_INTERNAL_ERROR);
  // Clearing the faults lets the later calls of this test reach the backend again.
  for (const auto& c : cases) backend().faults().clearActionFault(c.first);

  // An error item ends the stream with that error.
  fake::ActionFault errorItem;
  // An error item at position 1 with times = 1 fails only the next rooms stream. The result is a
  // failure carrying that item's code, not a partial list.
  errorItem.errorItems = {fake::ErrorItem{.position = 1, .code = communicator::AUTH_FORBIDDEN, .message = "nein"}};
  errorItem.times = 1;
  backend().faults().setActionFault(communicator::EVT_QUERY_STREAM_ROOMS, errorItem);
  const auto forbidden = eventsRun(repo.queryStreamRooms(101));
  ASSERT_TRUE(forbidden.isFailure());
  EXPECT_EQ(forbidden.error()->code(), communicator::AUTH_FORBIDDEN);

  // The detail link: present, missing, unknown appointment.
  const auto link = eventsRun(repo.queryAppointmentDetailLink(101, 1001));
  ASSERT_TRUE(link.isSuccess());
  EXPECT_EQ(*link.data(), QStringLiteral("https://termine.example.org/1001"));
  const auto call = lastCallOf(communicator::EVT_QUERY_APPOINTMENT_DETAIL_LINK);
  ASSERT_TRUE(call && call->query);
  EXPECT_EQ(velmora::proto::tryUnpack<event::ProtoAppointment>(call->query->data())->id(), 1001);
  // Appointment 1002 exists but has no link, so the result is a failure with that message rather
  // than an empty string.
  EXPECT_EQ(eventsRun(repo.queryAppointmentDetailLink(101, 1002)).message(),
            QStringLiteral("Missing appointment detail link"));
  const auto unknown = eventsRun(repo.queryAppointmentDetailLink(101, 999));
  ASSERT_TRUE(unknown.isFailure());
  EXPECT_EQ(unknown.error()->code(), communicator::DATA_NOT_FOUND);
  // A transport failure of the detail link reaches its caller.
  backend().faults().setActionFault(communicator::EVT_QUERY_APPOINTMENT_DETAIL_LINK, broken);
  // run instead of eventsRun: a transport failure of the link throws to the caller instead of
  // becoming a failed result.
  EXPECT_ANY_THROW(run(repo.queryAppointmentDetailLink(101, 1001)));
}

TEST_F(EventsRepositoryTest, AppointmentCommandsKeepWhatTheClientDoesNotEdit) {
  signIn();
  auto repo = repository();
  const auto loaded = eventsRun(repo.queryStreamAppointments(101));
  ASSERT_TRUE(loaded.isSuccess());
  AppointmentModel meeting = *findAppointment(*loaded.data(), 1001);
  meeting.name = QStringLiteral("Pfarreiversammlung (verschoben)");
  // The alpha byte FF is dropped on the wire, so the answer comes back as #9C27B0.
  meeting.colorHex = QStringLiteral("#FF9C27B0");  // a colour with alpha: sent as #RRGGBB
  // A description cleared by the client comes back as absent, not as an empty string.
  meeting.description.reset();

  const auto updated = eventsRun(repo.commandAppointment(101, meeting, communicator::CRUD_UPDATE));
  ASSERT_TRUE(updated.isSuccess()) << updated.message().value_or(QString()).toStdString();
  EXPECT_EQ(updated.data()->name, QStringLiteral("Pfarreiversammlung (verschoben)"));
  EXPECT_EQ(updated.data()->colorHex, QStringLiteral("#9C27B0"));
  EXPECT_FALSE(updated.data()->description.has_value());
  const auto stored = backend().store().find(101, QStringLiteral("appointments"), 1001);
  ASSERT_TRUE(stored);
  // Fields the client does not edit keep their stored values after the update.
  EXPECT_EQ(stored->value("contactEmail").toString(), QStringLiteral("anna.muster@example.org"));
  EXPECT_EQ(stored->value("keyId").toInt(), 5);
  EXPECT_EQ(stored->value("detailLink").toString(), QStringLiteral("https://termine.example.org/1001"));
  const auto call = lastCallOf(communicator::EVT_COMMAND_APPOINTMENT);
  ASSERT_TRUE(call && call->command);
  EXPECT_EQ(call->command->operation(), communicator::CRUD_UPDATE);
  // The command sends no readonly value at all.
  EXPECT_FALSE(velmora::proto::tryUnpack<event::ProtoAppointment>(call->command->data())->has_readonly());

  // A new appointment gets its id from the backend; deleting it twice fails the second time.
  AppointmentModel fresh;
  fresh.tenantId = 101;
  fresh.roomId = 11;
  fresh.name = QStringLiteral("Taufe");
  fresh.start = AppTime::parse(QStringLiteral("2026-02-01T11:00"));
  fresh.end = AppTime::parse(QStringLiteral("2026-02-01T12:00"));
  // The new appointment is sent without an id and gets one from the backend.
  const auto added = eventsRun(repo.commandAppointment(101, fresh, communicator::CRUD_ADD));
  ASSERT_TRUE(added.isSuccess());
  EXPECT_GT(added.data()->id, 0);
  EXPECT_TRUE(eventsRun(repo.commandAppointment(101, *added.data(), communicator::CRUD_DELETE)).isSuccess());
  // The same appointment deleted a second time fails with DATA_NOT_FOUND.
  const auto gone = eventsRun(repo.commandAppointment(101, *added.data(), communicator::CRUD_DELETE));
  ASSERT_TRUE(gone.isFailure());
  EXPECT_EQ(gone.error()->code(), communicator::DATA_NOT_FOUND);

  // An answer whose packed value is empty is no appointment.
  backend().registry().onCommand(communicator::EVT_COMMAND_APPOINTMENT,
                                 [](const fake::RequestContext&, const communicator::ProtoCommand& request) {
                                   return fake::reply::command(request, event::ProtoAppointment());
                                 });
  EXPECT_EQ(eventsRun(repo.commandAppointment(101, fresh, communicator::CRUD_ADD)).message(),
            QStringLiteral("Keine gültigen Termindaten vom Server erhalten."));
  // A transport failure becomes the operation's sentence.
  fake::ActionFault broken;
  broken.grpcStatus = grpc::StatusCode::INTERNAL;
  backend().faults().setActionFault(communicator::EVT_COMMAND_APPOINTMENT, broken);
  // With the transport broken, the add call gives the generic sentence for appointment commands.
  EXPECT_EQ(eventsRun(repo.commandAppointment(101, fresh, communicator::CRUD_ADD)).message(),
            QStringLiteral("Der Termin konnte nicht verarbeitet werden."));
}

TEST_F(EventsRepositoryTest, RoomOverlayCommands) {
  signIn();
  auto repo = repository();
  // A new overlay is sent with id 0 and two items; the first item holds room 21.
  RoomOverlayModel overlay{0, QStringLiteral("Kirche und Saal"), 101, {{0, 0, 101, 2, 21}, {0, 0, 101, 1, 11}}};
  const auto added = eventsRun(repo.commandRoomOverlay(101, overlay, communicator::CRUD_ADD));
  ASSERT_TRUE(added.isSuccess()) << added.message().value_or(QString()).toStdString();
  // The id comes from the backend and is above 1; the items keep their order, room 21 first.
  EXPECT_GT(added.data()->id, 1);
  ASSERT_EQ(added.data()->items.size(), 2u);
  EXPECT_EQ(added.data()->items[0].roomId, 21);
  const auto renamed =
      eventsRun(repo.commandRoomOverlay(101, added.data()->copyWithName(QStringLiteral("Alles")), communicator::CRUD_UPDATE));
  ASSERT_TRUE(renamed.isSuccess());
  EXPECT_EQ(renamed.data()->name, QStringLiteral("Alles"));
  // The list now holds the demo overlay and the added one; the rename replaced the overlay's name
  // and added no third entry.
  EXPECT_EQ(eventsRun(repo.queryStreamRoomOverlays(101)).data()->size(), 2u);

  // An answer packing an empty overlay yields the overlay sentence instead of a model.
  backend().registry().onCommand(communicator::EVT_COMMAND_ROOM_OVERLAY,
                                 [](const fake::RequestContext&, const communicator::ProtoCommand& request) {
                                   return fake::reply::command(request, event::ProtoRoomOverlay());
                                 });
  EXPECT_EQ(eventsRun(repo.commandRoomOverlay(101, overlay, communicator::CRUD_ADD)).message(),
            QStringLiteral("Keine gültigen Raum-Overlay-Daten vom Server erhalten."));
}

}  // namespace
}  // namespace velmora::test
