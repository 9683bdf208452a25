/*
 * Builds the key-management tab from three parts. The first is a shell that stacks a busy page and
 * the routed outlet and shows the outlet only while a tenant is active. The second is the route
 * table, which puts both key-management paths under that shell with one page factory. The third is
 * the module descriptor, which wires the drawer, the command bars, the result view and a hook that
 * reloads a failed drawer when the tab is entered. The shell's binding calls refresh whenever its
 * watched state changes.
 */
#include "modules/key_management/presentation/key_management_module.h"

#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/session/providers/session_manager_provider.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/key_management/presentation/command_bar/key_management_command_bars.h"
#include "modules/key_management/presentation/drawer/key_management_drawer.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "modules/key_management/presentation/key_management_view_support.h"
#include "modules/key_management/presentation/results/key_management_result_view.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "platform/router/route_outlet.h"

namespace velmora {

KeyManagementShell::KeyManagementShell(QWidget* child, bool isRoot, platform::ProviderContainer* container,
                                       QWidget* parent)
    : QWidget(parent),
      child_(child),
      isRoot_(isRoot),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("keyManagementShell"));
  stack_ = new QStackedLayout(this);
  busy_ = makeBusyPage(this);
  stack_->addWidget(busy_);
  if (child_) stack_->addWidget(child_);
  // Comes last so that refresh, the binding's callback, finds both busy_ and child_ already in the
  // stack.
  binding_.rebuild();
}

void KeyManagementShell::refresh() {
  const int64_t tenant = watchActiveTenantId(binding_);
  // A tenant id of 0 means none is active. A child_ that was deleted reads as null through the
  // QPointer, so it also falls back to the busy page.
  stack_->setCurrentWidget(tenant != 0 && child_ ? child_.data() : busy_);
}

std::vector<platform::Route> keyManagementRoutes(platform::ProviderContainer* container,
                                                 const ModuleDescriptor::FrameFactory& frame) {
  using platform::Route;
  // Both routes share this factory, which ignores the route state and makes a new
  // KeyManagementPage for every call.
  const auto page = [container](const platform::RouteState&) -> QWidget* {
    return new KeyManagementPage(*container);
  };
  return {Route::shell(
      [container, frame](const platform::RouteState& state, platform::RouteOutlet* outlet) -> QWidget* {
        // Only the exact root path counts, so "/key-management/distribution/7" gives false.
        const bool isRoot = state.path == QStringLiteral("/key-management");
        return frame(new KeyManagementShell(outlet, isRoot, container));
      },
      {
          Route::page(QStringLiteral("/key-management"), page, QStringLiteral("key_management")),
          Route::page(QStringLiteral("/key-management/distribution/:id"), page,
                      QStringLiteral("key_management_detail")),
      })};
}

ModuleDescriptor keyManagementModule() {
  const AppTabItem& item = tabById(AppTabId::keyManagement);
  ModuleDescriptor module;
  module.core.key = item.permissionKey;
  module.tab = AppTabId::keyManagement;
  module.branchIndex = item.branchIndex;
  module.routes = &keyManagementRoutes;
  // The tenant argument is unused, so each view gets only the container.
  module.views.drawer = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new KeyManagementDrawer(container);
  };
  module.views.drawerCommandBar = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new KeyManagementDrawerCommandBar(container);
  };
  module.views.mainCommandBar = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new KeyManagementMainCommandBar(container);
  };
  module.views.resultView = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new KeyManagementResultView(container);
  };
  module.onActivated = [](platform::ProviderContainer* container, int64_t tenantId) {
    // A drawer whose load failed is loaded again when the tab is entered.
    if (tenantId == 0) return;
    // Only a drawer load that ended in an error is invalidated; a loaded or still loading drawer
    // keeps its state.
    if (container->read(keyManagementDrawerProvider(tenantId)).hasError())
      container->invalidate(keyManagementDrawerProvider(tenantId));
  };
  return module;
}

}  // namespace velmora
