#include "app/module_shell_frame.h"

#include <QApplication>
#include <QVBoxLayout>

#include "app/app_modules.h"
#include "core/diagnostic/presentation/debug_console_panel.h"
#include "core/extensions/context_extensions.h"
#include "core/permissions/provider/permission_providers.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/shell_provider.h"
#include "core/providers/super_global_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/shell_drawer_state.h"
#include "platform/state/binding_hold.h"
#include "shared/layout/base_feature_shell_layout.h"
#include "shared/layout/feature_shell_guard.h"

namespace velmora {

ModuleShellFrame::ModuleShellFrame(AppTabId tab, QWidget* mainView, platform::ProviderContainer* container,
                                   QWidget* parent)
    : QWidget(parent), tab_(tab), container_(container), binding_(this, [this] { refresh(); }, container) {
  const AppTabItem& item = tabById(tab);
  setObjectName(QStringLiteral("moduleShell_") + item.permissionKey);

  FeatureShellGuard::Access access;
  access.activeTenantId = [container]() -> std::optional<int64_t> {
    const auto session = container->read(sessionManagerProvider);
    if (const auto* value = session.valueOrNull(); value && !session.hasError()) return value->activeTenantId;
    return std::nullopt;
  };
  access.checkPermission = [container](const QString& key, int64_t tenantId) {
    if (key == QLatin1String("dashboard")) return 1;
    const auto manager = container->read(actionPermissionsManagerProvider);
    return manager ? manager->checkPermission(tenantId, key) : 0;
  };
  access.tabForKey = [](const QString& key) -> std::optional<std::any> {
    if (const AppTabItem* found = getTabForAction(key)) return std::any(found->id);
    return std::nullopt;
  };
  access.isDesktopLayout = [] { return ContextExtensions::isDesktopLayout(); };
  access.language = [container] { return container->read(appLocalizationsProvider)->localeName(); };

  // The module's views and activation hook come from its descriptor in the scope's module list.
  const std::shared_ptr<const ModuleList> modules = container->read(appModulesProvider);
  const ModuleDescriptor* module = modules ? findModule(*modules, item.permissionKey) : nullptr;
  const TabViewFactories views = module ? module->views : TabViewFactories{};
  tabStaysInPage_ = module && module->tabStaysInPage;

  FeatureShellGuard::Options options;
  options.moduleKey = item.permissionKey;
  if (module && module->onActivated) {
    options.onActivated = [container, onActivated = module->onActivated](int64_t tenantId) {
      onActivated(container, tenantId);
    };
  }
  options.child = mainView ? mainView : new QWidget;
  options.title = item.label;
  options.desktopBuilder = [container, views, activeTenant = access.activeTenantId](
                               QWidget* context, const std::any& tabItem, QWidget* child) -> QWidget* {
    const AppTabItem& row = tabById(std::any_cast<AppTabId>(tabItem));
    // The guard builds only while a tenant is active and the module is permitted.
    const int64_t tenant = activeTenant().value_or(0);
    const auto make = [&](const TabViewFactories::Factory& factory) -> QWidget* {
      return factory ? factory(container, tenant) : nullptr;
    };
    BaseFeatureShellLayout::Parts parts;
    parts.moduleKey = row.permissionKey;
    parts.mainView = child;
    parts.drawer = make(views.drawer);
    parts.drawerCommandBar = make(views.drawerCommandBar);
    parts.mainCommandBar = make(views.mainCommandBar);
    parts.resultView = make(views.resultView);
    auto* state = new ShellDrawerState(container, row.permissionKey);
    auto* layout = new BaseFeatureShellLayout(parts, state, nullptr, true);
    state->setParent(layout);
    layout->setDebugConsole(new DebugConsolePanel(container));
    layout->setDebugConsoleVisible(container->read(debugConsoleVisibleProvider));
    (void)context;
    return layout;
  };
  guard_ = new FeatureShellGuard(std::move(options), std::move(access), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(guard_);
  // At the switch itself, before the views would follow it at the end of the turn.
  binding_.listen(sessionManagerProvider, [this](const auto*, const auto&) { followGrant(); });
  binding_.listen(actionPermissionsManagerProvider, [this](const auto*, const auto&) { followGrant(); });
  followGrant();
  binding_.rebuild();
}

bool ModuleShellFrame::grantsActiveTenant() const {
  const auto session = container_->read(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  if (!value || session.hasError() || value->activeTenantId == 0) return false;
  const QString& key = tabById(tab_).permissionKey;
  if (key == QLatin1String("dashboard")) return true;
  const auto manager = container_->read(actionPermissionsManagerProvider);
  return manager && manager->checkPermission(value->activeTenantId, key) > 0;
}

void ModuleShellFrame::followGrant() {
  const bool hold = !grantsActiveTenant();
  if (hold == held_) return;
  held_ = hold;
  if (hold) {
    platform::holdBindings(guard_);
  } else {
    platform::releaseBindings(guard_);
  }
}

bool ModuleShellFrame::takesTabFrom(QWidget* candidate, QWidget* current, bool next) const {
  if (!isAncestorOf(candidate) || !candidate->isEnabled() || !candidate->isVisibleTo(window())) return false;
  // A compound control (a spin box and its field) is one stop: the one its focus goes to, met
  // from the side Tab enters it by.
  QWidget* proxy = candidate->focusProxy();
  while (proxy && proxy->focusProxy()) proxy = proxy->focusProxy();
  QWidget* taker = proxy ? proxy : candidate;
  if (!taker->isEnabled() || (taker->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) return false;
  if (proxy && (next ? proxy->isAncestorOf(candidate) : candidate->isAncestorOf(proxy))) return false;
  return proxy != current;
}

bool ModuleShellFrame::focusNextPrevChild(bool next) {
  // Also asked when the control with the keyboard is hidden: a frame going out of sight, or
  // nothing left to take the keyboard in it, leaves that to the window.
  QWidget* current = QApplication::focusWidget();
  if (!tabStaysInPage_ || !isVisible() || !current || !isAncestorOf(current))
    return QWidget::focusNextPrevChild(next);
  // The window's Tab chain, walked once round from the focused control: the next stop of the
  // frame, or for Shift+Tab the last one before the focused control.
  QWidget* chosen = nullptr;
  for (QWidget* test = current->nextInFocusChain(); test && test != current; test = test->nextInFocusChain()) {
    if (!takesTabFrom(test, current, next)) continue;
    chosen = test;
    if (next) break;
  }
  if (!chosen) return QWidget::focusNextPrevChild(next);
  chosen->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

BaseFeatureShellLayout* ModuleShellFrame::layout() const {
  return guard_ ? qobject_cast<BaseFeatureShellLayout*>(guard_->content()) : nullptr;
}

void ModuleShellFrame::refresh() {
  // The gate follows the session and the permissions; the frame follows the console switch.
  const auto session = binding_.watch(sessionManagerProvider);
  const auto permissions = binding_.watch(actionPermissionsManagerProvider);
  const bool consoleVisible = binding_.watch(debugConsoleVisibleProvider);
  const auto tick = binding_.watch(shellControllerProvider(tabById(tab_).permissionKey)).activationTick;
  (void)permissions;
  std::optional<int64_t> tenant;
  if (const auto* value = session.valueOrNull(); value && !session.hasError()) tenant = value->activeTenantId;
  if (!seeded_ || tenant != lastTenant_ || permissions != lastPermissions_) {
    seeded_ = true;
    lastTenant_ = tenant;
    lastPermissions_ = permissions;
    guard_->refresh();
  }
  if (auto* frame = layout()) frame->setDebugConsoleVisible(consoleVisible);
  // A frame built afresh (the branch entered at its start) takes the tick it finds as its start;
  // only a later change, the tab selected again, reaches the module.
  if (!seenTick_) {
    seenTick_ = tick;
  } else if (*seenTick_ != tick) {
    seenTick_ = tick;
    // A frame the router has just replaced (hidden, deleted at the end of the turn) stays quiet.
    if (isVisible()) guard_->activationTickChanged(tick);
  }
}

}  // namespace velmora
