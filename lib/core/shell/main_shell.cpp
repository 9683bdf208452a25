/*
 * Builds the signed-in shell: a stack of pages that holds a loading spinner, a no-connection
 * screen, and the frame. The frame is made of title bar, navigation rail, branch container and
 * status bar, wrapped in the message overlay. refresh picks the page from the session's state; it
 * runs through the ConsumerBinding when a watched provider changes, and on router moves once
 * connectRouter has hooked up the router. Provider listeners turn error-bus events, work-time
 * notices, gateway failures, connection outages and module bootstrap failures into message cards.
 * On a tenant switch the session listener starts the permitted modules, saves the old tenant's
 * navigation and restores the new one's. isRestoring_ holds back saving and the fallback selection
 * until that restore has settled.
 */
#include "core/shell/main_shell.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/extensions/context_extensions.h"
#include "core/logging/app_logger.h"
#include "core/permissions/application/action_permissions_manager.h"
#include "core/permissions/provider/permission_providers.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/router_navigation_provider.h"
#include "core/providers/shell_provider.h"
#include "core/providers/super_global_provider.h"
#include "core/providers/theme_provider.h"
#include "core/results/search_box_link.h"
#include "core/services/grpc/providers/connection_outage_provider.h"
#include "core/services/grpc/providers/gateway_live_providers.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_overlay.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/main_navigation.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/utils/localized_text.h"
#include "core/widgets/no_connection_screen.h"
#include "features/account/provider/account_provider.h"
#include "modules/worktime/presentation/dialogs/forgotten_clock_out_dialog.h"
#include "modules/worktime/state/forgotten_clock_out_watch.h"
#include "modules/worktime/state/worktime_notices.h"
#include "platform/router/after_frame.h"
#include "shared/theme/app_theme.h"

namespace velmora {
namespace {

// A loading or failed session counts as no tenant, so a session that is reloading gives nullopt
// even when it had a tenant before.
std::optional<int64_t> tenantOf(const platform::AsyncValue<SessionModel>* session) {
  if (!session || session->hasError() || session->isLoading()) return std::nullopt;
  if (const auto* value = session->valueOrNull()) return value->activeTenantId;
  return std::nullopt;
}

// The module started for a module key, in start order.
const std::vector<std::pair<QString, BootModule>>& bootOrder() {
  // Key management has no entry here, so startModules starts no bootstrap for it.
  static const std::vector<std::pair<QString, BootModule>> order = {
      {QStringLiteral("personendaten"), BootModule::members},
      {QStringLiteral("raumverwaltung"), BootModule::events},
      {QStringLiteral("dokumentverwaltung"), BootModule::documents},
      {QStringLiteral("zembra"), BootModule::worktime},
  };
  return order;
}

// The title of a module's bootstrap failure card is its tab label.
QString moduleTitle(const AppLocalizations& l10n, BootModule module) {
  switch (module) {
    case BootModule::members:
      return localizedTabLabel(l10n, AppTabId::members);
    case BootModule::events:
      return localizedTabLabel(l10n, AppTabId::events);
    case BootModule::documents:
      return localizedTabLabel(l10n, AppTabId::documents);
    case BootModule::worktime:
      return localizedTabLabel(l10n, AppTabId::worktime);
  }
  return {};
}

}  // namespace

MainShell::MainShell(platform::StatefulNavigationShell* shell, platform::ProviderContainer* container,
                     RouterAccess router, QWidget* parent)
    : QWidget(parent),
      shell_(shell),
      container_(container),
      routerAccess_(std::move(router)),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("mainShell"));
  // The shell itself can take the keyboard; the search-closed handler relies on this to hand focus
  // back here.
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // This bar shows only above the pages other than the frame, which carries its own bar.
  pageTitleBar_ = new DesktopTitleBar(container, false, this);
  pageTitleBar_->setObjectName(QStringLiteral("pageTitleBar"));
  column->addWidget(pageTitleBar_);
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_, 1);

  // While the session loads.
  loadingPage_ = new QWidget(pages_);
  loadingPage_->setObjectName(QStringLiteral("shellLoading"));
  auto* loadingColumn = new QVBoxLayout(loadingPage_);
  auto* spinner = new QProgressBar(loadingPage_);
  // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a value.
  spinner->setRange(0, 0);
  setThemedStyleSheet(spinner, progressBarStyleSheet);
  spinner->setTextVisible(false);
  spinner->setFixedWidth(120);
  loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
  pages_->addWidget(loadingPage_);

  // The frame with a session.
  auto* frame = new QWidget;
  auto* frameColumn = new QVBoxLayout(frame);
  frameColumn->setContentsMargins(0, 0, 0, 0);
  frameColumn->setSpacing(0);
  titleBar_ = new DesktopTitleBar(container, true, frame);
  // A closed search gives the keyboard back to the shell, unless something took it meanwhile: the
  // click outside that closed the panel gives it to what was clicked.
  titleBar_->setOnSearchClosed([this] {
    // Deferred by a frame so that a click outside the panel has already moved the focus. The shell
    // only takes the keyboard when the focus went nowhere or to the window itself.
    platform::runAfterFrame(this, [this] {
      const QWidget* focused = QApplication::focusWidget();
      if (focusPolicy() != Qt::NoFocus && (!focused || focused == window())) setFocus(Qt::OtherFocusReason);
    });
  });
  frameColumn->addWidget(titleBar_);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  rail_ = new QWidget(frame);
  rail_->setObjectName(QStringLiteral("navigationRail"));
  // The same 70-pixel width that MainNavigation's labels wrap to.
  rail_->setFixedWidth(70);
  rail_->setAutoFillBackground(true);
  auto* railColumn = new QVBoxLayout(rail_);
  railColumn->setContentsMargins(0, 0, 0, 0);
  navigation_ = new MainNavigation(rail_);
  navigation_->setOnTabSelected([this](int index) { onTabSelected(index); });
  railColumn->addWidget(navigation_);
  row->addWidget(rail_);
  // The shell's branch container is moved into the frame to fill the row beside the rail; without
  // a shell the row holds only the rail.
  if (QStackedWidget* branches = shell_ ? shell_->branchContainer() : nullptr) {
    branches->setParent(frame);
    row->addWidget(branches, 1);
  }
  frameColumn->addLayout(row, 1);
  statusBar_ = new AppStatusBar(container, frame);
  frameColumn->addWidget(statusBar_);
  // framePage_ is the overlay, not the bare frame, so making it current shows the frame with the
  // messages above it.
  framePage_ = new AppMessageOverlay(frame, pages_, container);
  pages_->addWidget(framePage_);
  // The frame brings its own title bar (with the search); every other page shows the plain one.
  connect(pages_, &QStackedWidget::currentChanged, this,
          [this] { pageTitleBar_->setVisible(pages_->currentWidget() != framePage_); });

  // Shortcuts: the search box and the debug console.
  for (const char* keys : {"Ctrl+E", "Meta+E"}) {
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
    // With this context the shortcuts fire only while the focus is inside the shell. Ctrl and Meta
    // are both bound so either key works on each platform.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { titleBar_->focusSearch(); });
  }
  for (const char* keys : {"Ctrl+D", "Meta+D"}) {
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
      // Flips the debug console's visibility flag each time.
      container_->notifier(debugConsoleVisibleProvider).update([](bool visible) { return !visible; });
    });
  }

  // Errors of the error bus: kept in the log and shown for 5 s (unless their caller shows them).
  QPointer<MainShell> self(this);
  subscriptions_.push_back(container_->listen(
      errorBusProvider, [self](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
        if (!self || !next) return;
        // Every event goes to the error log; only those with shown set also get a 5 s card.
        self->container_->notifier(errorLogProvider).add(*next);
        if (next->shown) self->showError(next->message);
      }));
  // Outcome messages of the work-time logic go to the in-app messages.
  subscriptions_.push_back(container_->listen(
      worktimeNoticesProvider,
      [self](const std::optional<WorktimeNotice>*, const std::optional<WorktimeNotice>& next) {
        if (!self || !next) return;
        auto& bus = self->container_->notifier(appMessageBusProvider);
        switch (next->kind) {
          case WorktimeNotice::Kind::info:
            bus.info(next->text);
            break;
          case WorktimeNotice::Kind::success:
            bus.success(next->text);
            break;
          case WorktimeNotice::Kind::warning:
            // Warnings keep the notice's own persistence: a persistent one stays, otherwise it
            // closes after 5 s.
            bus.show(next->text, std::chrono::seconds(5), AppMessageType::warning,
                     ShowMessageOptions{.persistent = next->persistent});
            break;
        }
      }));
  // The live stream failing to connect is part of an outage like a failing call.
  subscriptions_.push_back(container_->listen(
      gatewayConnectionProvider,
      [self](const platform::AsyncValue<bool>* previous, const platform::AsyncValue<bool>& next) {
        // Reacts only to the change into an error. A stream that fails again while already failed
        // does not report the outage twice.
        if (!self || !next.hasError() || (previous && previous->hasError())) return;
        // Tenant 0 when none is active; the card below then falls back to the tenant active at
        // that time.
        self->container_->notifier(connectionOutageProvider)
            .lost(self->activeTenantId().value_or(0), next.errorText());
      }));
  // One message per outage, naming the parish it concerns; nothing more until the backend answers
  // again. None when the call that found it tells its failure itself (one failure, one card): its
  // card is taken back if it already shows; the status bar tells the connection.
  auto outageCard = std::make_shared<std::optional<int>>();
  subscriptions_.push_back(container_->listen(
      connectionOutageProvider, [self, outageCard](const std::optional<ConnectionOutage>* previous,
                                                   const std::optional<ConnectionOutage>& next) {
        if (!self) return;
        // The outage went on but a caller now reports it itself: its card, if already shown, is
        // taken back.
        if (next && next->toldByCaller && previous && *previous && !(*previous)->toldByCaller) {
          if (*outageCard) self->container_->notifier(appMessageBusProvider).dismiss(**outageCard);
          outageCard->reset();
          return;
        }
        // Only the start of an outage, with no outage before, makes a card; any change during an
        // ongoing outage adds none.
        if (!next || (previous && *previous)) return;
        const ConnectionOutage outage = *next;
        outageCard->reset();
        // Deferred by a frame; afterwards the outage is read again, and if a caller has marked it
        // as told meanwhile, it is logged but no card is shown.
        platform::runAfterFrame(self, [self, outage, outageCard] {
          if (!self) return;
          const int64_t tenant = outage.tenantId != 0 ? outage.tenantId : self->activeTenantId().value_or(0);
          // The list is usually failing to reload by now: the names it had still serve.
          QString parish = QStringLiteral("Pfarrei ") + QString::number(tenant);
          const auto known = self->container_->read(tenantsProvider);
          if (const auto* tenants = known.valueOrNull()) {
            for (const TenantModel& t : *tenants)
              if (t.id == tenant && !t.name.isEmpty()) parish = t.name;
          }
          // The transport's own words are for the log; the user reads a sentence in the interface's language.
          AppLogger::error(QStringLiteral("Connection failed"),
                           {.data = {{QStringLiteral("tenantId"), QVariant::fromValue<qint64>(tenant)}},
                            .source = QStringLiteral("MainShell"),
                            .error = outage.error});
          const std::optional<ConnectionOutage> now = self->container_->read(connectionOutageProvider);
          if (now && now->toldByCaller) return;
          const AppLocalizations* l10n = self->container_->read(appLocalizationsProvider);
          // Without localizations the German text is used.
          const auto say = [l10n](const char* de, const char* en, const char* fr, const char* it) {
            return l10n ? localizedText(*l10n, de, en, fr, it) : QString::fromUtf8(de);
          };
          // Not persistent and without an action, so it closes after 6 s.
          const int card =
              self->container_->notifier(appMessageBusProvider)
                  .error(say("Der Server ist nicht erreichbar. Sobald er wieder antwortet, geht es weiter.",
                             "The server cannot be reached. Work continues as soon as it answers again.",
                             "Le serveur est injoignable. Le travail reprend dès qu’il répond à nouveau.",
                             "Il server non è raggiungibile. Si riprende non appena risponde di nuovo."),
                         std::chrono::seconds(6),
                         say("Verbindung – ", "Connection – ", "Connexion – ", "Connessione – ") + parish,
                         std::nullopt, nullptr, false);
          // show returns -1 on an unmounted bus; no id is kept then, so nothing is dismissed
          // later.
          if (card >= 0) *outageCard = card;
        });
      }));
  subscriptions_.push_back(container_->listen(
      sessionManagerProvider,
      [self](const platform::AsyncValue<SessionModel>* previous,
             const platform::AsyncValue<SessionModel>& next) {
        // fireImmediately handles the session already present when the shell is built.
        if (self) self->onSession(previous, next);
      },
      platform::ListenOptions{.fireImmediately = true}));

  // After the first frame: connect the live stream, once per shell.
  platform::runAfterFrame(this, [this] {
    connectRouter();
    if (didConnect_) return;
    didConnect_ = true;
    try {
      (void)container_->notifier(gatewayConnectionProvider).connect();
    } catch (const std::exception& e) {
      AppLogger::error(QStringLiteral("Live-Verbindung konnte nicht gestartet werden"),
                       {.source = QStringLiteral("MainShell"), .error = QString::fromUtf8(e.what())});
    }
  });
  // The first refresh, which also starts the watches.
  binding_.rebuild();
}

MainShell::~MainShell() = default;

platform::Router* MainShell::router() const {
  // The router given at construction wins; otherwise it is looked up from the widget's place in
  // the tree.
  if (platform::Router* r = routerAccess_ ? routerAccess_() : nullptr) return r;
  return platform::Router::of(this);
}

void MainShell::connectRouter() {
  platform::Router* r = router();
  // Each router is connected once; a rebuild follows so the rail reflects where it already is.
  if (!r || r == connectedRouter_) return;
  connectedRouter_ = r;
  connect(r, &platform::Router::locationChanged, this, [this] { binding_.rebuild(); });
  connect(r, &platform::Router::branchChanged, this, [this] { binding_.rebuild(); });
  binding_.rebuild();
}

std::optional<int64_t> MainShell::activeTenantId() const {
  const auto session = container_->read(sessionManagerProvider);
  return tenantOf(&session);
}

// Keeps the table's order. The dashboard is always in the list, so it is never empty. Null
// permissions give only the dashboard; a tab needs a checkPermission result above 0.
std::vector<AppTabId> MainShell::visibleTabsFor(const ActionPermissionsManager* permissions,
                                                int64_t tenantId) {
  std::vector<AppTabId> tabs;
  for (const AppTabItem& item : appTabItems()) {
    if (item.permissionKey == QLatin1String("dashboard") ||
        (permissions && permissions->checkPermission(tenantId, item.permissionKey) > 0))
      tabs.push_back(item.id);
  }
  return tabs;
}

std::vector<AppTabId> MainShell::visibleTabs() const {
  const auto tenant = activeTenantId();
  const auto permissions = container_->read(actionPermissionsManagerProvider);
  // Without an active tenant the permissions are checked for tenant 0.
  return visibleTabsFor(permissions.get(), tenant.value_or(0));
}

QWidget* MainShell::currentPage() const {
  return pages_->currentWidget();
}

void MainShell::refresh() {
  const auto session = binding_.watch(sessionManagerProvider);
  // Watched only so that a change reruns refresh; the same holds for the theme.
  binding_.watch(actionPermissionsManagerProvider);
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  binding_.watch(themeControllerProvider);
  // The rail's color follows the theme: darker grey on a dark theme, light grey otherwise.
  const QColor railColor = currentTheme().isDark() ? QColor(0x3B3B3B) : QColor(0xF3F3F3);
  QPalette palette = rail_->palette();
  palette.setColor(QPalette::Window, railColor);
  rail_->setPalette(palette);

  // An error wins over everything else; a session with neither error nor value shows the spinner.
  if (session.hasError()) {
    showNoConnection(session.errorText());
    return;
  }
  if (!session.hasValue()) {
    pages_->setCurrentWidget(loadingPage_);
    return;
  }
  pages_->setCurrentWidget(framePage_);
  updateSelection();
  // The rail gets the visible tabs and the selection that updateSelection just worked out.
  navigation_->setTabs(visibleTabs(), selectedIndex_, *l10n);
  saveWhileNavigating();
}

void MainShell::showNoConnection(const QString& error) {
  // The screen keeps the failure it was made for; a different failure gets a new one. The old
  // one may be the sender of the retry that led here, so it goes once control is back.
  if (!failurePage_ || failurePage_->error() != error) {
    // The retry invalidates the session provider so it loads again, and refresh picks the page
    // anew.
    auto* screen = new NoConnectionScreen([this] { container_->invalidate(sessionManagerProvider); }, error);
    pages_->addWidget(screen);
    if (failurePage_) {
      pages_->removeWidget(failurePage_);
      failurePage_->deleteLater();
    }
    failurePage_ = screen;
  }
  pages_->setCurrentWidget(failurePage_);
}

// The selection is an index into the visible tabs, not a tab id. The full search has no tab, so
// nothing is selected there.
void MainShell::updateSelection() {
  platform::Router* r = router();
  const int branch = r ? r->currentBranchIndex() : -1;
  const QString path = r ? r->state().path : QString();
  if (path.startsWith(QLatin1String("/fullsearch"))) {
    selectedIndex_.reset();
    return;
  }
  const auto tabs = visibleTabs();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (tabById(tabs[i]).branchIndex == branch) {
      selectedIndex_ = static_cast<int>(i);
      return;
    }
  }
  // While restoring, without a router or without a branch, no fallback applies, and nothing is
  // selected.
  if (isRestoring_ || !r || branch < 0) {
    selectedIndex_.reset();
    return;
  }
  // The current branch belongs to no visible tab, for example key management after its permission
  // went. The first visible tab, the dashboard, is selected, and the shell moves there after this
  // frame.
  selectedIndex_ = 0;
  const AppTabId first = tabs.front();
  platform::runAfterFrame(this, [this, first] {
    if (shell_) shell_->goBranch(tabById(first).branchIndex, true);
  });
}

// The branch, location and visible tabs are taken now, but the save happens after the frame. It is
// skipped if a restore began meanwhile, or if the branch's tab is not among the visible ones.
void MainShell::saveWhileNavigating() {
  platform::Router* r = router();
  const auto tenant = activeTenantId();
  if (!r || !tenant) return;
  const int branch = r->currentBranchIndex();
  const QString location = r->location();
  const auto tabs = visibleTabs();
  platform::runAfterFrame(this, [this, branch, location, tenant, tabs] {
    if (isRestoring_) return;
    const AppTabItem* item = tabByBranchIndex(branch);
    if (!item || std::find(tabs.begin(), tabs.end(), item->id) == tabs.end()) return;
    auto& store = container_->notifier(tenantNavStoreProvider);
    store.setActiveTab(*tenant, item->id);
    store.setLocation(*tenant, item->id, location);
  });
}

void MainShell::onSession(const platform::AsyncValue<SessionModel>* previous,
                          const platform::AsyncValue<SessionModel>& next) {
  const auto nextTenant = tenantOf(&next);
  // Without a tenant nothing starts. Modules start on every session event with a tenant;
  // watchBootstrap skips pairs it already watches.
  if (!nextTenant) return;
  const auto previousTenant = tenantOf(previous);
  startModules(*nextTenant);
  // Navigation is swapped only between two known, different tenants; the first sign-in restores
  // nothing.
  if (previousTenant && *previousTenant != *nextTenant) {
    // The forgotten clock-out question may be asked again under the new tenant.
    if (clockOutWatch_) clockOutWatch_->forgetAsked();
    saveNavigation(*previousTenant);
    restoreNavigation(*nextTenant);
  }
}

void MainShell::startModules(int64_t tenantId) {
  const auto permissions = container_->read(actionPermissionsManagerProvider);
  bool worktime = false;
  for (const auto& [key, module] : bootOrder()) {
    if (!permissions || permissions->checkPermission(tenantId, key) <= 0) continue;
    watchBootstrap(module, tenantId);
    if (module == BootModule::worktime) {
      worktime = true;
      watchLiveTimer(tenantId);
    }
  }
  // Without the work-time permission the clock-out watch is stopped.
  if (!worktime) stopLiveTimerWatch();
}

void MainShell::watchBootstrap(BootModule module, int64_t tenantId) {
  const auto key = std::make_pair(module, tenantId);
  // One listener per module and tenant; an existing entry means the bootstrap is already watched.
  if (bootWatches_.count(key)) return;
  // Reading the provider runs the bootstrap (once per tenant and scope). A failure is shown once,
  // with a retry that runs the bootstrap again.
  QPointer<MainShell> self(this);
  const auto member = bootProviderFor(module)(tenantId);
  bootWatches_[key] = container_->listen(
      member,
      [self, module, tenantId](const platform::AsyncValue<bool>* previous,
                               const platform::AsyncValue<bool>& next) {
        // Only the change into an error makes a card, so a failure shows once.
        if (!self || !next.hasError() || (previous && previous->hasError())) return;
        const AppLocalizations* l10n = self->container_->read(appLocalizationsProvider);
        const QString title = moduleTitle(*l10n, module);
        const QString text = localizedText(*l10n, QStringLiteral("%1 konnte nicht gestartet werden: %2"),
                                           QStringLiteral("%1 could not be started: %2"),
                                           QStringLiteral("%1 n'a pas pu démarrer : %2"),
                                           QStringLiteral("%1 non è stato avviato: %2"))
                                 .arg(title, next.errorText());
        const QString retry =
            localizedText(*l10n, QStringLiteral("Erneut versuchen"), QStringLiteral("Retry"),
                          QStringLiteral("Réessayer"), QStringLiteral("Riprova"));
        AppLogger::error(text, {.source = bootModuleName(module)});
        platform::ProviderContainer* container = self->container_;
        // Persistent, with a retry that invalidates the module's provider and reads it again so
        // its bootstrap runs anew.
        container->notifier(appMessageBusProvider)
            .error(
                text, std::chrono::seconds(6), title, retry,
                [self, module, tenantId]() -> QCoro::Task<void> {
                  if (self) {
                    self->container_->invalidate(bootProviderFor(module)(tenantId));
                    (void)self->container_->read(bootProviderFor(module)(tenantId));
                  }
                  co_return;
                },
                true);
      },
      platform::ListenOptions{.fireImmediately = true});
}

void MainShell::watchLiveTimer(int64_t tenantId) {
  // A recording still running from an earlier day: ask for its actual end (once per tenant and
  // start while the shell lives).
  if (!clockOutWatch_) {
    QPointer<MainShell> self(this);
    clockOutWatch_ = new ForgottenClockOutWatch(
        container_,
        [self](int64_t, ZoneTime startUtc) {
          // Not a coroutine itself: the dialog's task holds copies, not this closure's captures.
          const AppLocalizations& l10n =
              self ? *self->container_->read(appLocalizationsProvider) : lookupAppLocalizations(QLocale());
          return showForgottenClockOutDialog(self, startUtc, l10n);
        },
        this);
  }
  clockOutWatch_->watch(tenantId);
}

void MainShell::stopLiveTimerWatch() {
  if (clockOutWatch_) clockOutWatch_->stop();
}

void MainShell::saveNavigation(int64_t tenantId) {
  platform::Router* r = router();
  if (!r) return;
  // No save when the current branch belongs to no tab.
  const AppTabItem* item = tabByBranchIndex(r->currentBranchIndex());
  if (!item) return;
  auto& store = container_->notifier(tenantNavStoreProvider);
  store.setActiveTab(tenantId, item->id);
  store.setLocation(tenantId, item->id, r->location());
}

void MainShell::restoreNavigation(int64_t tenantId) {
  // Set at once so that refreshes and deferred saves during the switch leave the navigation alone.
  isRestoring_ = true;
  platform::runAfterFrame(this, [this, tenantId] {
    const auto permissions = container_->read(actionPermissionsManagerProvider);
    const auto tabs = visibleTabsFor(permissions.get(), tenantId);
    const std::set<AppTabId> allowed(tabs.begin(), tabs.end());
    const TenantNavSnapshot saved =
        container_->notifier(tenantNavStoreProvider).resolveForTenant(tenantId, allowed);
    const AppTabItem& tab = tabById(saved.activeTab);
    QString location = tab.location;
    if (const auto it = saved.tabLocations.find(saved.activeTab); it != saved.tabLocations.end())
      location = it->second;
    // A saved location other than the tab's root is opened inside the tab's branch; otherwise the
    // branch opens at its root.
    if (!location.isEmpty() && location != tab.location) {
      if (shell_) shell_->goBranch(tab.branchIndex);
      if (platform::Router* r = router()) r->go(location);
    } else if (shell_) {
      shell_->goBranch(tab.branchIndex, true);
    }
    // Cleared one frame after the navigation, so the refreshes it causes neither save nor
    // redirect; the rebuild then shows the restored selection.
    platform::runAfterFrame(this, [this] {
      isRestoring_ = false;
      binding_.rebuild();
    });
  });
}

void MainShell::onTabSelected(int index) {
  const auto tenant = activeTenantId();
  if (!tenant) return;
  const auto tabs = visibleTabs();
  // The index is checked against the visible tabs as computed now.
  if (index < 0 || index >= static_cast<int>(tabs.size())) return;
  // The current location is saved first, so coming back to this tab returns to it.
  saveNavigation(*tenant);
  const AppTabItem& item = tabById(tabs[index]);
  platform::Router* r = router();
  // A click on the tab already shown toggles its drawer instead of navigating.
  if (r && r->currentBranchIndex() == item.branchIndex) {
    container_->notifier(shellControllerProvider(item.permissionKey)).toggleDrawer();
    return;
  }
  goToTab(*tenant, item.id);
  container_->notifier(shellControllerProvider(item.permissionKey)).markActivated();
}

void MainShell::goToTab(int64_t tenantId, AppTabId tab) {
  const AppTabItem& item = tabById(tab);
  const TenantNavSnapshot snapshot = container_->notifier(tenantNavStoreProvider).getSnap(tenantId);
  QString location;
  if (const auto it = snapshot.tabLocations.find(tab); it != snapshot.tabLocations.end())
    location = it->second;
  // A location saved for this tenant and tab is reopened; without one the branch opens at its
  // root.
  if (!location.isEmpty() && location != item.location) {
    if (shell_) shell_->goBranch(item.branchIndex);
    if (platform::Router* r = router()) r->go(location);
  } else if (shell_) {
    shell_->goBranch(item.branchIndex, true);
  }
  container_->notifier(tenantNavStoreProvider).setActiveTab(tenantId, tab);
  // The search box's category follows the tab (when the box's search input exists).
  std::optional<SearchCategory> category;
  // Other tabs set no category, so nullopt is passed.
  if (item.permissionKey == QLatin1String("personendaten")) category = SearchCategory::persons;
  if (item.permissionKey == QLatin1String("dokumentverwaltung")) category = SearchCategory::documents;
  if (item.permissionKey == QLatin1String("raumverwaltung")) category = SearchCategory::events;
  setSearchBoxCategory(*container_, SearchFamilyKey{QString(), ContextExtensions::isDesktopLayout()},
                       tenantId, category);
}

void MainShell::showError(const QString& text) {
  // Not persistent and without an action, so it closes after 5 s.
  container_->notifier(appMessageBusProvider)
      .error(text, std::chrono::seconds(5), std::nullopt, std::nullopt, nullptr, false);
}

}  // namespace velmora
