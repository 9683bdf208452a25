/*
 * Wraps the routed work-time tab in a stacked layout of pages: empty, loading, error, load
 * failure, and the routed child. The ConsumerBinding runs refresh on each change it watches.
 * refresh picks exactly one page, in this order: no usable session or tenant, a bootstrap error, a
 * bootstrap that is not yet loaded, a non-empty module load failure, and finally the child.
 * worktimeRoutes places five page routes under this shell, and worktimeModule combines the shell's
 * routes with the drawer and command-bar factories into the module descriptor.
 */
#include "modules/worktime/presentation/worktime_shell.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/boot_providers.h"
#include "core/providers/module_load_failure.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/worktime/presentation/command_bar/worktime_command_bars.h"
#include "modules/worktime/presentation/tabs/worktime_tabs.h"
#include "modules/worktime/presentation/worktime_drawer.h"
#include "modules/worktime/worktime_app.h"
#include "platform/router/route_outlet.h"

namespace velmora {

WorktimeShell::WorktimeShell(QWidget* child, platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      child_(child),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("worktimeShell"));
  stack_ = new QStackedLayout(this);
  empty_ = new QWidget(this);
  stack_->addWidget(empty_);
  loading_ = new QWidget(this);
  auto* column = new QVBoxLayout(loading_);
  column->addStretch(1);
  column->addWidget(new CircularProgressIndicator(24, loading_), 0, Qt::AlignCenter);
  loadingText_ = new QLabel(loading_);
  loadingText_->setObjectName(QStringLiteral("worktimeShellLoading"));
  loadingText_->setTextFormat(Qt::PlainText);
  loadingText_->setAlignment(Qt::AlignCenter);
  column->addWidget(loadingText_);
  column->addStretch(1);
  stack_->addWidget(loading_);
  error_ = makeMessagePage(this, QStringLiteral("worktimeShellError"));
  stack_->addWidget(error_);
  failure_ = new LoadFailurePanel(this);
  // tenant_ is set only after the bootstrap has loaded. While it is still 0, a retry click does
  // nothing.
  connect(failure_, &LoadFailurePanel::retryRequested, this, [this, container] {
    if (tenant_ != 0) retryModuleLoad(TenantScope(container, tenant_), BootModule::worktime);
  });
  stack_->addWidget(failure_);
  // With no child, the last case of refresh falls back to the empty page.
  if (child_) stack_->addWidget(child_);
  binding_.rebuild();
}

void WorktimeShell::refresh() {
  // Watching the localizations first makes a language change re-run refresh, which sets the page
  // texts again.
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  if (!value || session.hasError() || value->activeTenantId == 0) {
    stack_->setCurrentWidget(empty_);
    return;
  }
  const auto boot = binding_.watch(worktimeBootstrapProvider(value->activeTenantId));
  // Errors are checked before loading, so a failed bootstrap shows its error even when it is also
  // marked as loading.
  if (boot.hasError()) {
    error_->setText(localizedText(l10n, QStringLiteral("Fehler beim Laden: "),
                                  QStringLiteral("Error while loading: "),
                                  QStringLiteral("Erreur lors du chargement : "),
                                  QStringLiteral("Errore durante il caricamento: ")) +
                    shownServerText(boot.errorText()));
    stack_->setCurrentWidget(error_);
    return;
  }
  // A bootstrap that reloads while it has a value also gets the loading page, and the child is
  // hidden meanwhile.
  if (!boot.hasValue() || boot.isLoading()) {
    loadingText_->setText(localizedText(l10n, QStringLiteral("Arbeitszeit wird geladen..."),
                                        QStringLiteral("Loading worktime..."),
                                        QStringLiteral("Chargement du temps de travail..."),
                                        QStringLiteral("Caricamento orario di lavoro...")));
    stack_->setCurrentWidget(loading_);
    return;
  }
  // The tenant is remembered here so the retry button can reach it, because the failure check
  // follows.
  tenant_ = value->activeTenantId;
  if (!binding_.watch(moduleLoadFailureProvider(BootModule::worktime)(value->activeTenantId)).isEmpty()) {
    // Not an empty day: the start could not load all of the module's lists.
    failure_->setTexts(
        localizedText(l10n, "Fehler: ", "Error: ", "Erreur : ", "Errore: ") + l10n.worktimeDataLoadFailed(),
        l10n.loadRetry());
    stack_->setCurrentWidget(failure_);
    return;
  }
  // child_ is a QPointer: when the routed child has been destroyed, the empty page is shown.
  stack_->setCurrentWidget(child_ ? child_.data() : empty_);
}

std::vector<platform::Route> worktimeRoutes(platform::ProviderContainer* container,
                                            const ModuleDescriptor::FrameFactory& frame) {
  using platform::Route;
  // Each route gets its own builder, which creates a new tab widget whenever the route is built.
  const auto page = [container](WorktimeTab tab) {
    return [container, tab](const platform::RouteState&) -> QWidget* {
      return createWorktimeTab(tab, container);
    };
  };
  return {Route::shell(
      [container, frame](const platform::RouteState&, platform::RouteOutlet* outlet) -> QWidget* {
        // The shell gets the route outlet as its child, and the module frame wraps the shell.
        return frame(new WorktimeShell(outlet, container));
      },
      {
          Route::page(QStringLiteral("/worktime"), page(WorktimeTab::entries), QStringLiteral("worktime")),
          Route::page(QStringLiteral("/worktime/actions"), page(WorktimeTab::entries),
                      QStringLiteral("worktime_actions")),
          Route::page(QStringLiteral("/worktime/work"), page(WorktimeTab::work),
                      QStringLiteral("worktime_work")),
          Route::page(QStringLiteral("/worktime/holiday"), page(WorktimeTab::holiday),
                      QStringLiteral("worktime_holiday")),
          Route::page(QStringLiteral("/worktime/absence"), page(WorktimeTab::absence),
                      QStringLiteral("worktime_absence")),
      })};
}

// The descriptor's tab and branch index both come from AppTabId::worktime, so they stay consistent
// with the tab table.
ModuleDescriptor worktimeModule() {
  ModuleDescriptor module;
  module.core = worktimeModuleCore();
  module.tab = AppTabId::worktime;
  module.branchIndex = tabById(AppTabId::worktime).branchIndex;
  module.routes = &worktimeRoutes;
  // The tenant argument is unused, because the drawer reads the active tenant from the session
  // itself.
  module.views.drawer = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new WorkTimeDrawer(container);
  };
  module.views.drawerCommandBar = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return createWorktimeDrawerCommandBar(container);
  };
  module.views.mainCommandBar = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return createWorktimeMainCommandBar(container);
  };
  // Activation does nothing: the module's state follows the tenant by itself.
  module.onActivated = [](platform::ProviderContainer*, int64_t) {};
  return module;
}

}  // namespace velmora
