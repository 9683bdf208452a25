// The location drawer of the events module: the tree built from the tenant's buildings and rooms,
// what the calendar shows for a chosen node or ticked rooms, and the room overlays saved on the
// fake backend.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/modules/module_core.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/boot_providers.h"
#include "core/providers/super_global_provider.h"
#include "core/session_scope_fixture.h"
#include "event.pb.h"
#include "modules/events/models/event_tree_node_types.h"
#include "modules/events/presentation/drawer/events_drawer_provider.h"
#include "modules/events/presentation/events_module.h"
#include "modules/events/state/events_main_provider.h"
#include "modules/events/state/events_stores.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"
#include "shared/controls/super_treeview/controller/super_treeview_controller.h"

namespace velmora::test {
namespace {

constexpr int kAddress = static_cast<int>(EventTreeNodeTypes::address);
constexpr int kRoom = static_cast<int>(EventTreeNodeTypes::room);
constexpr int kTenant = static_cast<int>(EventTreeNodeTypes::tenant);

class EventsDrawerTest : public SessionScopeFixture {
 public:
  void SetUp() override {
    SessionScopeFixture::SetUp();
    installModuleCores({eventsModule().core});
  }
  void TearDown() override {
    errorSubscription_.reset();
    uninstallModuleCores();
    SessionScopeFixture::TearDown();
  }

  // Signs in and runs the tenant's start to its end (stores, drawer, calendar state, first selection).
  void start(int64_t tenant = 101) {
    signIn();
    errorSubscription_ = std::make_unique<platform::ProviderSubscription>(scope().listen(
        errorBusProvider, [this](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
          if (next) errors_.push_back(next->message);
        }));
    (void)scope().read(eventsBootstrapProvider(tenant));
    ASSERT_TRUE(pumpUntil([&] { return !scope().read(eventsBootstrapProvider(tenant)).isLoading(); }, 10000));
    ASSERT_TRUE(scope().read(eventsBootstrapProvider(tenant)).hasValue());
  }

  EventsDrawerNotifier& drawer(int64_t tenant = 101) {
    return scope().notifier(eventsDrawerProvider(tenant));
  }
  SuperTreeviewController& tree(int64_t tenant = 101) {
    return *scope().read(eventsDrawerTreeViewControllerProvider(tenant));
  }
  SuperCommandBarController& bar(int64_t tenant = 101) {
    return *scope().read(eventsDrawerCommandBarControllerProvider(tenant));
  }
  EventsDrawerState drawerState(int64_t tenant = 101) {
    const auto value = scope().read(eventsDrawerProvider(tenant));
    EXPECT_NE(value.valueOrNull(), nullptr);
    return value.valueOrNull() ? *value.valueOrNull() : EventsDrawerState{};
  }
  EventsMainState shown(int64_t tenant = 101) {
    const auto value = scope().read(eventsMainProvider(tenant));
    EXPECT_NE(value.valueOrNull(), nullptr);
    return value.valueOrNull() ? *value.valueOrNull() : EventsMainState{};
  }
  static std::vector<int64_t> idsOf(const std::vector<AppointmentModel>& appointments) {
    std::vector<int64_t> ids;
    for (const auto& a : appointments) ids.push_back(a.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // The ticked nodes as "type:id", in tree order.
  std::vector<std::string> ticked(int64_t tenant = 101) {
    std::vector<std::string> out;
    for (const SuperTreeNode& node : tree(tenant).getCheckedNodes())
      out.push_back(std::to_string(node.type) + ":" + std::to_string(node.id));
    return out;
  }
  void tick(int64_t id, int type, bool value) {
    tree().toggleCheckedRecursive({id, type}, value);
    QList<SuperTreeNode> rooms;
    for (const SuperTreeNode& node : tree().getCheckedNodes())
      if (node.type == kRoom) rooms.push_back(node);
    drawer().roomsTicked(rooms);
  }
  // The last overlay command the backend received.
  std::optional<std::pair<int, event::ProtoRoomOverlay>> lastOverlayCommand() {
    const auto calls = backend().calls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->action() != communicator::EVT_COMMAND_ROOM_OVERLAY || !it->command) continue;
      event::ProtoRoomOverlay overlay;
      it->command->data().UnpackTo(&overlay);
      return std::make_pair(static_cast<int>(it->command->operation()), overlay);
    }
    return std::nullopt;
  }
  // (adrId, roomId) of each item.
  static std::vector<std::pair<int64_t, int64_t>> itemsOf(const event::ProtoRoomOverlay& overlay) {
    std::vector<std::pair<int64_t, int64_t>> items;
    for (const auto& item : overlay.items()) items.emplace_back(item.adrid(), item.roomid());
    return items;
  }
  size_t overlayCommands() {
    size_t n = 0;
    for (const auto& call : backend().calls())
      if (call.action() == communicator::EVT_COMMAND_ROOM_OVERLAY) ++n;
    return n;
  }
  void openLiveStream() {
    run(scope().read(grpcGatewayProvider)->startLiveStream(false));
    ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() == 1; }, 10000));
  }
  void overlayMode(bool on) {
    run(drawer().setOverlayMode(on));
    ASSERT_TRUE(pumpUntil([&] { return !drawerState().isSavingOverlay; }, 10000));
  }

  std::vector<QString> errors_;
  std::unique_ptr<platform::ProviderSubscription> errorSubscription_;
};

TEST_F(EventsDrawerTest, AfterTheStartEveryNodeIsTickedAndTheCalendarShowsTheWholeTenant) {
  start();
  EXPECT_EQ(ticked(), (std::vector<std::string>{"2:101", "0:1", "1:11", "1:12", "0:2", "1:21"}));
  const auto selected = tree().selectedKey();
  ASSERT_TRUE(selected.has_value());
  EXPECT_EQ(*selected, (SuperNodeKey{101, kTenant}));
  const EventsMainState state = shown();
  EXPECT_TRUE(state.showAllTenantAppointments);
  EXPECT_EQ(state.selectedRoomIds, (std::vector<int64_t>{11, 12, 21}));
  EXPECT_EQ(idsOf(state.appointments), (std::vector<int64_t>{1001, 1002, 1003, 1004, 1005}));
  EXPECT_EQ(drawerState(), EventsDrawerState{});
  // The chooser: "no overlay" first and chosen, then the demo parish's overlay.
  const auto dropdown = bar().getActionByKey(EventDrawerCommandKey::overlayDropdown);
  ASSERT_TRUE(dropdown && dropdown->dropdownItems);
  ASSERT_EQ(dropdown->dropdownItems->size(), 2);
  EXPECT_EQ(dropdown->dropdownItems->at(0).label, QStringLiteral("Überlagern"));
  EXPECT_EQ(dropdown->dropdownItems->at(1).label, QStringLiteral("Pfarreizentrum"));
  EXPECT_EQ(dropdown->dropdownSelectedId, 0);
  // Outside overlay mode the chooser and the overlay buttons are disabled, the switch is not.
  EXPECT_FALSE(dropdown->isEnabled);
  EXPECT_FALSE(bar().getActionByKey(EventDrawerCommandKey::addOverlay)->isEnabled);
  EXPECT_TRUE(bar().getActionByKey(EventDrawerCommandKey::isOverlaySwitch)->isEnabled);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EventsDrawerTest, AChosenNodeOrTickedRoomsDecideWhatTheCalendarShows) {
  start();
  struct Case {
    const char* what;
    std::function<void(EventsDrawerTest&)> act;
    std::vector<int64_t> rooms;
    std::vector<int64_t> appointments;
    bool showAll;
  };
  const std::vector<Case> cases = {
      {"a building",
       [](EventsDrawerTest& t) {
         t.tree().selectNode({1, kAddress});
       },
       {11, 12},
       {1001, 1002, 1004, 1005},
       false},
      {"a room",
       [](EventsDrawerTest& t) {
         t.tree().selectNode({21, kRoom});
       },
       {21},
       {1003},
       false},
      {"the tenant",
       [](EventsDrawerTest& t) {
         t.tree().selectNode({101, kTenant});
       },
       {11, 12, 21},
       {1001, 1002, 1003, 1004, 1005},
       true},
      {"unticking a building", [](EventsDrawerTest& t) { t.tick(1, kAddress, false); }, {21}, {1003}, false},
      {"ticking a room back",
       [](EventsDrawerTest& t) { t.tick(12, kRoom, true); },
       {12, 21},
       {1002, 1003, 1005},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act(*this);
    const EventsMainState state = shown();
    EXPECT_EQ(state.selectedRoomIds, c.rooms);
    EXPECT_EQ(idsOf(state.appointments), c.appointments);
    EXPECT_EQ(state.showAllTenantAppointments, c.showAll);
  }
  // The parents' ticks follow the rooms: building 1 has one of two rooms, so it and the tenant are unticked.
  EXPECT_EQ(ticked(), (std::vector<std::string>{"1:12", "0:2", "1:21"}));

  // A pushed appointment in a shown room appears without a new selection; one in another room does not.
  ASSERT_TRUE(pumpUntil([&] { return true; }));
  auto& appointments = scope().notifier(appointmentNotifierProvider(101));
  AppointmentModel fresh;
  fresh.id = 1010;
  fresh.tenantId = 101;
  fresh.roomId = 21;
  appointments.upsert(fresh);
  fresh.id = 1011;
  fresh.roomId = 11;
  appointments.upsert(fresh);
  EXPECT_EQ(idsOf(shown().appointments), (std::vector<int64_t>{1002, 1003, 1005, 1010}));
}

TEST_F(EventsDrawerTest, SavingAnOverlayStoresWholeBuildingsAsOneItemAndSingleRoomsOnTheirOwn) {
  start();
  overlayMode(true);
  EXPECT_TRUE(drawerState().showRoomOverlay);
  EXPECT_TRUE(bar().getActionByKey(EventDrawerCommandKey::addOverlay)->isEnabled);
  EXPECT_TRUE(bar().getActionByKey(EventDrawerCommandKey::addOverlay)->isVisible);
  EXPECT_FALSE(bar().getActionByKey(EventDrawerCommandKey::deleteOverlay)->isVisible);
  // Building 1 whole (both rooms), and the church's only room: the church is ticked with it, so it
  // is stored as a building too. Untick the church, tick its room alone by unticking the parent only.
  tick(2, kAddress, false);
  tick(21, kRoom, true);
  EXPECT_EQ(ticked(), (std::vector<std::string>{"2:101", "0:1", "1:11", "1:12", "0:2", "1:21"}));
  tick(12, kRoom, false);
  EXPECT_EQ(ticked(), (std::vector<std::string>{"1:11", "0:2", "1:21"}));
  // In overlay mode ticks do not change the calendar.
  EXPECT_TRUE(shown().showAllTenantAppointments);

  RoomOverlayModel overlay;
  overlay.name = QStringLiteral("Saal und Kirche");
  overlay.tenantId = 101;
  overlay.items = drawer().buildOverlayItemsFromCheckedTree(0);
  run(drawer().addOverlay(overlay));
  const auto command = lastOverlayCommand();
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->first, communicator::CRUD_ADD);
  EXPECT_EQ(itemsOf(command->second), (std::vector<std::pair<int64_t, int64_t>>{{2, 0}, {0, 11}}));
  // The stored overlay is chosen and shown.
  const int chosen = drawer().selectedOverlayId();
  EXPECT_NE(chosen, 0);
  ASSERT_TRUE(drawer().selectedOverlay().has_value());
  EXPECT_EQ(drawer().selectedOverlay()->name, QStringLiteral("Saal und Kirche"));
  EXPECT_EQ(bar().getActionByKey(EventDrawerCommandKey::overlayDropdown)->dropdownItems->size(), 3);
  EXPECT_EQ(shown().selectedRoomIds, (std::vector<int64_t>{21, 11}));
  EXPECT_FALSE(bar().getActionByKey(EventDrawerCommandKey::addOverlay)->isVisible);
  EXPECT_TRUE(bar().getActionByKey(EventDrawerCommandKey::updateOverlay)->isVisible);

  // Leaving overlay mode saves the ticks into the chosen overlay.
  tick(12, kRoom, true);
  overlayMode(false);
  const auto update = lastOverlayCommand();
  ASSERT_TRUE(update.has_value());
  EXPECT_EQ(update->first, communicator::CRUD_UPDATE);
  EXPECT_EQ(itemsOf(update->second), (std::vector<std::pair<int64_t, int64_t>>{{1, 0}, {2, 0}}));
  EXPECT_FALSE(drawerState().showRoomOverlay);
  // Every room is ticked: the calendar shows the whole tenant, rooms added later included.
  EXPECT_TRUE(shown().showAllTenantAppointments);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(EventsDrawerTest, AnOverlayWithABuildingShowsEveryRoomOfItIncludingOnesAddedLater) {
  start();
  openLiveStream();
  event::ProtoRoom room;
  room.set_id(13);
  room.set_adrid(1);
  room.set_tenantid(101);
  room.set_name("Jugendraum");
  backend().pushToTenant(101, communicator::EVT_COMMAND_ROOM, communicator::CRUD_ADD, room);
  ASSERT_TRUE(pumpUntil([&] { return tree().nodePtr({13, kRoom}) != nullptr; }, 10000));
  // The new room's node is ticked like its building.
  EXPECT_TRUE(tree().nodePtr({13, kRoom})->isChecked);
  EXPECT_EQ(tree().nodePtr({13, kRoom})->parentId, std::optional<int64_t>(1));

  drawer().setSelectedOverlay(1);  // "Pfarreizentrum": building 1
  EXPECT_EQ(shown().selectedRoomIds, (std::vector<int64_t>{11, 12, 13}));
  EXPECT_EQ(ticked(), (std::vector<std::string>{"0:1", "1:11", "1:12", "1:13"}));
  EXPECT_EQ(idsOf(shown().appointments), (std::vector<int64_t>{1001, 1002, 1004, 1005}));

  // A renamed room and a deleted building change their nodes at once.
  room.set_name("Jugendtreff");
  backend().pushToTenant(101, communicator::EVT_COMMAND_ROOM, communicator::CRUD_UPDATE, room);
  ASSERT_TRUE(pumpUntil(
      [&] {
        return tree().nodePtr({13, kRoom})->title == QStringLiteral("Jugendtreff");
      },
      10000));
  EXPECT_TRUE(tree().nodePtr({13, kRoom})->isChecked);
  event::ProtoAddress church;
  church.set_id(2);
  church.set_tenantid(101);
  backend().pushToTenant(101, communicator::EVT_COMMAND_ADDRESS, communicator::CRUD_DELETE, church);
  ASSERT_TRUE(pumpUntil([&] { return tree().nodePtr({2, kAddress}) == nullptr; }, 10000));
  EXPECT_EQ(tree().nodePtr({21, kRoom}), nullptr);

  // Back to no overlay: every node ticked, the whole tenant shown.
  drawer().setSelectedOverlay(0);
  EXPECT_EQ(ticked(), (std::vector<std::string>{"2:101", "0:1", "1:11", "1:12", "1:13"}));
  EXPECT_TRUE(shown().showAllTenantAppointments);
}

TEST_F(EventsDrawerTest, LeavingOverlayModeWithoutAnOverlaySavesNothingAndShowsTheTickedRooms) {
  start();
  overlayMode(true);
  tick(1, kAddress, false);
  const auto before = overlayCommands();
  overlayMode(false);
  EXPECT_EQ(overlayCommands(), before);
  EXPECT_EQ(shown().selectedRoomIds, (std::vector<int64_t>{21}));
  EXPECT_FALSE(shown().showAllTenantAppointments);
}

TEST_F(EventsDrawerTest, AFailedSaveKeepsOverlayModeAndTheStoresAndSaysSo) {
  start();
  drawer().setSelectedOverlay(1);
  overlayMode(true);
  tick(21, kRoom, true);
  fake::ActionFault refused;
  refused.grpcStatus = grpc::StatusCode::INTERNAL;
  backend().faults().setActionFault(communicator::EVT_COMMAND_ROOM_OVERLAY, refused);
  const auto overlaysBefore = scope().read(roomOverlayNotifierProvider(101));

  overlayMode(false);
  EXPECT_TRUE(drawerState().showRoomOverlay);  // the user can try again
  EXPECT_FALSE(drawerState().isSavingOverlay);
  EXPECT_TRUE(bar().getActionByKey(EventDrawerCommandKey::updateOverlay)->isEnabled);
  EXPECT_EQ(errors_, std::vector<QString>{QStringLiteral("Das Overlay konnte nicht aktualisiert werden.")});

  RoomOverlayModel fresh;
  fresh.name = QStringLiteral("Neu");
  fresh.tenantId = 101;
  run(drawer().addOverlay(fresh));
  run(drawer().deleteSelectedOverlay());
  EXPECT_EQ(errors_, (std::vector<QString>{QStringLiteral("Das Overlay konnte nicht aktualisiert werden."),
                                           QStringLiteral("Das Overlay konnte nicht gespeichert werden."),
                                           QStringLiteral("Das Overlay konnte nicht gelöscht werden.")}));
  EXPECT_EQ(scope().read(roomOverlayNotifierProvider(101)), overlaysBefore);
  EXPECT_EQ(drawer().selectedOverlayId(), 1);

  // Once the backend takes it, deleting chooses "no overlay" and ticks every node.
  backend().faults().clearActionFault(communicator::EVT_COMMAND_ROOM_OVERLAY);
  run(drawer().deleteSelectedOverlay());
  EXPECT_EQ(drawer().selectedOverlayId(), 0);
  EXPECT_TRUE(scope().read(roomOverlayNotifierProvider(101)).empty());
  EXPECT_EQ(ticked().size(), 6u);
  EXPECT_EQ(lastOverlayCommand()->first, communicator::CRUD_DELETE);
}

TEST_F(EventsDrawerTest, ALanguageChangeRelabelsTheBarAndKeepsTheChosenOverlay) {
  start();
  drawer().setSelectedOverlay(1);
  scope().notifier(appLocaleProvider).setLocale(QLocale(QLocale::English));
  ASSERT_TRUE(pumpUntil([&] {
    return bar().getActionByKey(EventDrawerCommandKey::addOverlay)->label == QStringLiteral("Add");
  }));
  const auto dropdown = bar().getActionByKey(EventDrawerCommandKey::overlayDropdown);
  EXPECT_EQ(dropdown->label, QStringLiteral("Select overlay"));
  EXPECT_EQ(dropdown->dropdownItems->at(0).label, QStringLiteral("Overlay"));
  EXPECT_EQ(dropdown->dropdownSelectedId, 1);
  EXPECT_EQ(bar().getActionByKey(EventDrawerCommandKey::addOverlay)->label, QStringLiteral("Add"));
}

// The chooser follows the overlay store: one that arrives after the drawer was built (loaded late
// for a parish chosen while its calendar shows, or pushed) is offered, and a chosen one that goes
// leaves nothing chosen and the add button back in place of edit and delete.
TEST_F(EventsDrawerTest, TheOverlayChooserFollowsOverlaysArrivingAndGoingAfterItWasBuilt) {
  start();
  overlayMode(true);
  const auto chooser = [&] { return bar().getActionByKey(EventDrawerCommandKey::overlayDropdown); };
  const auto visible = [&](EventDrawerCommandKey key) { return bar().getActionByKey(key)->isVisible; };
  // The chooser's entries after its "none": their ids and names.
  const auto labels = [&] {
    QStringList out;
    for (const CommandBarDropdownItem& item :
         chooser()->dropdownItems.value_or(QList<CommandBarDropdownItem>{}))
      if (item.id != 0) out << QString::number(item.id) + QLatin1Char(' ') + item.label;
    return out;
  };
  ASSERT_EQ(labels(), (QStringList{QStringLiteral("1 Pfarreizentrum")}));

  RoomOverlayModel arrived;
  arrived.id = 7;
  arrived.name = QStringLiteral("Kirche");
  arrived.tenantId = 101;
  scope().notifier(roomOverlayNotifierProvider(101)).addOverlay(arrived);
  EXPECT_EQ(labels(), (QStringList{QStringLiteral("1 Pfarreizentrum"), QStringLiteral("7 Kirche")}));

  drawer().setSelectedOverlay(7);
  ASSERT_TRUE(visible(EventDrawerCommandKey::updateOverlay));
  scope().notifier(roomOverlayNotifierProvider(101)).removeOverlay(7);
  EXPECT_EQ(labels(), (QStringList{QStringLiteral("1 Pfarreizentrum")}));
  EXPECT_EQ(chooser()->dropdownSelectedId, 0);
  EXPECT_FALSE(visible(EventDrawerCommandKey::updateOverlay));
  EXPECT_FALSE(visible(EventDrawerCommandKey::deleteOverlay));
  EXPECT_TRUE(visible(EventDrawerCommandKey::addOverlay));
}

}  // namespace
}  // namespace velmora::test
