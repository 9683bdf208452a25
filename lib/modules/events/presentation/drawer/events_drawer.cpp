/*
 * Two Qt widgets show the events drawer for the active tenant and rebuild themselves from
 * providers through a ConsumerBinding whose callback runs refresh(). EventsDrawer picks a busy
 * view, a retryable failure view or the tree; it attaches the tenant's shared tree controller and
 * forwards ticked rooms to the drawer notifier. EventsDrawerCommandBar builds its bar once per
 * tenant over the tenant's command-bar controller. It wires the add, rename and delete actions to
 * coroutines that ask the user through a dialog and then call the drawer notifier. Both widgets
 * get the tenant through the same helper, so a tenant id of 0 never reaches a provider family.
 */
#include "modules/events/presentation/drawer/events_drawer.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/module_load_failure.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/events/models/event_tree_node_types.h"
#include "modules/events/presentation/drawer/events_drawer_provider.h"
#include "modules/events/presentation/events_texts.h"
#include "modules/events/state/events_stores.h"
#include "platform/state/scope_handle.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/templates/content_command_bar_template.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "shared/dialogs/input_dialog.h"

namespace velmora {

namespace {

// Gives no tenant while the session has no value, has failed, or has no active tenant (id 0).
// Because the session is watched, any session change runs the caller's refresh again.
std::optional<int64_t> eventsActiveTenant(platform::ConsumerBinding& binding) {
  const auto session = binding.watch(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  if (!value || session.hasError() || value->activeTenantId == 0) return std::nullopt;
  return value->activeTenantId;
}

}  // namespace

EventsDrawer::EventsDrawer(platform::ProviderContainer* container, QWidget* parent)
    : TreeDrawer(QStringLiteral("eventsTree"), QStringLiteral("eventsDrawerMessage"), parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("events_drawer_view"));
  // Runs the binding's build once, so the widget shows a state right after construction instead of
  // waiting for a provider change.
  binding_.rebuild();
}

void EventsDrawer::refresh() {
  const std::optional<int64_t> tenant = eventsActiveTenant(binding_);
  if (!tenant) {
    showBusy();
    return;
  }
  const auto drawer = binding_.watch(eventsDrawerProvider(*tenant));
  const EventsDrawerState* value = drawer.valueOrNull();
  // The error branch comes before the value check, so a failed drawer build takes the failure view
  // whatever valueOrNull() returns.
  if (drawer.hasError()) {
    // Not a parish without rooms: the tree could not be built.
    const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
    showFailure(events_texts::loadFailed(l10n), l10n.loadRetry(),
                [scope = TenantScope(container_, *tenant)] { retryEventsLoad(scope); });
    return;
  }
  if (!value) {
    showBusy();
    return;
  }
  QStringList failedLists = binding_.watch(moduleLoadFailureProvider(BootModule::events)(*tenant));
  // Only a failed appointments list is forgiven here, because the tree needs buildings and rooms
  // but not appointments. For example, a failure list holding just that list becomes empty and the
  // tree is shown; if it also holds the rooms list, the failure view is shown.
  failedLists.removeAll(QString::fromLatin1(kEventsAppointmentsList));
  if (!failedLists.isEmpty()) {
    // The buildings or rooms could not be loaded: not a parish without rooms.
    const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
    const bool starting = binding_.watch(eventsBootstrapProvider(*tenant)).isLoading();
    showFailure(events_texts::loadFailed(l10n), l10n.loadRetry(),
                [scope = TenantScope(container_, *tenant)] { retryEventsLoad(scope); },
                !starting);
    return;
  }
  const std::shared_ptr<SuperTreeviewController> controller =
      binding_.read(eventsDrawerTreeViewControllerProvider(*tenant));
  // The tree is re-pointed only when the controller instance or the tenant changes, e.g. switching
  // from tenant 5 to 7. A plain state change keeps the attached controller and the tick callback
  // as they are.
  if (shownController_ != controller || shownTenant_ != *tenant) {
    shownController_ = controller;
    shownTenant_ = *tenant;
    tree_->setTreeController(controller.get());
    const int64_t tenantId = *tenant;
    platform::ProviderContainer* container = container_;
    // Captures the container and tenant id, not this, and passes on only nodes of room type. Any
    // exception the notifier throws is caught inside the callback.
    tree_->onCheckedChanged = [container, tenantId](const QList<SuperTreeNode>& checked) {
      QList<SuperTreeNode> rooms;
      for (const SuperTreeNode& node : checked)
        if (node.type == static_cast<int>(EventTreeNodeTypes::room)) rooms.push_back(node);
      try {
        container->notifier(eventsDrawerProvider(tenantId)).roomsTicked(rooms);
      } catch (...) {
      }
    };
  }
  // The ticks show while they are edited and while they filter the calendar.
  tree_->setShowCheckboxes(value->showRoomOverlay || value->ticksFilter);
  // While an overlay is saved the ticks must not change under it.
  tree_->setEnabled(!value->isSavingOverlay);
  showTree();
}

EventsDrawerCommandBar::EventsDrawerCommandBar(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("eventsDrawerCommandBar"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  binding_.rebuild();
}

void EventsDrawerCommandBar::refresh() {
  const std::optional<int64_t> tenant = eventsActiveTenant(binding_);
  // There is something to show only when a tenant is active and its drawer state has a value.
  const bool hasState = tenant && binding_.watch(eventsDrawerProvider(*tenant)).valueOrNull() != nullptr;
  if (!hasState) {
    // The old bar is released with deleteLater, and shownTenant_ goes back to 0, so the same
    // tenant coming back later builds a new bar.
    if (content_) content_->deleteLater();
    content_ = nullptr;
    shownTenant_ = 0;
    return;
  }
  // The same tenant with a bar already built needs nothing more; the bar follows its controller by
  // itself.
  if (content_ && shownTenant_ == *tenant) return;
  if (content_) content_->deleteLater();
  shownTenant_ = *tenant;
  const int64_t tenantId = *tenant;
  const std::shared_ptr<SuperCommandBarController> controller =
      binding_.read(eventsDrawerCommandBarControllerProvider(tenantId));
  // The controller outlives this bar (it is the tenant's); a bar built later sets its own callbacks.
  QPointer<EventsDrawerCommandBar> self(this);
  // Each action callback holds a QPointer to this bar, so an action fired after the bar is
  // destroyed does nothing.
  controller->setCallbackOnAction(
      EventDrawerCommandKey::addOverlay,
      [self, tenantId] {
        if (self) self->askToAdd(tenantId);
      },
      this);
  controller->setCallbackOnAction(
      EventDrawerCommandKey::updateOverlay,
      [self, tenantId] {
        if (self) self->askToEdit(tenantId);
      },
      this);
  controller->setCallbackOnAction(
      EventDrawerCommandKey::deleteOverlay,
      [self, tenantId] {
        if (self) self->askToDelete(tenantId);
      },
      this);
  // The bar wraps a fresh SuperCommandbar over the tenant's controller; any previous content was
  // queued for deletion above.
  content_ = new ContentCommandBarTemplate(new SuperCommandbar(controller.get()), this);
  layout_->addWidget(content_);
}

QCoro::Task<void> EventsDrawerCommandBar::askToAdd(int64_t tenantId) {
  const platform::ScopeGuard<EventsDrawerCommandBar> scope(container_, this);
  const AppLocalizations& l10n = *container_->read(appLocalizationsProvider);
  const QString title = events_texts::addOverlayTitle(l10n);
  const QString label = events_texts::overlayNameLabel(l10n);
  auto dialog = showCustomInputDialog(this, title, QString(), label);
  const std::optional<QString> name = co_await std::move(dialog);
  platform::ProviderContainer* container = scope.container();
  // A cancelled dialog, a name of blanks such as "   ", or a container torn down while the dialog
  // was open ends the task without sending a request.
  if (!container || !name || name->trimmed().isEmpty()) co_return;
  auto& notifier = container->notifier(eventsDrawerProvider(tenantId));
  RoomOverlayModel overlay;
  overlay.name = name->trimmed();
  overlay.tenantId = tenantId;
  // The new overlay has no id yet, so its items are built with overlay id 0.
  overlay.items = notifier.buildOverlayItemsFromCheckedTree(0);
  co_await notifier.addOverlay(std::move(overlay));
}

QCoro::Task<void> EventsDrawerCommandBar::askToEdit(int64_t tenantId) {
  const platform::ScopeGuard<EventsDrawerCommandBar> scope(container_, this);
  const std::optional<RoomOverlayModel> selected =
      container_->notifier(eventsDrawerProvider(tenantId)).selectedOverlay();
  // With no overlay chosen (the chooser on entry 0) there is nothing to rename, and no dialog
  // opens.
  if (!selected) co_return;
  const AppLocalizations& l10n = *container_->read(appLocalizationsProvider);
  const QString title = events_texts::editOverlayTitle(l10n);
  const QString label = events_texts::overlayNameLabel(l10n);
  auto dialog = showCustomInputDialog(this, title, selected->name, label);
  const std::optional<QString> name = co_await std::move(dialog);
  platform::ProviderContainer* container = scope.container();
  if (!container || !name || name->trimmed().isEmpty()) co_return;
  auto& notifier = container->notifier(eventsDrawerProvider(tenantId));
  RoomOverlayModel changed = selected->copyWithName(name->trimmed());
  // Renaming also saves the current ticks as the overlay's items, keeping the selected overlay's
  // id.
  changed.items = notifier.buildOverlayItemsFromCheckedTree(selected->id);
  auto save = notifier.editOverlay(std::move(changed));
  co_await std::move(save);
}

QCoro::Task<void> EventsDrawerCommandBar::askToDelete(int64_t tenantId) {
  const platform::ScopeGuard<EventsDrawerCommandBar> scope(container_, this);
  const std::optional<RoomOverlayModel> selected =
      container_->notifier(eventsDrawerProvider(tenantId)).selectedOverlay();
  if (!selected) co_return;
  const AppLocalizations& l10n = *container_->read(appLocalizationsProvider);
  const QString title = events_texts::deleteOverlayTitle(l10n);
  // The name passes through shownServerText, just as it does in the chooser entries.
  const QString message = events_texts::deleteOverlayMessage(l10n, shownServerText(selected->name));
  auto dialog = showConfirmationDialog(this, title, message, events_texts::cancelLabel(l10n),
                                       events_texts::deleteLabel(l10n));
  const bool confirmed = co_await std::move(dialog);
  platform::ProviderContainer* container = scope.container();
  // Cancelling the confirmation, or losing the container meanwhile, leaves the overlay in place.
  if (!container || !confirmed) co_return;
  co_await container->notifier(eventsDrawerProvider(tenantId)).deleteSelectedOverlay();
}

}  // namespace velmora
