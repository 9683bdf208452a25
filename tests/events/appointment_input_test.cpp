// The appointment editor's form state against the fake backend: the room entries and their kinds,
// the pickers' rules, the room check over every occurrence of a series, saving (new, existing,
// failed and sent again) and deleting.
#include <gtest/gtest.h>

#include "core/modules/module_core.h"
#include "core/providers/super_global_provider.h"
#include "core/session_scope_fixture.h"
#include "core/utils/app_time.h"
#include "event.pb.h"
#include "modules/events/events_app.h"
#include "modules/events/presentation/events_module.h"
#include "modules/events/state/appointment_input_notifier.h"
#include "modules/events/state/events_stores.h"
#include "support/run_task.h"

namespace velmora::test {
namespace {

constexpr int64_t kRequestTxt = 41;      // "anfrage" in the demo texts
constexpr int64_t kReservationTxt = 42;  // "reservation"

// Builds a ZoneTime from a local wall-clock date and time through AppTime::fromWallClock. The
// minute defaults to 0, so wall(2026, 5, 4, 10) is 10:00 on 4 May 2026.
ZoneTime wall(int year, int month, int day, int hour, int minute = 0) {
  return AppTime::fromWallClock(QDate(year, month, day), QTime(hour, minute));
}

// Each test runs in a session scope with only the events module's core installed. start() has to
// run before any editor is opened, because it signs in and waits for the bootstrap of tenant 101.
class AppointmentInputTest : public SessionScopeFixture {
 public:
  void SetUp() override {
    SessionScopeFixture::SetUp();
    installModuleCores({eventsModule().core});
  }
  void TearDown() override {
    // The editor holds and the error listener are dropped before the module cores and the session
    // scope they listen on are taken down.
    holds_.clear();
    errorSubscription_.reset();
    uninstallModuleCores();
    SessionScopeFixture::TearDown();
  }

  void start() {
    // Signs in first, then collects every message posted on the error bus into errors_. It then
    // waits, with a limit of 10000, until the bootstrap of tenant 101 stops loading, and fails the
    // test unless that bootstrap ends with a value.
    signIn();
    errorSubscription_ = std::make_unique<platform::ProviderSubscription>(scope().listen(
        errorBusProvider, [this](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
          // Only an event that is present is recorded, so a bus reset to nullopt adds nothing to
          // errors_.
          if (next) errors_.push_back(next->message);
        }));
    (void)scope().read(eventsBootstrapProvider(101));
    ASSERT_TRUE(pumpUntil([&] { return !scope().read(eventsBootstrapProvider(101)).isLoading(); }, 10000));
    ASSERT_TRUE(scope().read(eventsBootstrapProvider(101)).hasValue());
  }

  // Opens an editor and waits for its first state.
  AppointmentInputKey open(AppointmentInputKey key) {
    // The no-op listener is kept in holds_ until TearDown, so the editor stays subscribed between
    // the separate reads and edits a test makes.
    holds_.push_back(std::make_unique<platform::ProviderSubscription>(
        scope().listen(appointmentInputNotifierProvider(key), [](const auto*, const auto&) {})));
    // EXPECT_TRUE is used instead of ASSERT_TRUE because gtest's ASSERT macros only work in
    // functions that return void, and this one returns the key.
    EXPECT_TRUE(
        pumpUntil([&] { return !scope().read(appointmentInputNotifierProvider(key)).isLoading(); }, 10000));
    return key;
  }
  AppointmentInputKey openNew(ZoneTime start, ZoneTime end) {
    // The key takes the end before the start, as its field order requires. Id 0 opens an editor
    // for a new appointment in tenant 101.
    return open(AppointmentInputKey{0, end, start, 101});
  }
  AppointmentInputNotifier& editor(const AppointmentInputKey& key) {
    return scope().notifier(appointmentInputNotifierProvider(key));
  }
  AppointmentInputState state(const AppointmentInputKey& key) {
    // A state that is still loading or has failed gives a default AppointmentInputState. A failed
    // state also fails the current test and prints its error text.
    const auto value = scope().read(appointmentInputNotifierProvider(key));
    EXPECT_FALSE(value.hasError()) << value.errorText().toStdString();
    return value.valueOrNull() ? *value.valueOrNull() : AppointmentInputState{};
  }
  std::vector<AppointmentModel> stored() { return scope().read(appointmentNotifierProvider(101)); }
  // The appointment commands the backend received: (operation, appointment).
  std::vector<std::pair<int, event::ProtoAppointment>> commands() {
    // Returns the appointment commands in the order the backend received them, so index 0 is the
    // first one sent. Calls of other actions, and calls without a command payload, are skipped.
    std::vector<std::pair<int, event::ProtoAppointment>> out;
    for (const auto& call : backend().calls()) {
      if (call.action() != communicator::EVT_COMMAND_APPOINTMENT || !call.command) continue;
      event::ProtoAppointment appointment;
      // The command's packed payload is unpacked into a ProtoAppointment, and its CRUD operation
      // is kept beside it as an int.
      call.command->data().UnpackTo(&appointment);
      out.emplace_back(static_cast<int>(call.command->operation()), appointment);
    }
    return out;
  }

  std::vector<std::unique_ptr<platform::ProviderSubscription>> holds_;
  std::unique_ptr<platform::ProviderSubscription> errorSubscription_;
  std::vector<QString> errors_;
};

TEST_F(AppointmentInputTest, ListsEachRoomAsRequestThenReservation) {
  start();
  const AppointmentInputKey key = openNew(wall(2026, 5, 4, 10), wall(2026, 5, 4, 11));
  // Records each room entry as (room id, whether it is a reservation, kind text id). The expected
  // list has every room twice, first as a request and then as a reservation, in room order 11, 12,
  // 21.
  std::vector<std::tuple<int64_t, bool, int64_t>> entries;
  for (const RoomModel& entry : state(key).availableRooms)
    entries.emplace_back(entry.id, entry.isReservation, entry.appointmentTypeTxtId);
  EXPECT_EQ(entries, (std::vector<std::tuple<int64_t, bool, int64_t>>{{11, false, kRequestTxt},
                                                                      {11, true, kReservationTxt},
                                                                      {12, false, kRequestTxt},
                                                                      {12, true, kReservationTxt},
                                                                      {21, false, kRequestTxt},
                                                                      {21, true, kReservationTxt}}));
  // A new editor takes its start and end from the key and begins with no room chosen.
  const AppointmentInputState first = state(key);
  EXPECT_EQ(first.startDate, wall(2026, 5, 4, 10));
  EXPECT_EQ(first.endDate, wall(2026, 5, 4, 11));
  EXPECT_FALSE(first.hasRoom());
}

TEST(AppointmentKindTxtIds, NeedsBothKinds) {
  // Builds a text record that only has an id and a txtSys. appointmentKindTxtIds is expected to
  // pick the request and reservation ids by txtSys whatever their order, to ignore other texts,
  // and to give nullopt when either kind is missing.
  const auto text = [](int64_t id, const char* sys) {
    TxtModel t;
    t.id = id;
    t.txtSys = QString::fromLatin1(sys);
    return t;
  };
  struct Case {
    std::vector<TxtModel> texts;
    std::optional<std::pair<int64_t, int64_t>> expected;
  };
  const std::vector<Case> cases = {
      {{text(1, "gottesdienst"), text(2, "anfrage"), text(3, "reservation")}, std::make_pair(2, 3)},
      {{text(3, "reservation"), text(2, "anfrage")}, std::make_pair(2, 3)},
      {{text(1, "gottesdienst"), text(3, "reservation")}, std::nullopt},
      {{text(2, "anfrage")}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto ids = appointmentKindTxtIds(c.texts);
    // ASSERT stops the loop on a mismatch in presence, so *c.expected is never dereferenced when
    // expected is nullopt.
    ASSERT_EQ(ids.has_value(), c.expected.has_value());
    if (ids) {
      EXPECT_EQ(std::make_pair(ids->request, ids->reservation), *c.expected);
    }
  }
}

TEST_F(AppointmentInputTest, ARoomEntryGivesItsKindAndColour) {
  start();
  struct Case {
    int64_t room;
    int64_t txt;
    QString color;  // empty: the state turns into an error
  };
  // An unknown room (99) or an unknown kind text (999) turns the editor state into an error
  // instead of giving a colour.
  const std::vector<Case> cases = {
      {11, kReservationTxt, "#4caf50"},
      {11, kRequestTxt, "#ffc107"},
      {12, kReservationTxt, "#2196f3"},
      {99, kRequestTxt, ""},
      {11, 999, ""},
  };
  // Each case opens its editor on its own June day. The keys therefore differ, and no case reads
  // an editor that an earlier case already changed.
  int day = 1;
  for (const Case& c : cases) {
    // Traces room * 1000 + text id, so room 11 as a reservation shows up as 11042.
    SCOPED_TRACE(c.room * 1000 + c.txt);
    const AppointmentInputKey key = openNew(wall(2026, 6, day, 9), wall(2026, 6, day, 10));
    ++day;
    editor(key).updateSelectedRoom(c.room, c.txt);
    const auto value = scope().read(appointmentInputNotifierProvider(key));
    if (c.color.isEmpty()) {
      EXPECT_TRUE(value.hasError());
      continue;
    }
    ASSERT_NE(value.valueOrNull(), nullptr);
    EXPECT_EQ(value.valueOrNull()->selectedRoomId, c.room);
    EXPECT_EQ(value.valueOrNull()->txtAppointmentTyp, c.txt);
    ASSERT_TRUE(value.valueOrNull()->color.has_value());
    EXPECT_EQ(value.valueOrNull()->color->name(), c.color);
  }
}

TEST_F(AppointmentInputTest, PickersChangeOneEndAndOnePartOnly) {
  start();
  // The start is 9:30 and the end is 11:15 on 2 March. Each picker changes only its own end and
  // only the date part or the time part of it.
  const AppointmentInputKey key = openNew(wall(2026, 3, 2, 9, 30), wall(2026, 3, 2, 11, 15));
  struct Step {
    std::function<void(AppointmentInputNotifier&)> apply;
    ZoneTime start;
    ZoneTime end;
  };
  const std::vector<Step> steps = {
      {[](auto& n) { n.updateAppointmentStartDate(QDate(2026, 3, 5)); }, wall(2026, 3, 5, 9, 30),
       wall(2026, 3, 2, 11, 15)},
      {[](auto& n) {
         n.updateAppointmentStartTime(TimeOfDay{7, 45});
       },
       wall(2026, 3, 5, 7, 45), wall(2026, 3, 2, 11, 15)},
      {[](auto& n) { n.updateAppointmentEndDate(QDate(2026, 3, 29)); }, wall(2026, 3, 5, 7, 45),
       wall(2026, 3, 29, 11, 15)},
      {[](auto& n) {
         n.updateAppointmentEndTime(TimeOfDay{2, 30});
       },
       wall(2026, 3, 5, 7, 45), wall(2026, 3, 29, 2, 30)},
  };
  // The steps act on one editor in turn, so each expected pair includes the changes made by
  // earlier steps. For example, the last step's start is still 5 March at 7:45.
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i].apply(editor(key));
    EXPECT_EQ(state(key).startDate, steps[i].start);
    EXPECT_EQ(state(key).endDate, steps[i].end);
  }
}

// The demo parish: "Pfarreiversammlung" in room 11 on 15 Jan 2026 19:30-21:30; the choir's weekly
// series in room 12 on Tuesdays 19:00-21:00 from 6 Jan 2026, without 17 Feb and 7 Apr.
TEST_F(AppointmentInputTest, RoomCheckSeesEveryOccurrenceOfASeries) {
  start();
  struct Case {
    const char* name;
    int64_t room;
    ZoneTime start;
    ZoneTime end;
    bool allDay;
    RoomAvailability expected;
  };
  // In "touches its end", 21:30 is exactly where the assembly ends, and it counts as free. The
  // series cases rely on 6 January 2026 being a Tuesday, so 10 March 2026 and 5 January 2027 fall
  // on the series and 11 March does not.
  const std::vector<Case> cases = {
      {"overlaps a single appointment", 11, wall(2026, 1, 15, 20), wall(2026, 1, 15, 21), false,
       RoomAvailability::taken},
      {"touches its end", 11, wall(2026, 1, 15, 21, 30), wall(2026, 1, 15, 22), false,
       RoomAvailability::free},
      {"same time in another room", 21, wall(2026, 1, 15, 20), wall(2026, 1, 15, 21), false,
       RoomAvailability::free},
      {"a later occurrence of the series", 12, wall(2026, 3, 10, 19, 30), wall(2026, 3, 10, 20), false,
       RoomAvailability::taken},
      {"an occurrence a year on", 12, wall(2027, 1, 5, 20), wall(2027, 1, 5, 22), false,
       RoomAvailability::taken},
      {"an exception day of the series", 12, wall(2026, 2, 17, 19, 30), wall(2026, 2, 17, 20), false,
       RoomAvailability::free},
      {"a Wednesday", 12, wall(2026, 3, 11, 19, 30), wall(2026, 3, 11, 20), false, RoomAvailability::free},
      {"all day over an occurrence", 12, wall(2026, 3, 10, 0), wall(2026, 3, 10, 0), true,
       RoomAvailability::taken},
  };
  // Every case books as a request, so only the room and the times decide the result.
  int64_t request = kRequestTxt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AppointmentInputKey key = openNew(c.start, c.end);
    editor(key).toggleAllDay(c.allDay);
    editor(key).updateSelectedRoom(c.room, request);
    EXPECT_EQ(run(editor(key).checkRoomAvailability()), c.expected);
  }
}

TEST_F(AppointmentInputTest, RoomCheckThatCannotLoadSaysSo) {
  start();
  const AppointmentInputKey key = openNew(wall(2026, 1, 15, 20), wall(2026, 1, 15, 21));
  editor(key).updateSelectedRoom(11, kRequestTxt);
  // A fault with times = 1 fails only the next appointment stream query. The first check therefore
  // reports failed, and the second one loads and finds the assembly that overlaps 20:00–21:00.
  backend().faults().setActionFault(communicator::EVT_QUERY_STREAM_APPOINTMENTS,
                                    fake::ActionFault{.grpcStatus = grpc::StatusCode::INTERNAL, .times = 1});
  EXPECT_EQ(run(editor(key).checkRoomAvailability()), RoomAvailability::failed);
  EXPECT_EQ(run(editor(key).checkRoomAvailability()), RoomAvailability::taken)
      << "checked again once it loads";
}

TEST_F(AppointmentInputTest, SavesANewAppointmentIntoTheStore) {
  start();
  const AppointmentInputKey key = openNew(wall(2026, 5, 4, 10), wall(2026, 5, 4, 11, 30));
  editor(key).updateAppointmentTitle(QStringLiteral("Taufgespräch"));
  editor(key).updateAppointmentDescription(QStringLiteral("mit Familie Keller"));
  editor(key).updateSelectedRoom(12, kReservationTxt);
  // The editor holds a title, a description, room 12 and the reservation kind when it saves.
  ASSERT_TRUE(run(editor(key).saveAppointment()));

  const auto sent = commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, communicator::CRUD_ADD);
  const event::ProtoAppointment& a = sent[0].second;
  // A new appointment is sent with id 0 as a CRUD_ADD.
  EXPECT_EQ(a.id(), 0);
  EXPECT_EQ(a.name(), "Taufgespräch");
  EXPECT_EQ(a.roomid(), 12);
  EXPECT_EQ(a.txtidappointmenttyp(), kReservationTxt);
  // The command carries the colour in upper-case hex, while QColor::name() gave "#2196f3" for the
  // same entry in ARoomEntryGivesItsKindAndColour.
  EXPECT_EQ(a.colorhex(), "#2196F3");
  EXPECT_EQ(a.description(), "mit Familie Keller");
  // Start and end are sent as milliseconds since the epoch of the wall-clock times.
  EXPECT_EQ(a.starttime(), wall(2026, 5, 4, 10).millisecondsSinceEpoch());
  EXPECT_EQ(a.endtime(), wall(2026, 5, 4, 11, 30).millisecondsSinceEpoch());

  // After saving, the editor's state carries the nonzero id that the backend assigned.
  const int64_t id = state(key).appointmentId;
  EXPECT_NE(id, 0);
  const auto all = stored();
  const auto it = std::find_if(all.begin(), all.end(), [&](const AppointmentModel& m) { return m.id == id; });
  ASSERT_NE(it, all.end());
  EXPECT_EQ(it->name, "Taufgespräch");
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const AppointmentModel& m) { return m.id == id; }), 1)
      << "the push of the same appointment does not add it twice";
  EXPECT_TRUE(errors_.empty());
}

TEST_F(AppointmentInputTest, AFailedSaveKeepsTheFormAndTheSameRequestGoesAgain) {
  start();
  const AppointmentInputKey key = openNew(wall(2026, 5, 6, 18), wall(2026, 5, 6, 19));
  editor(key).updateAppointmentTitle(QStringLiteral("Elternabend"));
  editor(key).updateSelectedRoom(11, kRequestTxt);
  // A snapshot of the typed form is taken before the fault, so the state after the failed save can
  // be compared with it.
  const AppointmentInputState typed = state(key);
  backend().faults().setActionFault(
      communicator::EVT_COMMAND_APPOINTMENT,
      fake::ActionFault{.grpcStatus = grpc::StatusCode::INTERNAL, .grpcMessage = "down", .times = 1});

  // The failed save returns false, keeps the form unchanged and posts exactly one message on the
  // error bus.
  EXPECT_FALSE(run(editor(key).saveAppointment()));
  EXPECT_EQ(state(key), typed);
  EXPECT_EQ(errors_, (std::vector<QString>{"Der Termin konnte nicht gespeichert werden."}));

  EXPECT_TRUE(run(editor(key).saveAppointment()));
  const auto sent = commands();
  ASSERT_EQ(sent.size(), 2u);
  // Both sends are compared byte for byte: the retry sends the very same appointment, and sends it
  // as an add.
  EXPECT_EQ(sent[0].second.SerializeAsString(), sent[1].second.SerializeAsString());
  EXPECT_EQ(sent[1].first, communicator::CRUD_ADD);
}

TEST_F(AppointmentInputTest, EndBeforeStartIsRefusedWithoutSending) {
  start();
  // The end is 17:00 and the start is 18:00. Saving is refused before any command goes out, and
  // exactly one message is posted.
  const AppointmentInputKey key = openNew(wall(2026, 5, 6, 18), wall(2026, 5, 6, 17));
  editor(key).updateAppointmentTitle(QStringLiteral("Probe"));
  editor(key).updateSelectedRoom(11, kRequestTxt);
  EXPECT_FALSE(run(editor(key).saveAppointment()));
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(errors_, (std::vector<QString>{"Das Ende darf nicht vor dem Beginn liegen."}));
}

TEST_F(AppointmentInputTest, AnUpdateKeepsWhatTheFormDoesNotEdit) {
  start();
  // An existing id with no dates takes its dates, title and room from the stored appointment 1001.
  const AppointmentInputKey key = open(AppointmentInputKey{1001, std::nullopt, std::nullopt, 101});
  const AppointmentInputState loaded = state(key);
  EXPECT_EQ(loaded.title, "Pfarreiversammlung");
  EXPECT_EQ(loaded.selectedRoomId, 11);
  editor(key).updateAppointmentTitle(QStringLiteral("Pfarreiversammlung 2026"));
  editor(key).updateSelectedRoom(11, kReservationTxt);
  ASSERT_TRUE(run(editor(key).saveAppointment()));

  const auto sent = commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, communicator::CRUD_UPDATE);
  EXPECT_EQ(sent[0].second.id(), 1001);
  EXPECT_EQ(sent[0].second.name(), "Pfarreiversammlung 2026");
  // The contact first name and keyid are not in the form. The update still carries them as stored,
  // and alongside them the edited title and kind.
  EXPECT_EQ(sent[0].second.contactfirstname(), "Anna");
  EXPECT_EQ(sent[0].second.keyid(), 5);
  EXPECT_EQ(sent[0].second.txtidappointmenttyp(), kReservationTxt);
  const auto all = stored();
  const auto it =
      std::find_if(all.begin(), all.end(), [](const AppointmentModel& m) { return m.id == 1001; });
  ASSERT_NE(it, all.end());
  EXPECT_EQ(it->name, "Pfarreiversammlung 2026");
}

TEST_F(AppointmentInputTest, DeletesOnlyAStoredAppointment) {
  start();
  const AppointmentInputKey fresh = openNew(wall(2026, 5, 6, 18), wall(2026, 5, 6, 19));
  // An editor for a new appointment (id 0) refuses to delete and sends no command.
  EXPECT_FALSE(run(editor(fresh).deleteAppointment()));
  EXPECT_TRUE(commands().empty());

  const AppointmentInputKey key = open(AppointmentInputKey{1004, std::nullopt, std::nullopt, 101});
  backend().faults().setActionFault(
      communicator::EVT_COMMAND_APPOINTMENT,
      fake::ActionFault{.grpcStatus = grpc::StatusCode::INTERNAL, .grpcMessage = "down", .times = 1});
  EXPECT_FALSE(run(editor(key).deleteAppointment()));
  EXPECT_EQ(errors_, (std::vector<QString>{"Der Termin konnte nicht gelöscht werden."}));
  const auto kept = stored();
  // A failed delete leaves appointment 1004 in the store.
  EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const auto& m) { return m.id == 1004; }));

  EXPECT_TRUE(run(editor(key).deleteAppointment()));
  const auto sent = commands();
  // The failed delete counts as a sent command, so the retry is the second command.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].first, communicator::CRUD_DELETE);
  EXPECT_EQ(sent[1].second.id(), 1004);
  const auto all = stored();
  EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const auto& m) { return m.id == 1004; }));
}

TEST_F(AppointmentInputTest, LoadFailuresBecomeTheLoadError) {
  start();
  struct Case {
    const char* name;
    int64_t appointmentId;
    bool failTexts;
  };
  // The unknown id 4242 makes the appointment load fail. In the second case, id 0 opens a new
  // appointment whose kind texts fail to load. Both must end in the same load error text.
  const std::vector<Case> cases = {{"unknown appointment", 4242, false}, {"texts fail", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text fault is set only for the second case, and it fails a single query.
    if (c.failTexts)
      backend().faults().setActionFault(
          communicator::PROF_QUERY_STREAM_TXTS_BY_ART,
          fake::ActionFault{.grpcStatus = grpc::StatusCode::INTERNAL, .times = 1});
    // Only a start is given and the end is nullopt. The key differs from every earlier one, so a
    // fresh editor loads.
    const AppointmentInputKey key{c.appointmentId, std::nullopt, wall(2026, 7, 1, 9), 101};
    holds_.push_back(std::make_unique<platform::ProviderSubscription>(
        scope().listen(appointmentInputNotifierProvider(key), [](const auto*, const auto&) {})));
    ASSERT_TRUE(
        pumpUntil([&] { return !scope().read(appointmentInputNotifierProvider(key)).isLoading(); }, 10000));
    const auto value = scope().read(appointmentInputNotifierProvider(key));
    ASSERT_TRUE(value.hasError());
    EXPECT_EQ(value.errorText(), "Der Termin konnte nicht geladen werden.");
  }
}

TEST(AppointmentDetailUrl, LoadsOnlyHttpsWithAHost) {
  // Only https links with a host are accepted. The scheme is matched without regard to case,
  // surrounding blanks are ignored, and a query string is allowed. Other schemes, links without a
  // host, links without a scheme and the empty string give nullopt.
  const std::vector<std::pair<QString, bool>> cases = {
      {"https://termine.example.org/1001", true},
      {"  https://termine.example.org/1001?x=1  ", true},
      {"HTTPS://termine.example.org/", true},
      {"http://termine.example.org/1001", false},
      {"https:///nohost", false},
      {"https:relative", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"termine.example.org/1001", false},
      {"", false},
  };
  for (const auto& [link, loads] : cases)
    EXPECT_EQ(appointmentDetailUrl(link).has_value(), loads) << link.toStdString();
}

}  // namespace
}  // namespace velmora::test
