/*
 * Builds the application's router: fixed pages for the update, sign-in, password recovery,
 * confirmation and licenses, plus a stateful shell with one branch per AppBranch index, filled
 * from the module list. appRouterProvider watches the authentication state, so each change builds
 * a new router with routes, an initial location and a redirect bound to that state. appRedirect
 * decides each location from that auth snapshot and the process-wide update flag. UpdateGate's
 * change signal refreshes the router, so the redirect is asked again. The routes are built before
 * the router exists, so the shell reaches the router through a shared holder filled once it is
 * created.
 */
#include "app/app_router.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_modules.h"
#include "app/module_routes.h"
#include "app/route_not_found_page.h"
#include "core/auth/presentation/pages/forgot_password_page.h"
#include "core/auth/presentation/pages/login_confirmation_page.h"
#include "core/auth/presentation/pages/login_page.h"
#include "core/auth/providers/auth_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/updater/update_gate.h"
#include "core/updater/presentation/update_required_page.h"
#include "features/help/licenses_page.h"

namespace velmora {
namespace {

const QString kUpdate = QStringLiteral("/update");
const QString kLogin = QStringLiteral("/");
const QString kForgotPassword = QStringLiteral("/forgot-password");
const QString kConfirmation = QStringLiteral("/login-confirmation");
const QString kLicenses = QStringLiteral("/help/licenses");
const QString kDashboard = QStringLiteral("/dashboard");

std::vector<platform::Route> buildRoutes(platform::ProviderContainer* container, const ModuleList& modules,
                                         std::shared_ptr<QPointer<platform::Router>> router) {
  using platform::Route;
  using platform::RouteBranch;
  std::vector<RouteBranch> branches;
  // Branches are pushed in index order from 0 to kAppBranchCount - 1, so a branch's position in
  // the vector equals its AppBranch value.
  for (int index = 0; index < kAppBranchCount; ++index) {
    RouteBranch branch;
    branch.routes = moduleRoutes(static_cast<AppBranch>(index), modules, container);
    branches.push_back(std::move(branch));
  }
  // The search module's box goes into the title bar's search slot.
  decltype(ModuleDescriptor::titleBarSearch) titleBarSearch;
  // If several modules offer a search box, the last one in the list is used.
  for (const ModuleDescriptor& module : modules)
    if (module.titleBarSearch) titleBarSearch = module.titleBarSearch;
  return {
      Route::page(
          kUpdate, [container](const platform::RouteState&) { return new UpdateRequiredPage(container); },
          QStringLiteral("update")),
      Route::page(
          kLogin, [container](const platform::RouteState&) { return new LoginPage(container); },
          QStringLiteral("login")),
      Route::page(
          kForgotPassword,
          [container](const platform::RouteState&) { return new ForgotPasswordPage(container); },
          QStringLiteral("forgot_password")),
      Route::page(
          kConfirmation,
          [container](const platform::RouteState&) { return new LoginConfirmationPage(container); },
          QStringLiteral("login_confirmation")),
      Route::page(
          kLicenses, [container](const platform::RouteState&) { return new LicensesPage(container); },
          QStringLiteral("help_licenses")),
      Route::statefulShell(
          [container, router, titleBarSearch](const platform::RouteState&, platform::StatefulNavigationShell* shell) {
            // The holder is filled only after buildRoutes returns, so the router is read lazily;
            // data() gives null once the router has been deleted.
            auto* main = new MainShell(shell, container, [router]() -> platform::Router* { return router->data(); });
            if (titleBarSearch) {
              // The close callback holds a QPointer, so a call that comes after the title bar is
              // gone does nothing.
              QPointer<DesktopTitleBar> titleBar = main->titleBar();
              titleBar->setSearchWidget(titleBarSearch(container, [titleBar] {
                if (titleBar) titleBar->notifySearchClosed();
              }));
            }
            return main;
          },
          std::move(branches)),
  };
}

}  // namespace

std::optional<QString> appRedirect(const AuthState& auth, bool updateRequired, const QString& path) {
  // While an update is required, every path except /update leads there; for example, an
  // authenticated user at /dashboard goes to /update.
  if (updateRequired) return path == kUpdate ? std::nullopt : std::optional<QString>(kUpdate);
  const bool authenticated = std::holds_alternative<AuthAuthenticated>(auth);
  // With no update needed, the update page is left: a signed-in user goes to /dashboard, anyone
  // else to /.
  if (path == kUpdate) return authenticated ? kDashboard : kLogin;
  // Signed-out and failed sessions are kept on /, and a session awaiting confirmation is kept on
  // /login-confirmation; the target path itself needs no redirect.
  if (std::holds_alternative<AuthUnauthenticated>(auth) || std::holds_alternative<AuthFailure>(auth))
    return path == kLogin ? std::nullopt : std::optional<QString>(kLogin);
  if (std::holds_alternative<AuthAwaitingConfirmation>(auth))
    return path == kConfirmation ? std::nullopt : std::optional<QString>(kConfirmation);
  // Any other state, such as authenticated at /dashboard, stays where it is.
  return std::nullopt;
}

QString appInitialLocation(const AuthState& auth) {
  return std::holds_alternative<AuthAuthenticated>(auth) ? kDashboard : kLogin;
}

const platform::Provider<std::shared_ptr<platform::Router>> appRouterProvider(
    [](platform::Ref& ref) -> std::shared_ptr<platform::Router> {
      // watch rebuilds this provider on each auth change; the module list is only read, so a new
      // list alone does not rebuild the router.
      const AuthState auth = ref.watch(authNotifierProvider);
      platform::ProviderContainer* container = &ref.container();
      platform::RouterConfig config;
      auto holder = std::make_shared<QPointer<platform::Router>>();
      config.routes = buildRoutes(container, *ref.read(appModulesProvider), holder);
      config.initialLocation = appInitialLocation(auth);
      config.errorBuilder = [container](const platform::RouteState& state) -> QWidget* {
        return new RouteNotFoundPage(state, container);
      };
      // The auth state is captured by value, but the update flag is read on every call, so
      // refresh() after updateRequiredChanged moves to or away from /update.
      config.redirect = [auth](const platform::RouteState& state) {
        return appRedirect(auth, UpdateGate::updateRequired(), state.path);
      };
      // The router goes with the next pass of the event loop, its routes (which reach into the
      // container) right away: a released router no longer follows the process-wide update flag.
      std::shared_ptr<platform::Router> router(new platform::Router(std::move(config)), [](platform::Router* r) {
        // Disconnecting first stops a flag change between release and deletion from refreshing a
        // router that is being deleted.
        QObject::disconnect(&UpdateGate::instance(), nullptr, r, nullptr);
        r->deleteLater();
      });
      *holder = router.get();
      QObject::connect(&UpdateGate::instance(), &UpdateGate::updateRequiredChanged, router.get(),
                       [r = router.get()] { r->refresh(); });
      return router;
    },
    platform::ProviderOptions{.name = "appRouterProvider", .keepAlive = true});

}  // namespace velmora
