/*
 * Sets up each sign-in test in order: a temp-folder token store, a real authentication repository
 * pointed at the fake backend's auth address, and a provider container whose session manager is
 * replaced by one that always fails. Helpers read the authentication state from that container and
 * poll until it holds a given variant alternative. router() then builds pages on the same
 * container. Tests call settleSignedOut or awaitCode before anything that signs in, and TearDown
 * releases the router before the container.
 */
#pragma once
// Set-up shared by the sign-in page tests: the fake backend, a token store in a temp folder,
// the real authentication repository and notifier in a provider container, and a small router
// with the sign-in routes and a stand-in dashboard.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "core/auth/presentation/pages/login_confirmation_page.h"
#include "core/auth/presentation/pages/login_page.h"
#include "core/auth/providers/auth_provider.h"
#include "core/services/system/secure_storage/secure_storage_desktop.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/session/providers/session_manager_provider.h"
#include "platform/router/after_frame.h"
#include "platform/router/router.h"
#include "platform/state/state.h"
#include "platform/time/clock.h"
#include "support/fake_backend_fixture.h"
#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {

inline const QString kAnna = QStringLiteral("anna.muster");
inline const QString kAnnaPassword = QStringLiteral("Demo-2024!");
inline const QString kAnnaCode = QStringLiteral("123456");
inline const QString kReviewer = QStringLiteral("appreviewer");
inline const QString kReviewerPassword = QStringLiteral("Review-2024!");

// The title bar of the sign-in frame reads the session; these pages never need one.
class NoSession : public SessionManager {
 public:
  // Always throws, so reading the session fails; the unreachable co_return only makes this
  // function a coroutine.
  QCoro::Task<SessionModel> build() override {
    throw std::runtime_error("Nicht eingeloggt");
    co_return SessionModel{};
  }
};

class SignInFixture : public FakeBackendFixture {
 protected:
  void SetUp() override {
    FakeBackendFixture::SetUp();
    // Stops set-up early, because the token store below writes into this folder.
    ASSERT_TRUE(dir_.isValid());
    // Clears a reviewer user name that an earlier test may have left in the shared settings, so
    // each test starts without one.
    QSettings().remove(LoginConfirmationPage::kReviewerUserNameKey);
    // Tokens live only in this test's temp folder and vanish with it.
    store_ = std::make_shared<SecureStorageDesktop>(SecureStorageFactory::defaultKeyBase64(), dir_.path());
    repository_ = std::make_shared<AuthRepository>(
        AuthRepositoryConfig{authBaseUrl(), QStringLiteral("1.0.0"), QStringLiteral("Velmora DEV"),
                             QStringLiteral("dev"), kAuthRequestTimeoutMs},
        store_);
    // Only the repository and session manager are replaced; every other provider is built as in
    // the app.
    container_ = std::make_unique<platform::ProviderContainer>(std::vector<platform::ProviderOverride>{
        authRepositoryProvider.overrideWithValue(repository_),
        sessionManagerProvider.overrideWith([] { return std::make_shared<NoSession>(); })});
  }
  void TearDown() override {
    // Pages hold a raw pointer to the container, so the router and its pages must go first.
    router_.reset();
    container_.reset();
    QSettings().remove(LoginConfirmationPage::kReviewerUserNameKey);
    FakeBackendFixture::TearDown();
  }

  platform::ProviderContainer& container() { return *container_; }
  AuthState auth() { return container_->read(authNotifierProvider); }
  AuthNotifier& notifier() { return container_->notifier(authNotifierProvider); }
  template <class S>
  bool pumpUntilState(int timeoutMs = 5000) {
    // AuthState is a std::variant; returns false once the timeout passes without S being held.
    return pumpUntil([&] { return std::holds_alternative<S>(auth()); }, timeoutMs);
  }
  // The start-up check finds no token and settles on signed out.
  void settleSignedOut() { ASSERT_TRUE(pumpUntilState<AuthUnauthenticated>()); }

  // Signs in with user name and password through the notifier; the code is then awaited.
  AuthAwaitingConfirmation awaitCode(const QString& user, const QString& password) {
    settleSignedOut();
    // Fills the form state as if the fields were typed before login is called.
    container_->notifier(loginFormProvider).setState(LoginFormState{user, password});
    (void)notifier().login(user, password);
    // A plain EXPECT lets the test go on; if the state never arrives, std::get below throws
    // std::bad_variant_access.
    EXPECT_TRUE(pumpUntilState<AuthAwaitingConfirmation>());
    return std::get<AuthAwaitingConfirmation>(auth());
  }

  // Routes "/" (login), "/login-confirmation" and "/dashboard" (a label) at `initial`.
  platform::Router& router(const QString& initial = QStringLiteral("/"), platform::Clock* clock = nullptr) {
    platform::RouterConfig config;
    // Page factories capture this raw pointer, so every page built by the router reads the same
    // container.
    auto* c = container_.get();
    config.routes = {
        platform::Route::page(
            QStringLiteral("/"), [c](const platform::RouteState&) { return new LoginPage(c); },
            QStringLiteral("login")),
        platform::Route::page(
            QStringLiteral("/login-confirmation"),
            [c, clock](const platform::RouteState&) { return new LoginConfirmationPage(c, clock); },
            QStringLiteral("login_confirmation")),
        platform::Route::page(
            QStringLiteral("/dashboard"),
            [](const platform::RouteState&) { return new QLabel(QStringLiteral("dashboard")); },
            QStringLiteral("dashboard")),
    };
    config.initialLocation = initial;
    // Replaces any router made earlier in the test, destroying its view.
    router_ = std::make_unique<platform::Router>(std::move(config));
    // A fixed, shown view gives the pages a real size to lay out in.
    router_->view()->resize(900, 800);
    router_->view()->show();
    return *router_;
  }
  template <class Page>
  Page* shownPage() {
    // Null until router() has been called; returns the first matching child only.
    return router_ ? router_->view()->findChild<Page*>() : nullptr;
  }

  // Counts the requests the fake backend recorded for this exact path.
  std::size_t httpCalls(const std::string& path) { return backend().recorder().httpRequests(path).size(); }

  QTemporaryDir dir_;
  std::shared_ptr<SecureStorageDesktop> store_;
  std::shared_ptr<AuthRepository> repository_;
  std::unique_ptr<platform::ProviderContainer> container_;
  std::unique_ptr<platform::Router> router_;
};

}  // namespace velmora::test
