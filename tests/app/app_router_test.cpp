#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QStackedWidget>

#include "core/auth/providers/auth_provider.h"

#include "app/app_router.h"
#include "core/config/config.h"
#include "core/updater/update_gate.h"

using namespace velmora;

namespace {

struct RedirectCase {
  const char* name;
  AuthState auth;
  bool update;
  QString path;
  std::optional<QString> expected;
};

class UpdateFlagReset {
 public:
  ~UpdateFlagReset() { UpdateGate::setUpdateRequired(false); }
};

}  // namespace

// The redirect rule for every authentication state, with and without the update flag.
TEST(AppRouterRedirect, FollowsUpdateFlagAndAuthenticationState) {
  const AuthState signedIn = AuthAuthenticated{QStringLiteral("token")};
  const AuthState waiting = AuthAwaitingConfirmation{7, QStringLiteral("anna"), std::nullopt, std::nullopt};
  const AuthState failed = AuthFailure{QStringLiteral("falsch")};
  const std::vector<RedirectCase> cases = {
      // Update required: everything leads to /update, which stays.
      {"update/signed-in/dashboard", signedIn, true, "/dashboard", QStringLiteral("/update")},
      {"update/signed-out/login", AuthUnauthenticated{}, true, "/", QStringLiteral("/update")},
      {"update/waiting/confirmation", waiting, true, "/login-confirmation", QStringLiteral("/update")},
      {"update/loading/stays", AuthLoading{}, true, "/update", std::nullopt},
      {"update/failure/licenses", failed, true, "/help/licenses", QStringLiteral("/update")},
      // No update pending: /update leads home.
      {"no-update/signed-in/update", signedIn, false, "/update", QStringLiteral("/dashboard")},
      {"no-update/signed-out/update", AuthUnauthenticated{}, false, "/update", QStringLiteral("/")},
      {"no-update/loading/update", AuthLoading{}, false, "/update", QStringLiteral("/")},
      {"no-update/waiting/update", waiting, false, "/update", QStringLiteral("/")},
      // Signed out or failed: the login page only.
      {"signed-out/licenses", AuthUnauthenticated{}, false, "/help/licenses", QStringLiteral("/")},
      {"signed-out/forgot", AuthUnauthenticated{}, false, "/forgot-password", QStringLiteral("/")},
      {"signed-out/login", AuthUnauthenticated{}, false, "/", std::nullopt},
      {"failure/dashboard", failed, false, "/dashboard", QStringLiteral("/")},
      {"failure/login", failed, false, "/", std::nullopt},
      // Awaiting a confirmation: the confirmation page only.
      {"waiting/login", waiting, false, "/", QStringLiteral("/login-confirmation")},
      {"waiting/dashboard", waiting, false, "/dashboard", QStringLiteral("/login-confirmation")},
      {"waiting/confirmation", waiting, false, "/login-confirmation", std::nullopt},
      // Signed in or loading: unchanged.
      {"signed-in/documents", signedIn, false, "/documents", std::nullopt},
      {"signed-in/licenses", signedIn, false, "/help/licenses", std::nullopt},
      {"signed-in/login", signedIn, false, "/", std::nullopt},
      {"loading/login", AuthLoading{}, false, "/", std::nullopt},
      {"loading/dashboard", AuthLoading{}, false, "/dashboard", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(appRedirect(c.auth, c.update, c.path), c.expected) << c.name;
  }
}

TEST(AppRouterRedirect, InitialLocationByAuthenticationState) {
  EXPECT_EQ(appInitialLocation(AuthAuthenticated{QStringLiteral("t")}), QStringLiteral("/dashboard"));
  for (const AuthState& state : {AuthState(AuthLoading{}), AuthState(AuthUnauthenticated{}),
                                 AuthState(AuthFailure{}), AuthState(AuthAwaitingConfirmation{})}) {
    EXPECT_EQ(appInitialLocation(state), QStringLiteral("/"));
  }
}

// A router built for a signed-out user follows the update flag as it is raised and lowered.
TEST(AppRouterProvider, SignedOutRouterFollowsTheUpdateFlag) {
  UpdateFlagReset resetFlag;
  // Nothing listens on these addresses: without stored tokens the start-up check ends signed out.
  AppConfig::install(AppConfig{QStringLiteral("http://127.0.0.1:9"), QStringLiteral("http://127.0.0.1:9"),
                               QStringLiteral("127.0.0.1"), 9, QStringLiteral("Velmora DEV"), QStringLiteral("1.0.0"),
                               true});
  platform::ProviderContainer container;
  // Without a stored token the state settles on signed out; the router is built for loading.
  auto sub = container.listen(appRouterProvider, [](const auto*, const auto&) {});
  // Built for the start-up check first, then again once it settles on signed out.
  QElapsedTimer timer;
  timer.start();
  while (!std::holds_alternative<AuthUnauthenticated>(container.read(authNotifierProvider)) && timer.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(std::holds_alternative<AuthUnauthenticated>(container.read(authNotifierProvider)));
  auto router = container.read(appRouterProvider);
  ASSERT_TRUE(router);
  EXPECT_EQ(router->location(), QStringLiteral("/"));
  router->push(QStringLiteral("/help/licenses"));
  EXPECT_EQ(router->location(), QStringLiteral("/"));

  UpdateGate::setUpdateRequired(true);
  EXPECT_EQ(router->location(), QStringLiteral("/update"));
  router->go(QStringLiteral("/"));
  EXPECT_EQ(router->location(), QStringLiteral("/update"));

  UpdateGate::setUpdateRequired(false);
  EXPECT_EQ(router->location(), QStringLiteral("/"));
}


// A released router waits for the event loop to delete it; until then, raising the update flag
// must not send it through routes whose container is gone.
TEST(AppRouterProvider, ReleasedRouterIgnoresTheUpdateFlag) {
  UpdateFlagReset resetFlag;
  AppConfig::install(AppConfig{QStringLiteral("http://127.0.0.1:9"), QStringLiteral("http://127.0.0.1:9"),
                               QStringLiteral("127.0.0.1"), 9, QStringLiteral("Velmora DEV"), QStringLiteral("1.0.0"),
                               true});
  QPointer<platform::Router> released;
  {
    platform::ProviderContainer container;
    auto router = container.read(appRouterProvider);
    ASSERT_TRUE(router);
    released = router.get();
  }
  ASSERT_TRUE(released);  // deletion is deferred
  UpdateGate::setUpdateRequired(true);
  UpdateGate::setUpdateRequired(false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(released);
}
