/*
 * Holds the per-tenant state behind the events drawer. A tree controller and a command-bar
 * controller are kept alive per tenant, and EventsDrawerNotifier builds the location tree from the
 * address and room stores and keeps it in step with them. The notifier also turns selections and
 * ticks into calendar loads on the events main provider. Room overlays are named sets of ticked
 * buildings and rooms: the notifier offers them in the bar's chooser, applies the chosen one as
 * ticks, and adds, saves and deletes them through the events repository. last_ holds the drawer
 * state that publish() copies into the provider, and several operations do nothing until build()
 * has set it.
 */
#include "modules/events/presentation/drawer/events_drawer_provider.h"

#include <algorithm>
#include <exception>
#include <set>

#include "core/data/repository_helpers.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/module_load_failure.h"
#include "core/providers/super_global_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/server_text.h"
#include "features/account/provider/account_provider.h"
#include "modules/events/data/events_repository.h"
#include "modules/events/models/event_tree_node_types.h"
#include "modules/events/presentation/drawer/events_treeview_mapper.h"
#include "modules/events/presentation/events_texts.h"
#include "modules/events/state/events_main_provider.h"
#include "modules/events/state/events_stores.h"
#include "platform/state/scope_handle.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"
#include "shared/controls/super_treeview/controller/super_treeview_controller.h"

namespace velmora {

namespace {

constexpr int kAddressType = static_cast<int>(EventTreeNodeTypes::address);
constexpr int kRoomType = static_cast<int>(EventTreeNodeTypes::room);
constexpr int kEventTenantType = static_cast<int>(EventTreeNodeTypes::tenant);

// The overlay chooser's entries: "no overlay" first, then the overlays in store order.
QList<CommandBarDropdownItem> overlayEntries(const AppLocalizations& l10n,
                                             const std::vector<RoomOverlayModel>& overlays) {
  QList<CommandBarDropdownItem> items;
  // Entry id 0 means no overlay; selectedOverlay() treats a chosen id of 0 as nothing chosen.
  items.push_back({0, events_texts::overlayNone(l10n), std::nullopt});
  for (const RoomOverlayModel& overlay : overlays)
    items.push_back({static_cast<int>(overlay.id), shownServerText(overlay.name), std::nullopt});
  return items;
}

QList<CommandBarActionPtr> drawerActions(const AppLocalizations& l10n, platform::ProviderContainer* container,
                                         int64_t tenantId, const QList<CommandBarDropdownItem>& overlays) {
  // The add, rename and delete buttons share one shape: they sit in the right section and always
  // go into the overflow.
  auto button = [](EventDrawerCommandKey key, int order, QString label, char32_t icon) {
    SuperCommandbarAction action;
    action.key = key;
    action.type = CommandBarActionType::button;
    action.order = order;
    action.section = CommandBarSectionAlignment::right;
    action.priority = CommandBarPriority::alwaysOverflow;
    action.label = std::move(label);
    action.icon = icon;
    action.importance = 1000;
    return action;
  };
  SuperCommandbarAction add =
      button(EventDrawerCommandKey::addOverlay, 1, events_texts::addOverlayAction(l10n), 0xe050);
  SuperCommandbarAction update =
      button(EventDrawerCommandKey::updateOverlay, 2, events_texts::updateOverlayAction(l10n), 0xe692);
  SuperCommandbarAction remove =
      button(EventDrawerCommandKey::deleteOverlay, 3, events_texts::deleteLabel(l10n), 0xe1bb);

  SuperCommandbarAction toggle;
  toggle.key = EventDrawerCommandKey::isOverlaySwitch;
  toggle.type = CommandBarActionType::toggleSwitch;
  toggle.order = 4;
  toggle.section = CommandBarSectionAlignment::left;
  toggle.priority = CommandBarPriority::neverOverflow;
  toggle.label = events_texts::overlaySwitchAction(l10n);
  toggle.icon = 0xe309;
  toggle.importance = 1000;
  // The switch only forwards to the drawer notifier. Its enabled state and value are set later by
  // syncOverlayActions.
  toggle.onToggleChanged = [container, tenantId](bool value) {
    container->notifier(eventsDrawerProvider(tenantId)).setOverlayMode(value);
  };

  SuperCommandbarAction dropdown;
  dropdown.key = EventDrawerCommandKey::overlayDropdown;
  dropdown.type = CommandBarActionType::dropdown;
  dropdown.order = 0;
  dropdown.section = CommandBarSectionAlignment::left;
  dropdown.priority = CommandBarPriority::neverOverflow;
  dropdown.label = events_texts::overlayDropdownAction(l10n);
  dropdown.icon = 0xe280;
  dropdown.importance = 1000;
  dropdown.dropdownItems = overlays;
  // overlayEntries always puts the "no overlay" entry first, so a new bar starts with id 0 chosen.
  dropdown.dropdownSelectedId = overlays.isEmpty() ? 0 : overlays.first().id;
  dropdown.onDropdownChanged = [container, tenantId](int id) {
    container->notifier(eventsDrawerProvider(tenantId)).setSelectedOverlay(id);
  };
  return {makeCommandBarAction(add), makeCommandBarAction(update), makeCommandBarAction(remove),
          makeCommandBarAction(toggle), makeCommandBarAction(dropdown)};
}

std::vector<int64_t> roomIdsOf(const QList<SuperTreeNode>& nodes) {
  std::vector<int64_t> ids;
  for (const SuperTreeNode& node : nodes)
    if (node.type == kRoomType) ids.push_back(node.id);
  return ids;
}

}  // namespace

const platform::ProviderFamily<std::shared_ptr<SuperTreeviewController>, int64_t>
    eventsDrawerTreeViewControllerProvider(
        [](platform::Ref&, const int64_t&) {
          // The deleter calls deleteLater instead of delete, so the Qt object is freed from the
          // event loop rather than wherever the last shared_ptr goes away.
          std::shared_ptr<SuperTreeviewController> controller(
              new SuperTreeviewController(), [](SuperTreeviewController* c) { c->deleteLater(); });
          return controller;
        },
        platform::ProviderOptions{.name = "eventsDrawerTreeViewControllerProvider", .keepAlive = true});

const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    eventsDrawerCommandBarControllerProvider(
        [](platform::Ref& ref, const int64_t& tenantArg) {
          const int64_t tenantId = tenantArg;
          std::shared_ptr<SuperCommandBarController> controller(new SuperCommandBarController(),
                                                                [](SuperCommandBarController* c) {
                                                                  // The controller is disposed before its deletion is
                                                                  // queued.
                                                                  c->dispose();
                                                                  c->deleteLater();
                                                                });
          platform::ProviderContainer* container = &ref.container();
          const AppLocalizations& l10n = *ref.read(appLocalizationsProvider);
          // The overlays are read, not watched, so an overlay change does not rebuild this
          // controller. Instead, the drawer notifier's overlay listener updates the chooser.
          const auto overlays = ref.read(roomOverlayNotifierProvider(tenantId));
          controller->setActions(drawerActions(l10n, container, tenantId, overlayEntries(l10n, overlays)));
          // A language change relabels every action and the chooser's first entry; what is chosen,
          // enabled and shown stays.
          std::weak_ptr<SuperCommandBarController> weak = controller;
          ref.listen(appLocalizationsProvider,
                     [weak, container, tenantId](const AppLocalizations* const*,
                                                 const AppLocalizations* const& next) {
                       const auto bar = weak.lock();
                       if (!bar || !next) return;
                       const auto overlayList = container->read(roomOverlayNotifierProvider(tenantId));
                       const QList<CommandBarActionPtr> fresh =
                           drawerActions(*next, container, tenantId, overlayEntries(*next, overlayList));
                       QList<CommandBarActionPtr> relabelled;
                       // Each current action keeps everything except its label and the chooser's
                       // items, which come from the freshly built action. An action not yet in the
                       // bar is taken whole.
                       for (const CommandBarActionPtr& action : fresh) {
                         const CommandBarActionPtr current = bar->getActionByKey(action->key);
                         if (!current) {
                           relabelled.push_back(action);
                           continue;
                         }
                         SuperCommandbarAction::Changes changes{.label = action->label};
                         if (action->dropdownItems) changes.dropdownItems = action->dropdownItems;
                         relabelled.push_back(current->copyWithPtr(changes));
                       }
                       bar->setActions(relabelled);
                     });
          return controller;
        },
        platform::ProviderOptions{.name = "eventsDrawerCommandBarControllerProvider", .keepAlive = true});

SuperTreeviewController* EventsDrawerNotifier::tree() const {
  // Returns a raw pointer; ownership stays with the shared_ptr held by the tenant's controller
  // provider.
  return const_cast<EventsDrawerNotifier*>(this)
      ->ref()
      .read(eventsDrawerTreeViewControllerProvider(tenantId_))
      .get();
}

SuperCommandBarController* EventsDrawerNotifier::commandBar() const {
  return const_cast<EventsDrawerNotifier*>(this)
      ->ref()
      .read(eventsDrawerCommandBarControllerProvider(tenantId_))
      .get();
}

// keepSelf() keeps the notifier alive across the await on the tenants list. The tenant's name
// stays empty when no tenant in that list has this id.
QCoro::Task<EventsDrawerState> EventsDrawerNotifier::build() {
  auto self = keepSelf();
  const std::vector<TenantModel> tenants = co_await ref().future(tenantsProvider);
  QString name;
  for (const TenantModel& tenant : tenants)
    if (tenant.id == tenantId_) name = tenant.name;
  tenantName_ = name;
  SuperTreeviewController* controller = tree();
  // The store listeners are registered on each build; they act only once built_ is set.
  followStores();
  // A node chosen in any view of the tree chooses what the calendar shows.
  QObject::connect(controller, &SuperTreeviewController::selectedNodeChanged, ref().lifetime(),
                   [this, controller] {
                     if (!mounted()) return;
                     if (const std::optional<SuperTreeNode> node = controller->selectedNode())
                       nodeSelected(*node);
                   });
  // Takes effect when the provider is rebuilt while the tree is still there. The nodes and last_
  // are kept, and only the root's title is updated. reload() clears built_ and last_ to force the
  // full path below.
  if (built_ && last_ && controller->nodePtr({tenantId_, kEventTenantType})) {
    // The tree stays; only the tenant's name may have changed.
    SuperTreeNode node = *controller->getNode({tenantId_, kEventTenantType});
    if (node.title != name) controller->updateNode(node.copyWith({.title = name}));
    co_return *last_;
  }
  // The order matters: syncOverlayActions reads last_, so it runs only after last_ is set.
  rebuildNodes(name);
  refreshOverlayDropdown();
  built_ = true;
  last_ = EventsDrawerState{};
  syncOverlayActions();
  co_return *last_;
}

// Nodes are listed as the tenant root, then each address followed by its own rooms. A room whose
// adrId matches no address gets no node. Afterwards every node is ticked.
void EventsDrawerNotifier::rebuildNodes(const QString& tenantName) {
  QList<SuperTreeNode> nodes;
  nodes.push_back(EventsTreeviewMapper::mapTenantToTreeNode(tenantId_, tenantName));
  const auto addresses = ref().read(addressNotifierProvider(tenantId_));
  const auto rooms = ref().read(roomNotifierProvider(tenantId_));
  for (const AddressModel& address : addresses) {
    nodes.push_back(EventsTreeviewMapper::mapAddressToTreeNode(address));
    for (const RoomModel& room : rooms)
      if (room.adrId == address.id) nodes.push_back(EventsTreeviewMapper::mapRoomToTreeNode(room));
  }
  SuperTreeviewController* controller = tree();
  controller->initializeNodes(nodes);
  controller->toggleCheckedAll(true);
}

void EventsDrawerNotifier::followStores() {
  // Buildings and rooms pushed by the backend (or loaded after the tree was built) change their
  // nodes at once. A new node is ticked when its parent is, so "everything ticked" stays true.
  auto sync = [this] {
    if (!mounted() || !built_) return;
    SuperTreeviewController* controller = tree();
    // A count of 1 means only the tenant root exists, so the whole tree is built anew. The address
    // ticks are then recomputed from their rooms.
    if (controller->nodeCount() <= 1) {
      // Nothing had loaded when the tree was built.
      rebuildNodes(tenantName_);
      syncCheckedRoomParents();
      return;
    }
    const auto addresses = ref().read(addressNotifierProvider(tenantId_));
    const auto rooms = ref().read(roomNotifierProvider(tenantId_));
    std::set<int64_t> addressIds;
    std::set<int64_t> roomIds;
    // An existing node keeps its tick, expansion and selection, and it is updated only when its
    // title, parent or icon colour differs. A new node copies its parent's tick, so a room added
    // under a ticked address comes in ticked.
    auto place = [controller](SuperTreeNode node) {
      if (const SuperTreeNode* existing = controller->nodePtr(node.key())) {
        node.isChecked = existing->isChecked;
        node.isExpanded = existing->isExpanded;
        node.isSelected = existing->isSelected;
        if (existing->title != node.title || existing->parentId != node.parentId ||
            existing->iconColor != node.iconColor)
          controller->updateNode(node);
        return;
      }
      if (const auto parent = node.parentKey())
        if (const SuperTreeNode* parentNode = controller->nodePtr(*parent))
          node.isChecked = parentNode->isChecked;
      controller->addNode(node);
    };
    for (const AddressModel& address : addresses) {
      addressIds.insert(address.id);
      place(EventsTreeviewMapper::mapAddressToTreeNode(address));
    }
    for (const RoomModel& room : rooms) {
      roomIds.insert(room.id);
      place(EventsTreeviewMapper::mapRoomToTreeNode(room));
    }
    QList<SuperNodeKey> gone;
    std::vector<const SuperTreeNode*> pending;
    // The tree is walked depth first with an explicit stack. Addresses and rooms missing from the
    // stores are collected, and they are deleted only after the walk so that no node pointer in
    // the stack is invalidated.
    for (const SuperTreeNode& root : controller->rootNodes()) {
      pending.push_back(controller->nodePtr(root.key()));
      while (!pending.empty()) {
        const SuperTreeNode* node = pending.back();
        pending.pop_back();
        if (!node) continue;
        if ((node->type == kAddressType && !addressIds.count(node->id)) ||
            (node->type == kRoomType && !roomIds.count(node->id)))
          gone.push_back(node->key());
        for (const SuperNodeKey& child : node->children) pending.push_back(controller->nodePtr(child));
      }
    }
    for (const SuperNodeKey& key : gone)
      if (controller->nodePtr(key)) controller->deleteNode(key.id, key.type);
  };
  ref().listen(addressNotifierProvider(tenantId_),
               [sync](const std::vector<AddressModel>*, const std::vector<AddressModel>&) { sync(); });
  // The overlays too: those loaded after the drawer was built (a parish chosen while its calendar
  // shows) or pushed by the backend are offered at once, and one that went is no longer chosen.
  ref().listen(roomOverlayNotifierProvider(tenantId_),
               [this](const std::vector<RoomOverlayModel>*, const std::vector<RoomOverlayModel>&) {
                 if (!mounted() || !built_) return;
                 refreshOverlayDropdown();
                 syncOverlayActions();
               });
  ref().listen(roomNotifierProvider(tenantId_),
               [sync](const std::vector<RoomModel>*, const std::vector<RoomModel>&) { sync(); });
}

void EventsDrawerNotifier::reload() {
  built_ = false;
  // Clearing built_ and last_ makes the next build rebuild the nodes instead of reusing them.
  last_.reset();
  setState(platform::AsyncValue<EventsDrawerState>::loading());
  ref().invalidateSelf();
}

// Only a drawer in the error state is reloaded; a loading or built drawer is left alone.
void EventsDrawerNotifier::checkState() {
  if (mounted() && state().hasError()) reload();
}

void EventsDrawerNotifier::publish() {
  // Before the first build there is no state to publish.
  if (!last_) return;
  setState(platform::AsyncValue<EventsDrawerState>::data(*last_));
}

void EventsDrawerNotifier::showAllOfTenant() {
  ref().notifier(eventsMainProvider(tenantId_)).loadAppointmentsFromSelectedTenant();
}

void EventsDrawerNotifier::initSelection() {
  if (!last_) return;
  // Chooses the tenant root, then loads the whole tenant's appointments.
  tree()->selectNode({tenantId_, kEventTenantType});
  showAllOfTenant();
}

int EventsDrawerNotifier::selectedOverlayId() const {
  // The chosen overlay lives only in the command bar's chooser. A missing chooser or no choice
  // counts as 0.
  const CommandBarActionPtr dropdown = commandBar()->getActionByKey(EventDrawerCommandKey::overlayDropdown);
  return dropdown ? dropdown->dropdownSelectedId.value_or(0) : 0;
}

std::optional<RoomOverlayModel> EventsDrawerNotifier::selectedOverlay() const {
  const int id = selectedOverlayId();
  if (id == 0) return std::nullopt;
  // An id that is no longer in the overlay store gives no overlay, just as 0 does.
  for (const RoomOverlayModel& overlay :
       const_cast<EventsDrawerNotifier*>(this)->ref().read(roomOverlayNotifierProvider(tenantId_)))
    if (overlay.id == id) return overlay;
  return std::nullopt;
}

void EventsDrawerNotifier::refreshOverlayDropdown(std::optional<int> selectId) {
  SuperCommandBarController* bar = commandBar();
  const AppLocalizations& l10n = *ref().read(appLocalizationsProvider);
  bar->updateDropdownItems(EventDrawerCommandKey::overlayDropdown,
                           overlayEntries(l10n, ref().read(roomOverlayNotifierProvider(tenantId_))));
  // Without selectId, the chooser keeps its current choice.
  if (selectId) bar->updateDropdownSelectedId(EventDrawerCommandKey::overlayDropdown, *selectId);
}

void EventsDrawerNotifier::syncOverlayActions() {
  // Example: in overlay mode, not saving, with overlay 3 chosen, the add button is hidden while
  // rename and delete are shown and enabled. With nothing chosen, add is shown and the other two
  // are hidden. While saving, everything including the switch is disabled.
  SuperCommandBarController* bar = commandBar();
  const bool overlayMode = last_ && last_->showRoomOverlay;
  const bool saving = last_ && last_->isSavingOverlay;
  const bool editable = overlayMode && !saving;
  const bool hasOverlay = selectedOverlay().has_value();
  QList<CommandBarActionPtr> actions;
  for (const CommandBarActionPtr& action : bar->actions()) {
    switch (action->key.as<EventDrawerCommandKey>()) {
      case EventDrawerCommandKey::addOverlay:
        actions.push_back(action->copyWithPtr({.isEnabled = editable, .isVisible = !hasOverlay}));
        break;
      case EventDrawerCommandKey::updateOverlay:
      case EventDrawerCommandKey::deleteOverlay:
        actions.push_back(action->copyWithPtr({.isEnabled = editable, .isVisible = hasOverlay}));
        break;
      case EventDrawerCommandKey::overlayDropdown:
        actions.push_back(action->copyWithPtr({.isEnabled = editable}));
        break;
      case EventDrawerCommandKey::isOverlaySwitch:
        // The switch stays usable outside overlay mode, but not while a save is running, and its
        // value mirrors overlay mode.
        actions.push_back(action->copyWithPtr({.isEnabled = !saving, .toggleValue = overlayMode}));
        break;
    }
  }
  bar->setActions(actions);
}

void EventsDrawerNotifier::setSelectedOverlay(int overlayId) {
  if (!last_) return;
  commandBar()->updateDropdownSelectedId(EventDrawerCommandKey::overlayDropdown, overlayId);
  // Choosing "no overlay" ticks every node and shows the whole tenant; any other id applies that
  // overlay's ticks.
  if (overlayId == 0) {
    tree()->toggleCheckedAll(true);
    showAllOfTenant();
  } else {
    applyCheckedOverlayToTreeView();
  }
  publish();
  syncOverlayActions();
}

void EventsDrawerNotifier::applyCheckedOverlayToTreeView() {
  const std::optional<RoomOverlayModel> overlay = selectedOverlay();
  if (!overlay) return;
  SuperTreeviewController* controller = tree();
  // Example: items {address 4} and {room 9}, where address 4 holds rooms 10 and 11. Address 4 is
  // ticked with its rooms, room 9 is ticked, and the calendar loads rooms [10, 11, 9]. A room item
  // whose room has left the store adds no id.
  controller->toggleCheckedAll(false);
  const auto rooms = ref().read(roomNotifierProvider(tenantId_));
  std::vector<int64_t> shown;
  for (const RoomOverlayItemModel& item : overlay->items) {
    const SuperNodeKey key =
        item.adrId != 0 ? SuperNodeKey{item.adrId, kAddressType} : SuperNodeKey{item.roomId, kRoomType};
    // A key whose node is not in the tree gets no tick.
    if (controller->nodePtr(key)) controller->toggleCheckedRecursive(key, true);
    if (item.adrId != 0) {
      for (const RoomModel& room : rooms)
        if (room.adrId == item.adrId) shown.push_back(room.id);
    } else if (std::any_of(rooms.begin(), rooms.end(),
                           [&](const RoomModel& r) { return r.id == item.roomId; })) {
      shown.push_back(item.roomId);
    }
  }
  ref().notifier(eventsMainProvider(tenantId_)).loadAppointmentsFromSelectedRooms(std::move(shown));
}

std::vector<RoomOverlayItemModel> EventsDrawerNotifier::buildOverlayItemsFromCheckedTree(
    int64_t overlayId) const {
  // Example: address 4 ticked with its rooms 10 and 11, plus room 9 ticked under unticked address
  // 5, gives the items [address 4, room 9]. Rooms under a ticked address are covered by the
  // address item.
  const QList<SuperTreeNode> checked = tree()->getCheckedNodes();
  std::set<int64_t> tickedAddresses;
  std::vector<RoomOverlayItemModel> items;
  for (const SuperTreeNode& node : checked) {
    if (node.type != kAddressType) continue;
    tickedAddresses.insert(node.id);
    items.push_back(
        {.id = 0, .roomOverlayId = overlayId, .tenantId = tenantId_, .adrId = node.id, .roomId = 0});
  }
  for (const SuperTreeNode& node : checked) {
    if (node.type != kRoomType) continue;
    if (node.parentId && tickedAddresses.count(*node.parentId)) continue;
    items.push_back(
        {.id = 0, .roomOverlayId = overlayId, .tenantId = tenantId_, .adrId = 0, .roomId = node.id});
  }
  return items;
}

void EventsDrawerNotifier::syncCheckedRoomParents() {
  SuperTreeviewController* controller = tree();
  const auto addresses = ref().read(addressNotifierProvider(tenantId_));
  const auto rooms = ref().read(roomNotifierProvider(tenantId_));
  // An address is ticked exactly when all its rooms are, and an address with no rooms keeps its
  // tick. The root is ticked when every room is, which all_of also gives for an empty room store.
  // A node is updated only when its tick changes.
  auto ticked = [controller](int64_t roomId) {
    const SuperTreeNode* node = controller->nodePtr({roomId, kRoomType});
    return node && node->isChecked;
  };
  auto setTick = [controller](const SuperNodeKey& key, bool value) {
    const SuperTreeNode* node = controller->nodePtr(key);
    if (!node || node->isChecked == value) return;
    SuperTreeNode changed = *node;
    changed.isChecked = value;
    controller->updateNode(changed);
  };
  for (const AddressModel& address : addresses) {
    if (!controller->nodePtr({address.id, kAddressType})) continue;
    bool any = false;
    bool all = true;
    for (const RoomModel& room : rooms) {
      if (room.adrId != address.id) continue;
      any = true;
      all = all && ticked(room.id);
    }
    if (any) setTick({address.id, kAddressType}, all);
  }
  const bool allRooms =
      std::all_of(rooms.begin(), rooms.end(), [&](const RoomModel& r) { return ticked(r.id); });
  setTick({tenantId_, kEventTenantType}, allRooms);
}

QCoro::Task<void> EventsDrawerNotifier::setOverlayMode(bool enabled) {
  auto self = keepSelf();
  // The switch is ignored before the first build and while an overlay is being saved.
  if (!last_ || last_->isSavingOverlay) co_return;
  const platform::ScopeHandle scope(&ref().container());
  if (enabled) {
    // Turning overlay mode on only changes the state and the actions; the ticks stay as they are
    // until overlay mode is turned off.
    last_ = last_->copyWith(true, std::nullopt, false);
    publish();
    syncOverlayActions();
    co_return;
  }
  // Before saving, the drawer is marked as saving. The tree is disabled and the switch locked
  // until the save ends, so the ticks being saved cannot change.
  last_ = last_->copyWith(std::nullopt, true);
  publish();
  syncOverlayActions();
  if (const std::optional<RoomOverlayModel> overlay = selectedOverlay()) {
    RoomOverlayModel changed = *overlay;
    changed.items = buildOverlayItemsFromCheckedTree(overlay->id);
    auto save = editOverlay(std::move(changed));
    const bool saved = co_await std::move(save);
    if (!scope.alive() || !mounted() || !last_) co_return;
    // On a failed save only the saving mark is cleared, so overlay mode stays on with the same
    // ticks and can be left again to retry.
    if (!saved) {
      last_ = last_->copyWith(std::nullopt, false);
      publish();
      syncOverlayActions();
      co_return;
    }
  }
  platform::ProviderContainer* container = scope.container();
  if (!container || !mounted() || !last_) co_return;
  const std::vector<int64_t> tickedRooms = roomIdsOf(tree()->getCheckedNodes());
  const auto rooms = container->read(roomNotifierProvider(tenantId_));
  // Every room counts as ticked only when each room in the store is among the ticked room nodes.
  // An empty room store counts as every room.
  const bool everyRoom = std::all_of(rooms.begin(), rooms.end(), [&](const RoomModel& r) {
    return std::find(tickedRooms.begin(), tickedRooms.end(), r.id) != tickedRooms.end();
  });
  // The tree shows what the calendar shows: every room is the tenant's node; fewer are the ticks,
  // which then stay on show with no node chosen (a click on any node, the one chosen before
  // included, chooses it again).
  SuperTreeviewController* controller = tree();
  if (everyRoom) {
    controller->selectNode({tenantId_, kEventTenantType});
    showAllOfTenant();
  } else {
    controller->clearSelection();
    container->notifier(eventsMainProvider(tenantId_)).loadAppointmentsFromSelectedRooms(tickedRooms);
  }
  // Overlay mode ends, saving ends, and the ticks filter the calendar only when fewer than every
  // room are ticked.
  last_ = last_->copyWith(false, false, !everyRoom);
  publish();
  syncOverlayActions();
}

QCoro::Task<std::optional<RoomOverlayModel>> EventsDrawerNotifier::sendOverlay(
    RoomOverlayModel overlay, communicator::ProtoOperation operation, QString failureText) {
  // The result is the stored overlay, or an empty overlay for a deletion that returns none. It is
  // nullopt on a refused or thrown request, and also once the scope or the notifier is gone.
  auto self = keepSelf();
  platform::ProviderContainer* container = &ref().container();
  const platform::ScopeHandle scope(container);
  // A refusal is told only while the overlay's parish is the one shown.
  const TenantMessages messages(container, tenantId_);
  std::optional<RoomOverlayModel> stored;
  try {
    const std::shared_ptr<EventsRepository> repository = ref().read(eventsRepositoryProvider);
    auto command = repository->commandRoomOverlay(tenantId_, std::move(overlay), operation);
    const RepoResult<RoomOverlayModel> result = co_await std::move(command);
    // A deletion needs no overlay back; the others need the stored one.
    if (result.isSuccess() && (result.data() || operation == communicator::CRUD_DELETE))
      stored = result.data().value_or(RoomOverlayModel{});
  } catch (const std::exception&) {
  }
  if (!scope.alive() || !mounted()) co_return std::nullopt;
  // The failure text is shown only while the notifier and its container still exist, and only when
  // no overlay came back.
  if (!stored) messages.showError(failureText);
  co_return stored;
}

QCoro::Task<void> EventsDrawerNotifier::addOverlay(RoomOverlayModel overlay) {
  auto self = keepSelf();
  const QString failed = events_texts::overlaySaveFailed(*ref().read(appLocalizationsProvider));
  const platform::ScopeHandle scope(&ref().container());
  auto send = sendOverlay(std::move(overlay), communicator::CRUD_ADD, failed);
  const std::optional<RoomOverlayModel> stored = co_await std::move(send);
  platform::ProviderContainer* container = scope.container();
  if (!stored || !container || !mounted()) co_return;
  // The overlay enters the store with the id the backend gave it, then that id is chosen and
  // applied.
  container->notifier(roomOverlayNotifierProvider(tenantId_)).addOverlay(*stored);
  showStoredOverlay(static_cast<int>(stored->id));
}

QCoro::Task<bool> EventsDrawerNotifier::editOverlay(RoomOverlayModel overlay) {
  auto self = keepSelf();
  const QString failed = events_texts::overlayUpdateFailed(*ref().read(appLocalizationsProvider));
  const platform::ScopeHandle scope(&ref().container());
  auto send = sendOverlay(std::move(overlay), communicator::CRUD_UPDATE, failed);
  const std::optional<RoomOverlayModel> stored = co_await std::move(send);
  platform::ProviderContainer* container = scope.container();
  // The bool tells setOverlayMode whether to leave overlay mode or to stay in it.
  if (!stored || !container || !mounted()) co_return false;
  container->notifier(roomOverlayNotifierProvider(tenantId_)).upsertOverlay(*stored);
  showStoredOverlay(static_cast<int>(stored->id));
  co_return true;
}

QCoro::Task<void> EventsDrawerNotifier::deleteSelectedOverlay() {
  auto self = keepSelf();
  if (!last_) co_return;
  const std::optional<RoomOverlayModel> overlay = selectedOverlay();
  if (!overlay) co_return;
  const QString failed = events_texts::overlayDeleteFailed(*ref().read(appLocalizationsProvider));
  const platform::ScopeHandle scope(&ref().container());
  auto send = sendOverlay(*overlay, communicator::CRUD_DELETE, failed);
  const std::optional<RoomOverlayModel> deleted = co_await std::move(send);
  platform::ProviderContainer* container = scope.container();
  if (!deleted || !container || !mounted()) co_return;
  // The id comes from the overlay read before the request, because a deletion's result carries no
  // id.
  container->notifier(roomOverlayNotifierProvider(tenantId_)).removeOverlay(overlay->id);
  // Choosing 0 returns the chooser to "no overlay", ticks everything and shows the whole tenant.
  showStoredOverlay(0);
}

void EventsDrawerNotifier::showStoredOverlay(int overlayId) {
  // The chooser's items are refreshed first, so the new id is in the list when it is chosen.
  // setSelectedOverlay then applies it and syncs the actions.
  refreshOverlayDropdown(overlayId);
  publish();
  setSelectedOverlay(overlayId);
}

void EventsDrawerNotifier::nodeSelected(const SuperTreeNode& node) {
  // A chosen node takes the place of the ticks that filtered the calendar.
  if (last_ && last_->ticksFilter) {
    last_ = last_->copyWith(std::nullopt, std::nullopt, false);
    publish();
  }
  auto& main = ref().notifier(eventsMainProvider(tenantId_));
  // A node of any other type changes nothing in the calendar.
  switch (node.type) {
    case kEventTenantType:
      main.loadAppointmentsFromSelectedTenant();
      break;
    case kAddressType:
      main.loadAppointmentsFromSelectedAddress(node.id);
      break;
    case kRoomType:
      main.loadAppointmentsFromSelectedRoom(node.id);
      break;
    default:
      break;
  }
}

void EventsDrawerNotifier::roomsTicked(const QList<SuperTreeNode>& rooms) {
  // The address and root ticks are updated on every tick change. The calendar is reloaded only
  // outside overlay mode and when not saving, since in overlay mode ticks only edit the overlay.
  syncCheckedRoomParents();
  if (!last_ || last_->showRoomOverlay || last_->isSavingOverlay) return;
  ref().notifier(eventsMainProvider(tenantId_)).loadAppointmentsFromSelectedRooms(roomIdsOf(rooms));
}

// One drawer notifier per tenant id, kept alive by its options.
const platform::AsyncNotifierProviderFamily<EventsDrawerNotifier, int64_t> eventsDrawerProvider(
    platform::ProviderOptions{.name = "eventsDrawerProvider", .keepAlive = true});

void retryEventsLoad(const TenantScope& scope) {
  platform::ProviderContainer* container = scope.container();
  // Each part is retried only if it failed: the module's failed lists, the main provider, and the
  // drawer. With the container gone, nothing is retried.
  if (!container) return;
  const int64_t tenantId = scope.tenantId();
  if (!container->read(moduleLoadFailureProvider(BootModule::events)(tenantId)).isEmpty())
    retryModuleLoad(scope, BootModule::events);
  if (container->read(eventsMainProvider(tenantId)).hasError()) container->invalidate(eventsMainProvider(tenantId));
  if (container->read(eventsDrawerProvider(tenantId)).hasError())
    container->notifier(eventsDrawerProvider(tenantId)).reload();
}

}  // namespace velmora
