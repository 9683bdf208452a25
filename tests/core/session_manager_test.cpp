#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>

#include "core/logging/app_logger.h"
#include "core/logging/client_log_sender.h"
#include "session_scope_fixture.h"

namespace velmora::test {
namespace {

const QSet<QString> kAllModules{"dashboard", "personendaten", "raumverwaltung", "dokumentverwaltung", "zembra",
                                "schluesselverwaltung"};

class SessionManagerTest : public SessionScopeFixture {
 protected:
  void SetUp() override {
    SessionScopeFixture::SetUp();
    // The session's pauses never run on real time here: a test moves this clock (or its own).
    useVirtualTime(clock_);
    AppLogger::attachDebugSink(this, [this](const DebugLogEntry& e) {
      if (e.message == QLatin1String("[SessionManager] Session konnte nicht aufgebaut werden")) ++failedAttempts;
    });
  }
  void TearDown() override {
    AppLogger::detachDebugSink(this);
    SessionScopeFixture::TearDown();
  }
  // Waits until `n` attempts have failed: the pause after the last one is then running.
  bool failedAttemptsReach(int n) {
    return pumpUntil([&] { return failedAttempts >= n; }, 10000);
  }
  // Ends the scope: a waiting build ends with it, and no pause is left on the virtual clock.
  void endScope(platform::FakeClock& clock) {
    container_.reset();
    drainEvents();
    EXPECT_EQ(clock.activeTimers(), 0);
    useVirtualTime(clock_);
  }
  // The sign-in has settled before the session is first read, so its build starts at once.
  bool authSettled() {
    return pumpUntil([&] { return std::holds_alternative<AuthAuthenticated>(scope().read(authNotifierProvider)); });
  }
  int failedAttempts = 0;

  // Runs what is queued on the event loop now (no waiting for time to pass).
  static void drainEvents() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
  platform::FakeClock clock_;

  std::optional<qlonglong> storedTenant() {
    const QVariant value = QSettings().value(SessionManager::kActiveTenantKey);
    if (!value.isValid()) return std::nullopt;
    return value.toLongLong();
  }
};

TEST_F(SessionManagerTest, FullSignInBuildsTheSessionWithTenantsPermissionsAndModules) {
  QSettings().setValue(SessionManager::kActiveTenantKey, 102);

  // Not signed in: the session fails at once.
  auto signedOut = settledSession();
  ASSERT_TRUE(signedOut.hasError());
  EXPECT_EQ(signedOut.errorText(), "Nicht eingeloggt");

  auto& auth = scope().notifier(authNotifierProvider);
  run(auth.login(kDemoUser, kDemoPassword));
  const AuthState afterLogin = scope().read(authNotifierProvider);
  const auto* waiting = std::get_if<AuthAwaitingConfirmation>(&afterLogin);
  ASSERT_NE(waiting, nullptr);
  const int64_t userId = waiting->userId;
  // While the code is awaited the session keeps loading: it polls the sign-in state.
  for (int poll = 0; poll < 3; ++poll) {
    drainEvents();
    EXPECT_TRUE(session().isLoading());
    EXPECT_EQ(clock_.activeTimers(), 1) << "poll " << poll;
    clock_.advance(SessionManager::kAuthPollMs);
  }
  drainEvents();
  EXPECT_TRUE(session().isLoading());
  EXPECT_EQ(httpCount(kActionCatalogue), 0u);

  run(auth.confirmLogin(QString::fromLatin1(kDemoCode), userId));
  const auto built = settledSession();
  ASSERT_TRUE(built.hasValue()) << built.errorText().toStdString();
  EXPECT_EQ(*built.valueOrNull(), (SessionModel{4711, QStringLiteral("anna.muster"), {101, 102}, 102}));

  // Both catalogues were loaded once, and the claims of both tenants are in the managers.
  EXPECT_EQ(httpCount(kActionCatalogue), 1u);
  EXPECT_EQ(httpCount(kFieldCatalogue), 1u);
  const auto actions = scope().read(actionPermissionsManagerProvider);
  EXPECT_EQ(actions->checkPermission(101, QStringLiteral("mitgliederexport")), 2);
  EXPECT_EQ(actions->checkPermission(102, QStringLiteral("mitgliederexport")), 0);
  EXPECT_EQ(actions->checkPermission(102, QStringLiteral(" Zembra ")), 2);
  EXPECT_EQ(scope().read(enabledModulesProvider), kAllModules);
  EXPECT_TRUE(ClientLogSender::instance().isInitialized());
}

TEST_F(SessionManagerTest, TheActiveTenantComesFromThePreferenceWhenStillPermitted) {
  struct Case {
    const char* name;
    const char* user;
    std::optional<int> stored;
    std::vector<int64_t> tenants;
    int64_t active;
  };
  const Case cases[] = {
      {"no preference: lowest id", "anna.muster", std::nullopt, {101, 102}, 101},
      {"stored and permitted", "anna.muster", 102, {101, 102}, 102},
      {"stored but no longer granted", "anna.muster", 555, {101, 102}, 101},
      {"single tenant", "beat.keller", 101, {102}, 102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    container_.reset();
    if (c.stored) QSettings().setValue(SessionManager::kActiveTenantKey, *c.stored);
    else QSettings().remove(SessionManager::kActiveTenantKey);
    const QString user = QString::fromLatin1(c.user);
    run(auth_->saveTokens(QString::fromLatin1(backend().refreshTokenFor(user)),
                          QString::fromLatin1(backend().accessTokenFor(user))));
    const auto s = settledSession();
    ASSERT_TRUE(s.hasValue()) << s.errorText().toStdString();
    EXPECT_EQ(s.valueOrNull()->tenantIds, c.tenants);
    EXPECT_EQ(s.valueOrNull()->activeTenantId, c.active);
    EXPECT_EQ(s.valueOrNull()->userName, user);
  }
  // beat.keller reads members and dashboard and writes work time in 102 only.
  EXPECT_EQ(scope().read(enabledModulesProvider), (QSet<QString>{"dashboard", "personendaten", "zembra"}));
}

TEST_F(SessionManagerTest, ATokenSignedWithAnotherKeyGrantsNoTenant) {
  platform::FakeClock& clock = clock_;
  signIn(fake::TokenOptions{.key = QByteArray(64, 'f')});
  ASSERT_TRUE(authSettled());
  (void)session();
  for (int attempt = 1; attempt < SessionManager::kAttempts; ++attempt) {
    ASSERT_TRUE(failedAttemptsReach(attempt));
    EXPECT_TRUE(session().isLoading()) << "after attempt " << attempt;
    EXPECT_EQ(clock.activeTimers(), 1) << "after attempt " << attempt;
    clock.advance(SessionManager::kRetryDelayMs);
  }
  const auto s = settledSession();
  ASSERT_TRUE(s.hasError());
  EXPECT_EQ(s.errorText(), "Keine Berechtigungen gefunden");
  // Nothing was asked of the authentication service for a token that proves nothing.
  EXPECT_EQ(httpCount(kActionCatalogue), 0u);
  EXPECT_TRUE(scope().read(enabledModulesProvider).isEmpty());
  endScope(clock);
}

TEST_F(SessionManagerTest, ABuildIsTriedFiveTimesTwoSecondsApart) {
  struct Case {
    const char* name;
    int failingCalls;  // of the action catalogue
    bool builds;
  };
  const Case cases[] = {
      {"four failures, the fifth attempt succeeds", 4, true},
      {"the catalogue stays down", -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    container_.reset();
    backend().recorder().clear();
    platform::FakeClock clock;
    useVirtualTime(clock);
    backend().faults().setHttpFault(kActionCatalogue, fake::HttpFault{.status = 500, .times = c.failingCalls});
    signIn();
    failedAttempts = 0;
    ASSERT_TRUE(authSettled());
    (void)session();
    for (int attempt = 2; attempt <= SessionManager::kAttempts; ++attempt) {
      ASSERT_TRUE(failedAttemptsReach(attempt - 1));
      // The next attempt waits for the full pause on the session's clock.
      clock.advance(SessionManager::kRetryDelayMs - 1);
      drainEvents();
      EXPECT_EQ(clock.activeTimers(), 1) << "attempt " << attempt;
      EXPECT_EQ(httpCount(kActionCatalogue), static_cast<size_t>(attempt - 1));
      EXPECT_TRUE(session().isLoading());
      clock.advance(1);
      EXPECT_EQ(clock.activeTimers(), 0) << "attempt " << attempt;
      ASSERT_TRUE(pumpUntil([&] { return httpCount(kActionCatalogue) == static_cast<size_t>(attempt); }))
          << "attempt " << attempt;
    }
    const auto s = settledSession();
    if (c.builds) {
      ASSERT_TRUE(s.hasValue()) << s.errorText().toStdString();
      EXPECT_EQ(s.valueOrNull()->tenantIds, (std::vector<int64_t>{101, 102}));
    } else {
      ASSERT_TRUE(s.hasError());
      EXPECT_EQ(s.errorText(), "Fehler beim Laden der Action-Permissions");
    }
    // No sixth attempt: no pause is waiting for one.
    EXPECT_EQ(clock.activeTimers(), 0);
    clock.advance(10 * SessionManager::kRetryDelayMs);
    drainEvents();
    EXPECT_EQ(httpCount(kActionCatalogue), static_cast<size_t>(SessionManager::kAttempts));
    backend().faults().clearHttpFault(kActionCatalogue);
    endScope(clock);
  }
}

// A build that waits, polling the sign-in or pausing before its next attempt, ends as soon as its
// scope goes: nothing keeps the session manager or a timer alive, without any time passing.
TEST_F(SessionManagerTest, AWaitingBuildEndsWithItsScope) {
  struct Case {
    const char* name;
    bool pausingBetweenAttempts;
  };
  const Case cases[] = {
      {"polling the sign-in while the start-up check runs", false},
      {"pausing after a failed attempt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    container_.reset();
    platform::FakeClock clock;
    useVirtualTime(clock);
    failedAttempts = 0;
    if (c.pausingBetweenAttempts) {
      signIn(fake::TokenOptions{.key = QByteArray(64, 'f')});
      ASSERT_TRUE(authSettled());
      (void)session();
      ASSERT_TRUE(failedAttemptsReach(1));
      drainEvents();
      ASSERT_EQ(failedAttempts, 1);
    } else {
      ASSERT_TRUE(std::holds_alternative<AuthLoading>(scope().read(authNotifierProvider)));
      (void)session();
    }
    ASSERT_TRUE(session().isLoading());
    ASSERT_EQ(clock.activeTimers(), 1);
    const auto manager = sessionManager().weak_from_this();

    container_.reset();
    EXPECT_TRUE(manager.expired());
    EXPECT_EQ(clock.activeTimers(), 0);
    useVirtualTime(clock_);
    run(auth_->clearTokens());
  }
}

TEST_F(SessionManagerTest, SwitchingTheTenantChangesOnlyThePermittedOtherTenantAndIsRemembered) {
  signIn();
  (void)session();
  // Ignored while the session is still loading.
  sessionManager().setActiveTenant(102);
  const auto s = settledSession();
  ASSERT_TRUE(s.hasValue()) << s.errorText().toStdString();
  EXPECT_EQ(s.valueOrNull()->activeTenantId, 101);
  EXPECT_FALSE(storedTenant());

  sessionManager().setActiveTenant(999);  // not permitted
  sessionManager().setActiveTenant(101);  // already active
  EXPECT_EQ(session().valueOrNull()->activeTenantId, 101);
  EXPECT_FALSE(storedTenant());

  std::vector<int64_t> seen;
  auto subscription = scope().listen(sessionManagerProvider, [&](const auto*, const auto& next) {
    if (const SessionModel* value = next.valueOrNull()) seen.push_back(value->activeTenantId);
  });
  sessionManager().setActiveTenant(102);
  EXPECT_EQ(session().valueOrNull()->activeTenantId, 102);
  EXPECT_EQ(session().valueOrNull()->tenantIds, (std::vector<int64_t>{101, 102}));
  EXPECT_EQ(storedTenant(), 102);
  pumpUntil([&] { return !seen.empty(); });
  drainEvents();
  EXPECT_EQ(seen, std::vector<int64_t>{102});
  // The permissions are not reloaded for a switch.
  EXPECT_EQ(httpCount(kActionCatalogue), 1u);

  // The next sign-in brings the tenant back.
  subscription.close();
  container_.reset();
  const auto again = settledSession();
  ASSERT_TRUE(again.hasValue());
  EXPECT_EQ(again.valueOrNull()->activeTenantId, 102);
}

}  // namespace
}  // namespace velmora::test
