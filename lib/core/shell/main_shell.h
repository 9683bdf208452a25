#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/providers/boot_providers.h"
#include "core/session/domain/session_models.h"
#include "core/shell/app_tab_items.h"
#include "core/widgets/no_connection_screen.h"
#include "platform/router/router.h"
#include "platform/state/async_value.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velmora {

class ActionPermissionsManager;
class AppStatusBar;
class DesktopTitleBar;
class ForgottenClockOutWatch;
class MainNavigation;

// The frame of the signed-in application: title bar, navigation rail, the router's branches and
// the status bar. Starts the permitted modules per tenant, keeps each tenant's tab and location,
// connects the live stream after its first frame and shows errors of the error bus.
class MainShell : public QWidget {
  Q_OBJECT
 public:
  using RouterAccess = std::function<platform::Router*()>;

  MainShell(platform::StatefulNavigationShell* shell, platform::ProviderContainer* container,
            RouterAccess router, QWidget* parent = nullptr);
  ~MainShell() override;

  // The table's tabs the tenant may see (the dashboard always).
  static std::vector<AppTabId> visibleTabsFor(const ActionPermissionsManager* permissions, int64_t tenantId);

  std::vector<AppTabId> visibleTabs() const;
  std::optional<int> selectedIndex() const { return selectedIndex_; }
  std::optional<int64_t> activeTenantId() const;
  bool isRestoring() const { return isRestoring_; }

  // A tab of the visible list was chosen.
  void onTabSelected(int index);
  // Enters the tab's branch at the location the tenant last had there.
  void goToTab(int64_t tenantId, AppTabId tab);

  DesktopTitleBar* titleBar() const { return titleBar_; }
  // The window's title bar over the pages without the frame (loading, no connection): the window
  // has no frame of the system, so these pages too can be moved, minimised and closed.
  DesktopTitleBar* pageTitleBar() const { return pageTitleBar_; }
  AppStatusBar* statusBar() const { return statusBar_; }
  MainNavigation* navigation() const { return navigation_; }
  QWidget* currentPage() const;
  QWidget* loadingPage() const { return loadingPage_; }
  // The no-connection screen of the last failure (null before the first one).
  NoConnectionScreen* failurePage() const { return failurePage_; }
  QWidget* framePage() const { return framePage_; }

 private:
  void refresh();
  platform::Router* router() const;
  void connectRouter();
  void onSession(const platform::AsyncValue<SessionModel>* previous,
                 const platform::AsyncValue<SessionModel>& next);
  void startModules(int64_t tenantId);
  void watchBootstrap(BootModule module, int64_t tenantId);
  void watchLiveTimer(int64_t tenantId);
  void stopLiveTimerWatch();
  void saveNavigation(int64_t tenantId);
  void restoreNavigation(int64_t tenantId);
  void saveWhileNavigating();
  void updateSelection();
  void showError(const QString& text);
  void showNoConnection(const QString& error);

  platform::StatefulNavigationShell* shell_;
  platform::ProviderContainer* container_;
  RouterAccess routerAccess_;
  QPointer<platform::Router> connectedRouter_;

  QStackedWidget* pages_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QPointer<NoConnectionScreen> failurePage_;
  QWidget* framePage_ = nullptr;
  DesktopTitleBar* titleBar_ = nullptr;
  DesktopTitleBar* pageTitleBar_ = nullptr;
  MainNavigation* navigation_ = nullptr;
  AppStatusBar* statusBar_ = nullptr;
  QWidget* rail_ = nullptr;

  std::optional<int> selectedIndex_;
  bool isRestoring_ = false;
  bool didConnect_ = false;
  // The forgotten clock-out question of the active tenant's live timer (a child of the shell).
  QPointer<ForgottenClockOutWatch> clockOutWatch_;

  std::vector<platform::ProviderSubscription> subscriptions_;
  std::map<std::pair<BootModule, int64_t>, platform::ProviderSubscription> bootWatches_;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
