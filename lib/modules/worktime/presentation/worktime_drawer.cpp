/*
 * Shows the active tenant's work-time navigation tree in a stacked layout, with a busy page until
 * the session has an active tenant. The ConsumerBinding calls refresh when watched providers
 * change. refresh puts the tree UI state's controller on the tree view and connects its selection
 * signal, so that choosing a node stores it in that state and navigates to the route for the
 * node's type.
 */
#include "modules/worktime/presentation/worktime_drawer.h"

#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/session/providers/session_manager_provider.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/worktime/presentation/providers/worktime_tree_ui_provider.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "shared/controls/super_treeview/super_treeview.h"

namespace velmora {

WorkTimeDrawer::WorkTimeDrawer(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("worktime_drawer_view"));
  stack_ = new QStackedLayout(this);
  busy_ = makeBusyPage(this);
  stack_->addWidget(busy_);
  tree_ = new SuperTreeView(this);
  tree_->setObjectName(QStringLiteral("worktimeTree"));
  tree_->setShowCheckboxes(false);
  tree_->setDragAndDropEnabled(false);
  tree_->setStyleSheet(QStringLiteral("QTreeView { background: transparent; }"));
  stack_->addWidget(tree_);
  // This comes last because refresh, the binding's callback, uses stack_, busy_ and tree_.
  binding_.rebuild();
}

void WorkTimeDrawer::refresh() {
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  // The busy page covers three cases: a session that is still loading, one that failed, and one
  // whose active tenant is 0.
  if (!value || session.hasError() || value->activeTenantId == 0) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  const int64_t tenant = value->activeTenantId;
  const WorktimeTreeUiState state = binding_.watch(worktimeTreeUiProvider(tenant));
  // The view is rewired only when the controller object changes. The old controller's connections
  // to this drawer are dropped first, so its selections stop writing state.
  if (shownController_ != state.controller) {
    if (shownController_) disconnect(shownController_.get(), nullptr, this, nullptr);
    shownController_ = state.controller;
    tree_->setTreeController(shownController_.get());
    platform::ProviderContainer* container = container_;
    SuperTreeviewController* controller = shownController_.get();
    // The QPointer lets the slot return when the drawer is already destroyed.
    QPointer<WorkTimeDrawer> self(this);
    connect(controller, &SuperTreeviewController::selectedNodeChanged, this,
            [self, container, tenant, controller] {
              const std::optional<SuperTreeNode> node = controller->selectedNode();
              if (!node || !self) return;
              // When the tenant's tree UI state is gone, the notifier throws. The error is
              // swallowed and navigation still runs.
              try {
                container->notifier(worktimeTreeUiProvider(tenant)).setSelectedNode(*node);
              } catch (...) {
                // The drawer's state went away meanwhile.
              }
              // The node's type picks the route name. When no router is found for the drawer,
              // nothing navigates.
              if (platform::Router* router = platform::Router::of(self))
                router->goNamed(worktimeRouteNameFor(static_cast<WorktimeTreeNodeType>(node->type)));
            });
  }
  stack_->setCurrentWidget(tree_);
}

}  // namespace velmora
