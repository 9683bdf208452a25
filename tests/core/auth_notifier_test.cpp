/*
 * Tests AuthNotifier, which keeps the sign-in state as an AuthState variant and drives
 * AuthRepository against the fixture's backend, together with token expiry, per-track storage
 * keys, the confirmation-code cooldown and the debug console. The fixture builds its
 * ProviderContainer only on first use, with the repository overridden by auth_, so a test may swap
 * auth_ first, and resetting container_ yields a new notifier that runs its start-up check again.
 * Tests steer the backend with per-endpoint injected answers, read back recorded requests and log
 * entries through a debug sink, and set the application clock to measure the renewal margin. The
 * warning is silenced for designated initializers that leave fields out.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "backend_access_test_support.h"
#include "core/auth/domain/confirmation_code_cooldown.h"
#include "core/auth/providers/auth_provider.h"
#include "core/diagnostic/state/debug_log_notifier.h"
#include "core/logging/app_logger.h"
#include "core/utils/app_time.h"
#include "core/utils/server_text.h"
#include "platform/time/clock.h"
#include "platform/state/provider_container.h"

namespace velmora::test {
namespace {

// Adds to the backend fixture a lazily built container and a count of scope resets.
class AuthNotifierTest : public BackendAccessFixture {
 protected:
  void SetUp() override {
    BackendAccessFixture::SetUp();
    // The scope reset is replaced by a counter, so tests see how often a session end asked for
    // one.
    AuthNotifier::setScopeReset([this] { ++resets_; });
  }
  void TearDown() override {
    // The hook captures this and has to go before the fixture does.
    AuthNotifier::setScopeReset(nullptr);
    // Drops the notifier while the base fixture's backend and store still exist.
    container_.reset();
    BackendAccessFixture::TearDown();
  }
  platform::ProviderContainer& container() {
    // Built lazily, so after container_ is reset or auth_ swapped the next use binds the current
    // repository.
    if (!container_) {
      std::vector<platform::ProviderOverride> overrides;
      overrides.push_back(authRepositoryProvider.overrideWithValue(auth_));
      container_ = std::make_unique<platform::ProviderContainer>(std::move(overrides));
    }
    return *container_;
  }
  AuthState state() { return container().read(authNotifierProvider); }
  AuthNotifier& notifier() { return container().notifier(authNotifierProvider); }
  // Builds the notifier and waits until the start-up check has settled.
  AuthState settled() {
    (void)state();
    // The first state() builds the notifier and starts its start-up token check; events are pumped
    // until it leaves AuthLoading.
    pumpUntil([&] { return !std::holds_alternative<AuthLoading>(state()); });
    return state();
  }
  // Requests recorded for one endpoint since the recorder was last cleared.
  size_t httpCount(const std::string& path) { return backend().recorder().httpRequests(path).size(); }

  std::unique_ptr<platform::ProviderContainer> container_;
  int resets_ = 0;
};

TEST_F(AuthNotifierTest, StoredTokensSettleTheStartState) {
  struct Case {
    const char* name;
    std::optional<int> lifetime;  // nullopt: no tokens stored
    bool authenticated;
    size_t refreshes;
  };
  // At start a token with 10 s left still counts as valid, as no margin applies there; an expired
  // one costs exactly one refresh, and without tokens the user is unauthenticated.
  const Case cases[] = {
      {"valid token", 3600, true, 0},
      {"expiring in 10 s (no margin at start)", 10, true, 0},
      {"expired, refresh succeeds", -60, true, 1},
      {"no tokens", std::nullopt, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with a new notifier, no stored tokens and an empty recorder, so the
    // start-up check sees only this case's tokens.
    container_.reset();
    run(auth_->clearTokens());
    backend().recorder().clear();
    if (c.lifetime) signIn(fake::TokenOptions{.lifetimeSeconds = *c.lifetime});
    const AuthState s = settled();
    EXPECT_EQ(std::holds_alternative<AuthAuthenticated>(s), c.authenticated);
    EXPECT_EQ(std::holds_alternative<AuthUnauthenticated>(s), !c.authenticated);
    EXPECT_EQ(httpCount("/api/Auth/refresh-token"), c.refreshes);
    if (c.authenticated) {
      // After a refresh the state holds the renewed token, the one now stored.
      EXPECT_EQ(std::get<AuthAuthenticated>(s).accessToken, storedAccessToken());
    }
  }
}

TEST_F(AuthNotifierTest, LoginFailuresBecomeTheFailureState) {
  settled();
  struct Case {
    const char* name;
    QString password;
    std::optional<fake::HttpFault> fault;
    std::function<void(const QString&)> check;
  };
  // A 401 without a message and a 200 without a user id both show the generic invalid-credentials
  // text; a plain-text 500 shows status and body on two lines; a wrongly typed field and a user id
  // too large for an integer both surface as FormatException text.
  const Case cases[] = {
      {"wrong password", "nope", std::nullopt, [](const QString& m) { EXPECT_FALSE(m.isEmpty()); }},
      {"server error", kDemoPassword,
       fake::HttpFault{.status = 500, .body = "kaputt", .contentType = "text/plain"},
       [](const QString& m) { EXPECT_EQ(m, "Login fehlgeschlagen. HTTP 500\nkaputt"); }},
      {"401 without message", kDemoPassword,
       fake::HttpFault{.status = 401,
                       .body = R"({"isSuccess":false,"message":"","userId":0,"userName":"","password":""})"},
       [](const QString& m) { EXPECT_EQ(m, "Ungültige Anmeldedaten"); }},
      {"accepted without user id", kDemoPassword,
       fake::HttpFault{.status = 200,
                       .body = R"({"isSuccess":true,"message":"","userId":0,"userName":"x","password":""})"},
       [](const QString& m) { EXPECT_EQ(m, "Ungültige Anmeldedaten"); }},
      {"unreadable answer", kDemoPassword, fake::HttpFault{.status = 200, .body = R"({"isSuccess":"yes"})"},
       [](const QString& m) { EXPECT_TRUE(m.startsWith("Exception: FormatException")) << m.toStdString(); }},
      {"user id beyond any integer", kDemoPassword,
       fake::HttpFault{.status = 200,
                       .body = R"({"isSuccess":true,"message":null,"userId":2.5e31,"userName":"x"})"},
       [](const QString& m) { EXPECT_TRUE(m.startsWith("Exception: FormatException")) << m.toStdString(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Injected answers stay until cleared, so each case sets or clears its own; the wrong-password
    // case lets the backend answer on its own.
    if (c.fault)
      backend().faults().setHttpFault("/api/Auth/login", *c.fault);
    else
      backend().faults().clearHttpFault("/api/Auth/login");
    run(notifier().login(kDemoUser, c.password));
    const AuthState s = state();
    ASSERT_TRUE(std::holds_alternative<AuthFailure>(s));
    c.check(std::get<AuthFailure>(s).message);
  }
}

TEST_F(AuthNotifierTest, LoginSendsTheDigestAndTheConfirmationStepSignsIn) {
  settled();
  // The address of sink only serves as the key that detaches this sink again.
  int sink = 0;
  QStringList logged;
  AppLogger::attachDebugSink(&sink, [&](const DebugLogEntry& e) {
    logged << e.message;
    // Data values go into the list as well, so the checks at the end search everything written.
    if (e.data)
      for (const auto& v : *e.data) logged << v.toString();
  });

  run(notifier().login(kDemoUser, kDemoPassword));
  ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
  const auto waiting = std::get<AuthAwaitingConfirmation>(state());
  EXPECT_EQ(waiting.userId, 4711);
  EXPECT_EQ(waiting.userName, kDemoUser);
  ASSERT_TRUE(waiting.codeExpiresAt.has_value());
  // The code expires about 60 s after the login, within 2 s.
  EXPECT_NEAR(QDateTime::currentDateTimeUtc().secsTo(*waiting.codeExpiresAt), 60, 2);

  const auto login = backend().recorder().httpRequests("/api/Auth/login").back();
  const QString digest = QString::fromLatin1(
      QCryptographicHash::hash(QByteArray(kDemoPassword), QCryptographicHash::Md5).toHex());
  // The request carries the MD5 hex digest of the password, and the raw body never the password
  // itself.
  EXPECT_EQ(login.json().value("password").toString(), digest);
  EXPECT_EQ(login.json().value("username").toString(), kDemoUser);
  EXPECT_EQ(login.json().value("applicationInstallationType").toString(), "Velmora DEV");
  EXPECT_EQ(login.json().value("deviceinfoOperatingSystem").toString(), "platform");
  EXPECT_FALSE(login.body.contains(kDemoPassword));

  // A wrong code keeps the user waiting with a message; the expiry is not restarted and the user
  // name stays.
  run(notifier().confirmLogin("000000", waiting.userId));
  ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
  const auto retry = std::get<AuthAwaitingConfirmation>(state());
  EXPECT_TRUE(retry.message.has_value() && !retry.message->isEmpty());
  EXPECT_EQ(retry.codeExpiresAt, waiting.codeExpiresAt);
  EXPECT_EQ(retry.userName, kDemoUser);

  run(notifier().confirmLogin(kDemoCode, waiting.userId));
  ASSERT_TRUE(std::holds_alternative<AuthAuthenticated>(state()));
  EXPECT_EQ(std::get<AuthAuthenticated>(state()).accessToken, storedAccessToken());
  // The installation id is written on the first successful confirmation.
  EXPECT_FALSE(run(store_->read("installation_id")).value_or(QString()).isEmpty());
  EXPECT_TRUE(run(store_->read("access_token_dev")).has_value());  // the dev track's key

  // Neither the password, its digest nor a token ever reaches the log.
  const QString all = logged.join('\n');
  EXPECT_FALSE(all.contains(kDemoPassword));
  EXPECT_FALSE(all.contains(digest));
  EXPECT_FALSE(all.contains(storedAccessToken()));
  // Detached before sink leaves scope, since the lambda refers to locals.
  AppLogger::detachDebugSink(&sink);
}

TEST_F(AuthNotifierTest, LogoutDeletesTheTokensKeepsTheInstallationAndResetsTheScope) {
  settled();
  run(notifier().login(kDemoUser, kDemoPassword));
  run(notifier().confirmLogin(kDemoCode, 4711));
  ASSERT_TRUE(std::holds_alternative<AuthAuthenticated>(state()));
  const QString installation = run(store_->read("installation_id")).value_or(QString());
  ASSERT_FALSE(installation.isEmpty());

  // Logout clears both tokens; the scope reset is asked for later, so the test pumps until it has
  // counted one.
  run(notifier().logout());
  EXPECT_FALSE(run(auth_->getAccessToken()).has_value());
  EXPECT_FALSE(run(auth_->getRefreshToken()).has_value());
  EXPECT_TRUE(pumpUntil([&] { return resets_ == 1; }));

  // A fresh store object (the next scope) still knows the installation and sends it back.
  auto fresh = std::make_shared<SecureStorageDesktop>(SecureStorageFactory::defaultKeyBase64(), dir_.path());
  EXPECT_EQ(run(fresh->read("installation_id")), installation);
  run(notifier().login(kDemoUser, kDemoPassword));
  run(notifier().confirmLogin(kDemoCode, 4711));
  EXPECT_EQ(backend()
                .recorder()
                .httpRequests("/api/Auth/loginconfirmation")
                .back()
                .json()
                .value("applicationInstallationId")
                .toString(),
            installation);
}

// A data call whose token needs renewing: a renewal the service refuses ends the session as a
// logout does (tokens deleted, scope reset); a failing service has not judged the tokens, and the
// user stays signed in. The call fails either way.
TEST_F(AuthNotifierTest, ARenewalTheServiceRefusesEndsTheSession) {
  struct Case {
    const char* name;
    fake::HttpFault answer;
    bool ends;
  };
  const Case cases[] = {
      {"refused", {.status = 401, .body = R"({"isSuccess":false,"message":"Refresh-Token ungültig."})"}, true},
      {"not renewed",
       {.status = 200, .body = R"({"isSuccess":false,"accessToken":"","refreshToken":"","message":"abgelaufen"})"},
       true},
      {"service failing", {.status = 503, .body = "{}"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with a new notifier, no counted resets and no injected answers left from
    // the case before.
    container_.reset();
    resets_ = 0;
    backend().faults().clearAll();
    signIn(fake::TokenOptions{.lifetimeSeconds = 10});  // inside the renewal margin of a data call
    ASSERT_TRUE(std::holds_alternative<AuthAuthenticated>(settled()));
    backend().faults().setHttpFault("/api/Auth/refresh-token", c.answer);

    // The data call fails in all three cases; only the kind of answer decides whether the session
    // ends.
    EXPECT_THROW(run(auth_->getValidAccessToken()), AuthTokenError);
    if (c.ends) {
      // The reset arrives through the event loop, hence the pump.
      EXPECT_TRUE(pumpUntil([&] { return resets_ == 1; }));
      EXPECT_FALSE(run(auth_->getAccessToken()).has_value());
      EXPECT_FALSE(run(auth_->getRefreshToken()).has_value());
    } else {
      // A few event-loop turns give a queued reset the chance to show before the test asserts
      // there was none.
      for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
      EXPECT_EQ(resets_, 0);
      EXPECT_TRUE(run(auth_->getAccessToken()).has_value());
      EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(state()));
    }
  }
}

TEST_F(AuthNotifierTest, CancelAndBypassFollowTheirStates) {
  settled();
  EXPECT_FALSE(notifier().cancelLoginConfirmation());
  run(notifier().login(kDemoUser, kDemoPassword));
  EXPECT_TRUE(notifier().cancelLoginConfirmation());
  EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(state()));

  run(notifier().confirmLoginBypassed(4711));  // this user may not skip the code
  ASSERT_TRUE(std::holds_alternative<AuthFailure>(state()));
  EXPECT_EQ(std::get<AuthFailure>(state()).message, "Skip fehlgeschlagen");
  run(notifier().login("appreviewer", "Review-2024!"));
  ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
  run(notifier().confirmLoginBypassed(std::get<AuthAwaitingConfirmation>(state()).userId));
  EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(state()));
}

TEST_F(AuthNotifierTest, AnAuthenticationServiceThatNeverAnswersEndsEveryStepAfterTheTimeOut) {
  // The same time-out guards all three requests; a short one keeps the test quick.
  auth_ = std::make_shared<AuthRepository>(
      AuthRepositoryConfig{authBaseUrl(), QStringLiteral("1.0.0"), QStringLiteral("Velmora DEV"),
                           QStringLiteral("dev"), 300},
      store_);
  // auth_ was swapped before settled() builds the container, so the override binds the repository
  // with the 300 ms time-out.
  settled();
  // On a busy machine the answering service may itself take longer than the short time-out: the
  // first sign-in step is tried again until it gets through.
  for (int attempt = 0; attempt < 50 && !std::holds_alternative<AuthAwaitingConfirmation>(state()); ++attempt)
    run(notifier().login(kDemoUser, kDemoPassword));
  ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
  // Stores tokens so tryRefresh below has a refresh token to send.
  signIn(fake::TokenOptions{.lifetimeSeconds = 10});  // a refresh token to renew with

  // Each of the three endpoints now holds its request without answering.
  for (const char* path : {"/api/Auth/login", "/api/Auth/loginconfirmation", "/api/Auth/refresh-token"})
    backend().faults().setHttpFault(path, fake::HttpFault{.hang = true});

  run(notifier().confirmLogin(kDemoCode, 4711));
  // A timed-out confirmation keeps the user waiting and shows a message.
  ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
  EXPECT_TRUE(std::get<AuthAwaitingConfirmation>(state()).message.has_value());

  // A refresh that times out reports false.
  EXPECT_FALSE(run(auth_->tryRefresh()));

  run(notifier().login(kDemoUser, kDemoPassword));
  EXPECT_TRUE(std::holds_alternative<AuthFailure>(state()));  // each step ended: no hang
  // Lets the held requests go before teardown.
  backend().faults().releaseHangs();
}

// A service message of megabytes (seen on a 401 of the sign-in service) reaches the state, and so
// the page, shortened; the log gets it within its own cap.
TEST_F(AuthNotifierTest, HugeServiceMessagesReachTheStateShortened) {
  settled();
  // 2 MiB of text behind a readable prefix.
  const QString huge = QStringLiteral("Konto gesperrt: ") + QString(2 * 1024 * 1024, QLatin1Char('x'));
  const QByteArray loginBody =
      QJsonDocument(QJsonObject{{"isSuccess", false}, {"message", huge}, {"userId", 0}, {"userName", ""}})
          .toJson(QJsonDocument::Compact);
  int sink = 0;
  qsizetype longestLogged = 0;
  AppLogger::attachDebugSink(&sink, [&](const DebugLogEntry& e) {
    longestLogged = std::max(longestLogged, e.message.size());
    if (e.data)
      for (const auto& v : *e.data) longestLogged = std::max(longestLogged, v.toString().size());
  });

  // With times = 1 the injected answer is used once, so the next login reaches the backend
  // normally, as the code step below needs.
  backend().faults().setHttpFault("/api/Auth/login",
                                  fake::HttpFault{.status = 401, .body = loginBody.toStdString(), .times = 1});
  run(notifier().login(kDemoUser, kDemoPassword));
  ASSERT_TRUE(std::holds_alternative<AuthFailure>(state()));
  const QString failure = std::get<AuthFailure>(state()).message;
  // The shown text is cut to kShownServerTextLimit but keeps its beginning.
  EXPECT_LE(failure.size(), kShownServerTextLimit);
  EXPECT_TRUE(failure.startsWith(QStringLiteral("Konto gesperrt: xxx")));

  // The same for a rejected code and for a failed request of a new code.
  run(notifier().login(kDemoUser, kDemoPassword));
  ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
  backend().faults().setHttpFault(
      "/api/Auth/loginconfirmation",
      fake::HttpFault{.status = 401,
                      .body = QJsonDocument(QJsonObject{{"isSuccess", false}, {"message", huge}})
                                  .toJson(QJsonDocument::Compact)
                                  .toStdString(),
                      .times = 1});
  run(notifier().confirmLogin(kDemoCode, 4711));
  ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
  EXPECT_LE(std::get<AuthAwaitingConfirmation>(state()).message.value_or(QString()).size(),
            kShownServerTextLimit);
  backend().faults().setHttpFault("/api/Auth/login",
                                  fake::HttpFault{.status = 401, .body = loginBody.toStdString(), .times = 1});
  // Asking for a new code signs in again with the given credentials, so the injected login answer
  // applies: the call returns false and the waiting state carries the shortened message.
  EXPECT_FALSE(run(notifier().resendConfirmationCode(4711, kDemoUser, kDemoUser, kDemoPassword)));
  EXPECT_LE(std::get<AuthAwaitingConfirmation>(state()).message.value_or(QString()).size(),
            kShownServerTextLimit);
  AppLogger::detachDebugSink(&sink);
  EXPECT_GT(longestLogged, kShownServerTextLimit) << "the log keeps more than the page shows";
  EXPECT_LE(longestLogged, kLoggedServerTextLimit);
}

// A confirmation, skip or refresh answer that says success but lacks its tokens is a failure:
// nothing is stored, and the user stays where the failure is shown.
TEST_F(AuthNotifierTest, TokenAnswersWithoutTheirTokensFailAndStoreNothing) {
  settled();
  // Each body claims success while one or both tokens are absent, empty or null.
  const char* bodies[] = {
      R"({"isSuccess":true})",
      R"({"isSuccess":true,"accessToken":"","refreshToken":"","message":"","applicationInstallationId":"i"})",
      R"({"isSuccess":true,"accessToken":"a.b.c","message":""})",
      R"({"isSuccess":true,"refreshToken":"r","applicationInstallationId":"i"})",
      R"({"isSuccess":true,"accessToken":null,"refreshToken":"r"})",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    run(auth_->clearTokens());
    // The installation id is removed too, so the test can check that none of these answers stores
    // one, even those that carry it.
    run(store_->remove("installation_id"));
    backend().faults().clearAll();

    run(notifier().login(kDemoUser, kDemoPassword));
    ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
    backend().faults().setHttpFault("/api/Auth/loginconfirmation", fake::HttpFault{.status = 200, .body = body});
    run(notifier().confirmLogin(kDemoCode, 4711));
    ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
    // A tokenless confirmation counts as a failed confirmation, and the user keeps waiting.
    EXPECT_EQ(std::get<AuthAwaitingConfirmation>(state()).message, QStringLiteral("Bestätigung fehlgeschlagen"));

    run(notifier().login("appreviewer", "Review-2024!"));
    ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
    backend().faults().setHttpFault("/api/Auth/loginconfirmationbypassed",
                                    fake::HttpFault{.status = 200, .body = body});
    run(notifier().confirmLoginBypassed(std::get<AuthAwaitingConfirmation>(state()).userId));
    ASSERT_TRUE(std::holds_alternative<AuthFailure>(state()));
    // A tokenless skip answer ends in the failure state.
    EXPECT_EQ(std::get<AuthFailure>(state()).message, QStringLiteral("Skip fehlgeschlagen"));

    EXPECT_FALSE(run(auth_->getAccessToken()).has_value());
    EXPECT_FALSE(run(auth_->getRefreshToken()).has_value());
    EXPECT_FALSE(run(store_->read("installation_id")).has_value());

    // A refresh answered so keeps the stored pair.
    signIn(fake::TokenOptions{.lifetimeSeconds = 10});
    const QString access = storedAccessToken();
    const QString refresh = run(auth_->getRefreshToken()).value_or(QString());
    backend().faults().setHttpFault("/api/Auth/refresh-token", fake::HttpFault{.status = 200, .body = body});
    // A tokenless refresh answer reports false and leaves the stored pair as it was.
    EXPECT_FALSE(run(auth_->tryRefresh()));
    EXPECT_EQ(storedAccessToken(), access);
    EXPECT_EQ(run(auth_->getRefreshToken()), refresh);
  }
}

// The 30 s margin is measured to the millisecond on the injectable clock: a token with 29.5 s
// left is renewed before it is sent.
TEST_F(AuthNotifierTest, TheRefreshMarginIsMeasuredInMilliseconds) {
  signIn(fake::TokenOptions{.lifetimeSeconds = 600});
  const QString token = storedAccessToken();
  // The token's exp claim, as seconds since the epoch.
  const auto exp = AuthRepository::expiryOf(token);
  ASSERT_TRUE(exp.has_value());
  const QDateTime expiry = QDateTime::fromSecsSinceEpoch(*exp, Qt::UTC);
  platform::FakeClock clock(expiry);
  AppTime::setClock(&clock);
  // Restores the system clock when the test ends, also when an ASSERT leaves it early.
  struct Restore {
    ~Restore() { AppTime::setClock(nullptr); }
  } restore;

  struct Case {
    int leftMs;  // time left before "exp"
    bool expired, expiredSoon;
  };
  // The table fixes both edges: the token is soon expiring below 30 000 ms left but not at exactly
  // 30 000, and expired only once the clock is past exp, so at 0 ms left it is soon expiring yet
  // not expired.
  for (const Case& c : {Case{30'001, false, false}, Case{30'000, false, false}, Case{29'999, false, true},
                        Case{29'500, false, true}, Case{29'200, false, true}, Case{1, false, true},
                        Case{0, false, true}, Case{-1, true, true}, Case{-400, true, true}}) {
    SCOPED_TRACE(c.leftMs);
    // The clock is set to exp minus the time left, e.g. 29.5 s before exp for 29 500.
    clock.setNow(expiry.addMSecs(-c.leftMs));
    EXPECT_EQ(AuthRepository::isExpired(token), c.expired);
    EXPECT_EQ(AuthRepository::isExpiredSoon(token), c.expiredSoon);
  }

  // Through the gate every call passes: 30.5 s left is sent as it is, 29.5 s left is renewed.
  clock.setNow(expiry.addMSecs(-30'500));
  EXPECT_EQ(run(auth_->getValidAccessToken()), token);
  EXPECT_EQ(httpCount("/api/Auth/refresh-token"), 0u);
  clock.setNow(expiry.addMSecs(-29'500));
  const QString renewed = run(auth_->getValidAccessToken());
  EXPECT_EQ(httpCount("/api/Auth/refresh-token"), 1u);
  // The renewed token replaces the stored one.
  EXPECT_NE(renewed, token);
  EXPECT_EQ(renewed, storedAccessToken());

  // An access token half a second past "exp" no longer signs the user in at start.
  run(auth_->saveTokens(QStringLiteral("gone"), token));
  clock.setNow(expiry.addMSecs(500));
  // The container is first built here, so the start-up check runs with the clock 0.5 s past exp
  // and finds the user signed out.
  EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(settled()));
}

// Every data call asks for a valid token; whichever token the store holds at that moment is
// judged by its own "exp", however often the one before it was asked for.
TEST_F(AuthNotifierTest, EachStoredAccessTokenIsJudgedByItsOwnExpiry) {
  // Freezes the application clock at the real current time so the margin checks do not drift while
  // the test runs.
  platform::FakeClock clock(QDateTime::currentDateTimeUtc());
  AppTime::setClock(&clock);
  struct Restore {
    ~Restore() { AppTime::setClock(nullptr); }
  } restore;

  struct Case {
    const char* name;
    int lifetimeSeconds;
    bool renewed;
  };
  // The recorder is not cleared between cases, so this running total is the expected count.
  size_t refreshes = 0;
  for (const Case& c : {Case{"long", 600, false}, Case{"inside the margin", 10, true}, Case{"long again", 900, false},
                        Case{"already expired", -5, true}}) {
    SCOPED_TRACE(c.name);
    signIn(fake::TokenOptions{.lifetimeSeconds = c.lifetimeSeconds});
    const QString stored = storedAccessToken();
    // Three calls per token: only the first call of a renewing case refreshes, and the later ones
    // send the renewed token without another refresh.
    for (int call = 0; call < 3; ++call) {
      const QString sent = run(auth_->getValidAccessToken());
      if (c.renewed && call == 0) {
        ++refreshes;
        EXPECT_NE(sent, stored);
      } else if (!c.renewed) {
        EXPECT_EQ(sent, stored);
      }
      EXPECT_EQ(sent, storedAccessToken());
      EXPECT_EQ(httpCount("/api/Auth/refresh-token"), refreshes);
    }
  }
  // Signed out and in again with the first kind of token: judged afresh.
  run(auth_->clearTokens());
  // A new 10 s token after signing out is renewed again; no earlier verdict carries over.
  signIn(fake::TokenOptions{.lifetimeSeconds = 10});
  EXPECT_NE(run(auth_->getValidAccessToken()), QString());
  EXPECT_EQ(httpCount("/api/Auth/refresh-token"), refreshes + 1);
}

// The password stays in the form only while a new code may be asked for with it.
TEST_F(AuthNotifierTest, SigningInClearsThePasswordFromTheLoginForm) {
  settled();
  struct Case {
    const char* user;
    const char* password;
    bool bypass;
  };
  for (const Case& c : {Case{kDemoUser, kDemoPassword, false}, Case{"appreviewer", "Review-2024!", true}}) {
    SCOPED_TRACE(c.user);
    // The form holds the credentials as typed.
    container().notifier(loginFormProvider).setState(LoginFormState{c.user, c.password});
    run(notifier().login(c.user, c.password));
    ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
    // Kept while the code step waits, so a new code can be requested with it.
    EXPECT_EQ(container().read(loginFormProvider).password, c.password) << "kept for a new code";
    const int64_t userId = std::get<AuthAwaitingConfirmation>(state()).userId;
    if (c.bypass)
      run(notifier().confirmLoginBypassed(userId));
    else
      run(notifier().confirmLogin(kDemoCode, userId));
    ASSERT_TRUE(std::holds_alternative<AuthAuthenticated>(state()));
    // After signing in, by code or by skip, only the user name stays.
    EXPECT_EQ(container().read(loginFormProvider), (LoginFormState{c.user, QString()}));
  }
}

// A failed sign-in logs the answer's body shortened, and never a body that carries a token;
// neither does the failure text shown.
TEST_F(AuthNotifierTest, FailureLogsCapTheBodyAndWithholdTokens) {
  settled();
  // Signs in only to get a real token for the answer body below; the tokens are cleared right
  // after.
  signIn();
  const QString token = storedAccessToken();
  run(auth_->clearTokens());
  const std::string tokenBody =
      R"({"isSuccess":true,"accessToken":")" + token.toStdString() + R"(","refreshToken":"r1"})";
  struct Case {
    const char* name;
    const char* path;
    fake::HttpFault fault;
    QString expectedBody;  // the "body" of the log entry
  };
  // A huge body is logged as kLoggedServerTextLimit − 1 characters plus an ellipsis, exactly the
  // cap; a body carrying a token is logged as kWithheldTokenBody instead.
  const Case cases[] = {
      {"login, huge body", "/api/Auth/login",
       fake::HttpFault{.status = 502, .body = std::string(2 * 1024 * 1024, 'x'), .contentType = "text/html"},
       QString(kLoggedServerTextLimit - 1, QLatin1Char('x')) + QChar(0x2026)},
      {"login, body with a token", "/api/Auth/login", fake::HttpFault{.status = 500, .body = tokenBody},
       kWithheldTokenBody},
      {"confirmation, body with a token", "/api/Auth/loginconfirmation",
       fake::HttpFault{.status = 500, .body = tokenBody}, kWithheldTokenBody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend().faults().clearAll();
    int sink = 0;
    std::vector<DebugLogEntry> entries;
    AppLogger::attachDebugSink(&sink, [&](const DebugLogEntry& e) { entries.push_back(e); });
    backend().faults().setHttpFault(c.path, c.fault);
    run(notifier().login(kDemoUser, kDemoPassword));
    // The confirmation case needs the login before it to succeed.
    if (std::string(c.path) != "/api/Auth/login") run(notifier().confirmLogin(kDemoCode, 4711));
    AppLogger::detachDebugSink(&sink);

    QStringList bodies;
    QString everything;
    for (const DebugLogEntry& e : entries) {
      everything += e.message;
      if (!e.data) continue;
      if (e.data->contains("body")) bodies << e.data->value("body").toString();
      for (const auto& v : *e.data) everything += v.toString();
    }
    // Exactly one logged body per failed step.
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0], c.expectedBody);
    EXPECT_FALSE(everything.contains(token));
    const AuthState s = state();
    // After a failed login the text is in AuthFailure, after a failed confirmation in the waiting
    // state.
    const QString shown = std::holds_alternative<AuthFailure>(s)
                              ? std::get<AuthFailure>(s).message
                              : std::get<AuthAwaitingConfirmation>(s).message.value_or(QString());
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_LE(shown.size(), kShownServerTextLimit);
    EXPECT_FALSE(shown.contains(token));
  }
}

TEST(AuthRepositoryTest, ExpiryIsReadFromTheExpClaim) {
  // Builds a three-part token around a fixed header, its payload base64url-encoded without
  // padding.
  auto token = [](const QByteArray& payload) {
    return QString::fromLatin1(
        "eyJhbGciOiJIUzI1NiJ9." +
        payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + ".sig");
  };
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  struct Case {
    const char* name;
    QString token;
    bool expired;
    bool expiredSoon;
  };
  // A token whose expiry cannot be read (no exp, two parts, an undecodable payload) counts as
  // expired and as soon expiring.
  const Case cases[] = {
      {"an hour ahead", token(QByteArray("{\"exp\":") + QByteArray::number(now + 3600) + "}"), false, false},
      {"10 s ahead", token(QByteArray("{\"exp\":") + QByteArray::number(now + 10) + "}"), false, true},
      {"past", token(QByteArray("{\"exp\":") + QByteArray::number(now - 5) + "}"), true, true},
      {"no exp", token("{\"sub\":\"x\"}"), true, true},
      {"two parts", QStringLiteral("a.b"), true, true},
      {"payload not base64 JSON", QStringLiteral("a.%%%.c"), true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AuthRepository::isExpired(c.token), c.expired);
    EXPECT_EQ(AuthRepository::isExpiredSoon(c.token), c.expiredSoon);
  }
}

TEST(AuthRepositoryTest, TokenKeysFollowTheTrack) {
  // dev and staging share the _dev keys, local has its own, beta and stable use the plain keys.
  const std::vector<std::tuple<QString, QString, QString>> cases = {
      {"dev", "access_token_dev", "refresh_token_dev"},
      {"staging", "access_token_dev", "refresh_token_dev"},
      {"local", "access_token_local", "refresh_token_local"},
      {"beta", "access_token", "refresh_token"},
      {"stable", "access_token", "refresh_token"}};
  for (const auto& [track, access, refresh] : cases) {
    // Keys depend only on the track, so empty URLs and no store are enough.
    AuthRepository repo(AuthRepositoryConfig{"", "", "", track, kAuthRequestTimeoutMs}, nullptr);
    EXPECT_EQ(repo.accessTokenKey(), access);
    EXPECT_EQ(repo.refreshTokenKey(), refresh);
  }
}

TEST(ConfirmationCodeCooldownTest, RemainingTimeIsRoundedUpToWholeSeconds) {
  const QDateTime sent = QDateTime::fromMSecsSinceEpoch(1'000'000, Qt::UTC);
  const ConfirmationCodeCooldown cooldown{sent};
  // The cooldown is 60 s and the rest shows as mm:ss rounded up: after 800 ms, 59.2 s are left and
  // show as 01:00; after 59.6 s, 0.4 s show as 00:01; from 60 s on it stays 00:00.
  const std::vector<std::pair<qint64, QString>> cases = {
      {0, "01:00"}, {800, "01:00"}, {59'600, "00:01"}, {60'000, "00:00"}, {90'000, "00:00"}};
  for (const auto& [elapsed, text] : cases) {
    EXPECT_EQ(cooldown.formattedRemaining(sent.addMSecs(elapsed)), text) << elapsed;
  }
  // Expired from exactly 60 s on.
  EXPECT_TRUE(cooldown.isExpired(sent.addSecs(60)));
  EXPECT_FALSE(cooldown.isExpired(sent.addSecs(59)));
}

TEST(DebugConsoleTest, KeepsTheNewest300AndTogglesWithCtrlD) {
  platform::ProviderContainer container;
  (void)container.read(debugLogProvider);
  // 305 entries against a cap of 300, so the five oldest are dropped.
  for (int i = 0; i < 305; ++i)
    AppLogger::info(QStringLiteral("entry %1").arg(i), {.sourceType = LogSourceType::system});
  const auto entries = container.read(debugLogProvider);
  ASSERT_EQ(entries.size(), 300u);
  // Newest first: the front is the last entry written, the back is entry 5.
  EXPECT_EQ(entries.front().message, "entry 304");
  EXPECT_EQ(entries.back().message, "entry 5");
  container.notifier(debugLogProvider).clear();
  EXPECT_TRUE(container.read(debugLogProvider).empty());

  // Ctrl+D or Meta+D toggles; an extra Shift or another key does not.
  EXPECT_TRUE(isDebugConsoleShortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_D)));
  EXPECT_TRUE(isDebugConsoleShortcut(QKeyCombination(Qt::MetaModifier, Qt::Key_D)));
  EXPECT_FALSE(isDebugConsoleShortcut(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_D)));
  EXPECT_FALSE(isDebugConsoleShortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_E)));
  // Each toggle returns the new visibility.
  EXPECT_TRUE(toggleDebugConsole(container));
  EXPECT_FALSE(toggleDebugConsole(container));
  // Toggling debug in the full level set removes it.
  EXPECT_EQ(toggledLevel(allDebugLogLevels(), LogLevel::debug).count(LogLevel::debug), 0u);
}

}  // namespace
}  // namespace velmora::test
