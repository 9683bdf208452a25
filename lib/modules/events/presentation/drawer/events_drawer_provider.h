#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QList>

#include "communicator.pb.h"
#include "modules/events/models/room_overlay_item_model.h"
#include "modules/events/models/room_overlay_model.h"
#include "platform/state/notifier_provider.h"
#include "platform/state/providers.h"
#include "shared/controls/super_treeview/models/super_tree_node.h"

namespace velmora {

class SuperCommandBarController;
class TenantScope;
class SuperTreeviewController;

// The location drawer of a tenant: whether the tree edits an overlay, whether one is being saved,
// and whether the calendar shows the ticked rooms (what overlay mode left it on): then the ticks stay
// on show, no node is chosen, and a chosen node takes their place.
struct EventsDrawerState {
  bool showRoomOverlay = false;
  bool isSavingOverlay = false;
  bool ticksFilter = false;

  EventsDrawerState copyWith(std::optional<bool> overlayMode, std::optional<bool> saving = std::nullopt,
                             std::optional<bool> filterByTicks = std::nullopt) const {
    EventsDrawerState next = *this;
    if (overlayMode) next.showRoomOverlay = *overlayMode;
    if (saving) next.isSavingOverlay = *saving;
    if (filterByTicks) next.ticksFilter = *filterByTicks;
    return next;
  }
  bool operator==(const EventsDrawerState&) const = default;
};

// The actions of the drawer's command bar.
enum class EventDrawerCommandKey {
  addOverlay = 0,
  updateOverlay = 1,
  deleteOverlay = 2,
  isOverlaySwitch = 3,
  overlayDropdown = 4
};

// The tree controller of a tenant's location tree, kept until logout.
extern const platform::ProviderFamily<std::shared_ptr<SuperTreeviewController>, int64_t>
    eventsDrawerTreeViewControllerProvider;

// The drawer command bar's controller of a tenant: the overlay chooser, the overlay-mode switch and
// the add, update and delete buttons (whose callbacks the bar widget sets). A language change
// relabels the actions and keeps the chosen overlay.
extern const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    eventsDrawerCommandBarControllerProvider;

// The location tree of a tenant and its room overlays. The tree follows the tenant's building and
// room stores (a pushed building or room shows at once); the chosen tree node or the ticked rooms
// decide what the calendar shows.
class EventsDrawerNotifier : public platform::AsyncNotifier<EventsDrawerState> {
 public:
  explicit EventsDrawerNotifier(int64_t tenantId) : tenantId_(tenantId) {}
  QCoro::Task<EventsDrawerState> build() override;

  void reload();
  // Reloads after a failed load.
  void checkState();
  // The tenant node is selected and the calendar shows all of the tenant's appointments.
  void initSelection();
  void setSelectedOverlay(int overlayId);
  QCoro::Task<void> setOverlayMode(bool enabled);
  QCoro::Task<void> addOverlay(RoomOverlayModel overlay);
  QCoro::Task<bool> editOverlay(RoomOverlayModel overlay);
  QCoro::Task<void> deleteSelectedOverlay();
  void applyCheckedOverlayToTreeView();
  std::vector<RoomOverlayItemModel> buildOverlayItemsFromCheckedTree(int64_t overlayId) const;
  void syncCheckedRoomParents();
  int selectedOverlayId() const;
  std::optional<RoomOverlayModel> selectedOverlay() const;

  // From the tree: a node was chosen; the room nodes ticked now.
  void nodeSelected(const SuperTreeNode& node);
  void roomsTicked(const QList<SuperTreeNode>& rooms);

 private:
  SuperTreeviewController* tree() const;
  SuperCommandBarController* commandBar() const;
  void refreshOverlayDropdown(std::optional<int> selectId = std::nullopt);
  void syncOverlayActions();
  void publish();
  void showAllOfTenant();
  // Sends the overlay command; the stored overlay (an empty one for a deletion), or none after a
  // failure, which is shown on the error bus with `failureText`.
  QCoro::Task<std::optional<RoomOverlayModel>> sendOverlay(RoomOverlayModel overlay,
                                                           communicator::ProtoOperation operation,
                                                           QString failureText);
  // Refills the chooser, chooses the overlay and shows it.
  void showStoredOverlay(int overlayId);
  void rebuildNodes(const QString& tenantName);
  void followStores();

  int64_t tenantId_;
  QString tenantName_;
  bool built_ = false;
  bool following_ = false;
  std::optional<EventsDrawerState> last_;
};

extern const platform::AsyncNotifierProviderFamily<EventsDrawerNotifier, int64_t> eventsDrawerProvider;

// The button of any events view whose load failed: loads again what failed for the scope's
// tenant (the module's lists, the calendar's state, the drawer's tree), so that every view that
// showed the failure follows. Nothing once the scope has gone or another parish is shown.
void retryEventsLoad(const TenantScope& scope);

}  // namespace velmora
