// The events module's models, mappers, stores and push handling, without a backend.
#include <gtest/gtest.h>

#include "core/modules/module_core.h"
#include "core/services/grpc/providers/global_event_dispatcher_provider.h"
#include "core/utils/app_time.h"
#include "event.pb.h"
#include "modules/events/events_app.h"
#include "modules/events/mappers/events_mapper.h"
#include "modules/events/state/events_stores.h"
#include "platform/state/provider_container.h"
#include "wire/any_packing.h"

namespace velmora {
namespace {

// exceptionDates splits the text on ';', skips empty and unreadable pieces and keeps the rest in
// order, so five pieces give two dates; an unset and a null exception both give an empty list.
TEST(EventsModels, ExceptionDatesAndBackgroundColour) {
  AppointmentModel a;
  EXPECT_TRUE(a.exceptionDates().empty());
  a.exception = QString();
  EXPECT_TRUE(a.exceptionDates().empty());
  a.exception = QStringLiteral("2025-09-03T09:00;;kein Datum;2025-09-10T07:00:00Z;");
  const auto dates = a.exceptionDates();
  ASSERT_EQ(dates.size(), 2u);
  // A piece without an offset is read as the app's wall time, so 09:00 on 3 September is 07:00
  // UTC; the piece ending in Z is already UTC.
  EXPECT_EQ(dates[0].toUtc(), QDateTime(QDate(2025, 9, 3), QTime(7, 0), Qt::UTC));
  EXPECT_EQ(dates[1].toUtc(), QDateTime(QDate(2025, 9, 10), QTime(7, 0), Qt::UTC));

  // A nullopt hex leaves colorHex unset; a nullopt rgba means backgroundColor must yield no
  // colour.
  struct ColourCase {
    std::optional<const char*> hex;
    std::optional<QRgb> rgba;
  };
  // Six digits after '#' get full alpha, so "#00ff00" becomes 0xff00ff00; surrounding blanks are
  // trimmed, while a 0x prefix, a sign, a name or non-hex digits give none.
  const std::vector<ColourCase> colours = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"#00ff00", 0xff00ff00u},
      {"#2196F3", 0xff2196f3u},
      {"#802196F3", 0x802196f3u},  // "#AARRGGBB" keeps its low 32 bits
      {"#zz0000", std::nullopt},
      {"red", std::nullopt},
      {" #00FF00 ", 0xff00ff00u},
      {"0x00FF00", std::nullopt},  // a hexadecimal literal, not a colour
      {"+0FF0000", std::nullopt},
      {"16711680", 0x16711680u},  // eight digits are read as AARRGGBB
  };
  for (const auto& c : colours) {
    // Converts only a present hex, so the first case tests an unset field and the second an empty
    // string.
    a.colorHex = c.hex ? std::optional<QString>(QString::fromLatin1(*c.hex)) : std::nullopt;
    const auto colour = a.backgroundColor();
    // ASSERT stops the loop before a missing colour is dereferenced below; the hex text names the
    // failing case.
    ASSERT_EQ(colour.has_value(), c.rgba.has_value()) << c.hex.value_or("(none)");
    if (colour) {
      EXPECT_EQ(colour->rgba(), *c.rgba) << *c.hex;
    }
  }
}

// Base record without recurrence fields, description or readonly, so each case below changes
// exactly the fields it names.
event::ProtoAppointment mapperRecord() {
  event::ProtoAppointment m;
  m.set_id(1002);
  m.set_tenantid(101);
  m.set_roomid(12);
  m.set_name("Chorprobe");
  m.set_starttime(1767722400000);
  m.set_endtime(1767729600000);
  m.set_colorhex("#2196F3");
  m.set_contactemail("chor@example.org");
  m.set_keyid(5);
  m.set_detaillink("https://termine.example.org/1002");
  return m;
}

// When readonly is absent, a non-empty pattern, a non-zero recurrence id or an exception makes the
// appointment read-only; a sent readonly value, true or false, decides on its own.
TEST(EventsMapper, ReadOnlyFollowsTheSeriesWhenNotSent) {
  struct Case {
    const char* name;
    std::function<void(event::ProtoAppointment&)> change;
    bool readOnly;
  };
  const std::vector<Case> cases = {
      {"plain", [](event::ProtoAppointment&) {}, false},
      {"with a pattern", [](event::ProtoAppointment& m) { m.set_recrrencepattern("FREQ=DAILY"); }, true},
      {"with a recurrence id", [](event::ProtoAppointment& m) { m.set_recurrenceid(4); }, true},
      {"with exceptions", [](event::ProtoAppointment& m) { m.set_exception("2025-01-01"); }, true},
      {"empty pattern and id 0", [](event::ProtoAppointment& m) {
         m.set_recrrencepattern("");
         m.set_recurrenceid(0);
       }, false},
      {"sent false wins over the pattern", [](event::ProtoAppointment& m) {
         m.set_recrrencepattern("FREQ=DAILY");
         m.set_readonly(false);
       }, false},
      {"sent true", [](event::ProtoAppointment& m) { m.set_readonly(true); }, true},
  };
  for (const auto& c : cases) {
    // A fresh record per case keeps one case's changes out of the next.
    event::ProtoAppointment m = mapperRecord();
    c.change(m);
    EXPECT_EQ(EventsMapper::mapProtoToAppointment(m).readOnly, c.readOnly) << c.name;
  }
  // Absent proto strings map to nullopt, not to empty strings.
  const AppointmentModel plain = EventsMapper::mapProtoToAppointment(mapperRecord());
  EXPECT_FALSE(plain.description.has_value());
  EXPECT_FALSE(plain.recurrencePattern.has_value());
  // The start's milliseconds are read as epoch time, which this record places at 18:00 UTC on 6
  // January 2026.
  EXPECT_EQ(plain.start.toUtc(), QDateTime(QDate(2026, 1, 6), QTime(18, 0), Qt::UTC));
}

// Mapping back starts from the model the client received, so its edits are applied on top of the
// received values.
TEST(EventsMapper, AnUpdateSendsTheReceivedRecordWithTheEdits) {
  AppointmentModel edited = EventsMapper::mapProtoToAppointment(mapperRecord());
  edited.name = QStringLiteral("Chorprobe (verschoben)");
  edited.start = AppTime::parse(QStringLiteral("2026-01-07T19:00"));
  // An opaque #AARRGGBB colour is sent as #RRGGBB: "#FF4CAF50" loses its FF alpha and goes out as
  // "#4CAF50".
  edited.colorHex = QStringLiteral("#FF4CAF50");  // as a colour picker gives it
  edited.description = QStringLiteral("Im Saal");
  // Set to true only to show that it is not sent.
  edited.readOnly = true;
  const event::ProtoAppointment sent = EventsMapper::mapAppointmentToProto(edited);
  EXPECT_EQ(sent.name(), "Chorprobe (verschoben)");
  EXPECT_EQ(sent.starttime(), AppTime::parse(QStringLiteral("2026-01-07T19:00")).millisecondsSinceEpoch());
  EXPECT_EQ(sent.colorhex(), "#4CAF50");
  EXPECT_EQ(sent.description(), "Im Saal");
  // readOnly is derived on receipt and never written back, even when true.
  EXPECT_FALSE(sent.has_readonly());
  // What the client does not edit goes back as it came.
  EXPECT_EQ(sent.contactemail(), "chor@example.org");
  EXPECT_EQ(sent.keyid(), 5);
  EXPECT_EQ(sent.detaillink(), "https://termine.example.org/1002");

  // A field set to none is cleared; a new record sends only what the client knows.
  edited.colorHex.reset();
  // A reset colour leaves the proto field unset rather than sending an empty string.
  EXPECT_FALSE(EventsMapper::mapAppointmentToProto(edited).has_colorhex());
  AppointmentModel fresh;
  fresh.name = QStringLiteral("Neu");
  fresh.roomId = 11;
  const event::ProtoAppointment created = EventsMapper::mapAppointmentToProto(fresh);
  // A default model has id 0, which goes out unchanged as the id of a new record.
  EXPECT_EQ(created.id(), 0);
  EXPECT_FALSE(created.has_description());
  EXPECT_FALSE(created.has_userid());
  EXPECT_TRUE(created.contactemail().empty());
}

// Wrapped numeric room fields keep their presence: a wrapper holding 0 maps to 0.0, an absent one
// to nullopt.
TEST(EventsMapper, RoomsOverlaysAndSummaries) {
  event::ProtoRoom room;
  room.set_id(11);
  room.set_adrid(1);
  room.set_reservationcolor("#4CAF50");
  room.mutable_leaserentalchargesintern()->set_value(0);
  const RoomModel mapped = EventsMapper::mapRoom(room);
  EXPECT_EQ(mapped.leaseRentalChargesIntern, 0.0);  // present, though 0
  EXPECT_FALSE(mapped.leaseRentalChargesExtern.has_value());
  EXPECT_FALSE(mapped.isReservation);

  RoomOverlayModel overlay{3, QStringLiteral("Zentrum"), 101, {{1, 3, 101, 1, 11}, {2, 3, 101, 1, 12}}};
  // The round trip through the proto must reproduce the overlay, its nested list of two entries
  // included.
  EXPECT_EQ(EventsMapper::mapRoomOverlay(EventsMapper::mapRoomOverlayToProto(overlay)), overlay);

  event::ProtoAppointmentSummary summary;
  summary.set_appointmentid(9);
  summary.set_title("Taufe");
  const AppointmentSummaryModel noDates = EventsMapper::fromProtoToSummary(summary);
  // A summary without a start date gets the epoch rather than none; the end date is optional and
  // stays absent until sent.
  EXPECT_EQ(noDates.startDate.millisecondsSinceEpoch(), 0);
  EXPECT_FALSE(noDates.endDate);
  summary.set_enddatets(1000);
  EXPECT_EQ(EventsMapper::fromProtoToSummary(summary).endDate->millisecondsSinceEpoch(), 1000);
}

// Between beginLoad and finishLoad the store shows pushed changes at once and replays them over
// the list that arrives: the loaded ids 1 and 2 lose 2 and gain 5 at the end, giving 1 then 5.
TEST(EventsStores, ChangesDuringTheFirstLoadAreAppliedOnTopOfTheLoadedList) {
  platform::ProviderContainer container;
  auto& store = container.notifier(addressNotifierProvider(101));
  store.beginLoad();
  store.add({5, 101, QStringLiteral("Neu gepusht")});
  store.remove(2);  // not there yet, but in the list being loaded
  // Only the pushed id 5 is visible while the load is pending.
  EXPECT_EQ(container.read(addressNotifierProvider(101)).size(), 1u);  // shown at once
  store.finishLoad({{1, 101, QStringLiteral("Zentrum")}, {2, 101, QStringLiteral("Kirche")}});
  const std::vector<AddressModel> expected = {{1, 101, QStringLiteral("Zentrum")}, {5, 101, QStringLiteral("Neu gepusht")}};
  EXPECT_EQ(container.read(addressNotifierProvider(101)), expected);

  // After the load, changes apply directly; a missing id changes nothing.
  store.remove(99);
  // upsert replaces id 1 in place, so it stays at the front.
  store.upsert({1, 101, QStringLiteral("Zentrum (neu)")});
  // update, unlike upsert, does not insert an id the list lacks, so the size stays 2.
  store.update({42, 101, QStringLiteral("fehlt")});
  EXPECT_EQ(container.read(addressNotifierProvider(101)).front().name, QStringLiteral("Zentrum (neu)"));
  EXPECT_EQ(container.read(addressNotifierProvider(101)).size(), 2u);
  // Another tenant's list is its own.
  EXPECT_TRUE(container.read(addressNotifierProvider(102)).empty());

  // A building deleted while the rooms load takes its rooms out of the loaded list too.
  auto& rooms = container.notifier(roomNotifierProvider(101));
  rooms.beginLoad();
  // Called before finishLoad: the store keeps address 2 and drops its rooms from the list when it
  // arrives, so only the hall of address 1 remains.
  rooms.removeOfAddress(2);
  RoomModel hall;
  hall.id = 11;
  hall.adrId = 1;
  RoomModel church;
  church.id = 21;
  church.adrId = 2;
  rooms.finishLoad({hall, church});
  EXPECT_EQ(container.read(roomNotifierProvider(101)), std::vector<RoomModel>{hall});
}

// Each test gets its own container, and the events module core is installed before and removed
// after each test, so the dispatcher routes events commands only while that test runs.
class EventsPushTest : public ::testing::Test {
 protected:
  void SetUp() override { installModuleCores({eventsModuleCore()}); }
  void TearDown() override { uninstallModuleCores(); }

  // Wraps the payload in a command carrying action, operation and tenant, packs it into the data
  // field and hands it to the dispatcher of this fixture's container, so the stores it changes are
  // the ones read back; the tenant defaults to 101.
  template <typename Message>
  void push(communicator::ProtoAction action, communicator::ProtoOperation operation, const Message& payload,
            int tenantId = 101) {
    communicator::ProtoCommand command;
    command.set_action(action);
    command.set_operation(operation);
    command.mutable_meta()->set_tenantid(tenantId);
    proto::packInto(command.mutable_data(), payload);
    container.notifier(globalEventDispatcherProvider).handleMessage(action, command);
  }
  // Keeps store order, so comparisons check order as well as membership.
  std::vector<int64_t> appointmentIds(int64_t tenant = 101) {
    std::vector<int64_t> ids;
    for (const auto& a : container.read(appointmentNotifierProvider(tenant))) ids.push_back(a.id);
    return ids;
  }

  platform::ProviderContainer container;
};

TEST_F(EventsPushTest, AppointmentsByOperation) {
  event::ProtoAppointment a;
  a.set_id(1);
  a.set_name("Taufe");
  push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_ADD, a);
  a.set_id(2);
  push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_COPY, a);
  a.set_id(3);
  // UNSPECIFIED adds nothing, while ADD and COPY both insert.
  push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_UNSPECIFIED, a);
  EXPECT_EQ(appointmentIds(), (std::vector<int64_t>{1, 2}));
  a.set_id(1);
  a.set_name("Taufe (verschoben)");
  // UPDATE replaces id 1 in place, so the order stays 1, 2.
  push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_UPDATE, a);
  EXPECT_EQ(container.read(appointmentNotifierProvider(101)).front().name, QStringLiteral("Taufe (verschoben)"));
  EXPECT_EQ(appointmentIds(), (std::vector<int64_t>{1, 2}));
  push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_DELETE, a);
  a.set_id(77);  // gone already: nothing happens
  push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_DELETE, a);
  EXPECT_EQ(appointmentIds(), (std::vector<int64_t>{2}));
  // Without a tenant in the meta the command is dropped; another tenant gets its own.
  a.set_id(5);
  // Tenant 0 counts as no tenant.
  push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_ADD, a, 0);
  push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_ADD, a, 102);
  EXPECT_EQ(appointmentIds(), (std::vector<int64_t>{2}));
  EXPECT_EQ(appointmentIds(102), (std::vector<int64_t>{5}));
  // A payload of another kind is ignored.
  event::ProtoRoom notAnAppointment;
  notAnAppointment.set_id(9);
  // A payload whose type does not match the action changes nothing.
  push(communicator::EVT_COMMAND_APPOINTMENT, communicator::CRUD_ADD, notAnAppointment);
  EXPECT_EQ(appointmentIds(), (std::vector<int64_t>{2}));
}

TEST_F(EventsPushTest, BuildingsAndRooms) {
  auto& addresses = container.notifier(addressNotifierProvider(101));
  // Loading first puts the store in its loaded state, so the pushes below apply directly instead
  // of waiting for a load.
  addresses.beginLoad();
  addresses.finishLoad({{1, 101, QStringLiteral("Zentrum")}});
  event::ProtoAddress building;
  building.set_id(2);
  building.set_tenantid(101);
  building.set_name("Kirche");
  // An update of a building the list does not have adds it.
  push(communicator::EVT_COMMAND_ADDRESS, communicator::CRUD_UPDATE, building);
  EXPECT_EQ(container.read(addressNotifierProvider(101)).size(), 2u);

  event::ProtoRoom room;
  room.set_id(21);
  room.set_adrid(2);
  room.set_name("Kirchenraum");
  // Room 21 belongs to building 2 and room 11 to building 1, so deleting building 2 must leave
  // only room 11.
  push(communicator::EVT_COMMAND_ROOM, communicator::CRUD_ADD, room);
  room.set_id(11);
  room.set_adrid(1);
  push(communicator::EVT_COMMAND_ROOM, communicator::CRUD_ADD, room);
  EXPECT_EQ(container.read(roomNotifierProvider(101)).size(), 2u);

  // The building goes with its rooms; a later push for one of them is dropped, not added.
  push(communicator::EVT_COMMAND_ADDRESS, communicator::CRUD_DELETE, building);
  ASSERT_EQ(container.read(roomNotifierProvider(101)).size(), 1u);
  EXPECT_EQ(container.read(roomNotifierProvider(101)).front().id, 11);
  room.set_id(21);
  room.set_adrid(2);
  push(communicator::EVT_COMMAND_ROOM, communicator::CRUD_UPDATE, room);
  EXPECT_EQ(container.read(roomNotifierProvider(101)).size(), 1u);
  push(communicator::EVT_COMMAND_ROOM, communicator::CRUD_DELETE, room);  // gone: nothing happens
  EXPECT_EQ(container.read(roomNotifierProvider(101)).size(), 1u);
}

}  // namespace
}  // namespace velmora
