#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTimeZone>

#include "backend_access_test_support.h"
#include "core/auth/domain/confirmation_code_cooldown.h"
#include "core/auth/providers/auth_provider.h"
#include "core/diagnostic/state/debug_log_notifier.h"
#include "core/logging/app_logger.h"
#include "platform/state/provider_container.h"

namespace velmora::test {
namespace {

class AuthNotifierTest : public BackendAccessFixture {
 protected:
  void SetUp() override {
    BackendAccessFixture::SetUp();
    AuthNotifier::setScopeReset([this] { ++resets_; });
  }
  void TearDown() override {
    AuthNotifier::setScopeReset(nullptr);
    container_.reset();
    BackendAccessFixture::TearDown();
  }
  platform::ProviderContainer& container() {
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
    pumpUntil([&] { return !std::holds_alternative<AuthLoading>(state()); });
    return state();
  }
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
  const Case cases[] = {
      {"valid token", 3600, true, 0},
      {"expiring in 10 s (no margin at start)", 10, true, 0},
      {"expired, refresh succeeds", -60, true, 1},
      {"no tokens", std::nullopt, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    container_.reset();
    run(auth_->clearTokens());
    backend().recorder().clear();
    if (c.lifetime) signIn(fake::TokenOptions{.lifetimeSeconds = *c.lifetime});
    const AuthState s = settled();
    EXPECT_EQ(std::holds_alternative<AuthAuthenticated>(s), c.authenticated);
    EXPECT_EQ(std::holds_alternative<AuthUnauthenticated>(s), !c.authenticated);
    EXPECT_EQ(httpCount("/api/Auth/refresh-token"), c.refreshes);
    if (c.authenticated) {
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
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
  int sink = 0;
  QStringList logged;
  AppLogger::attachDebugSink(&sink, [&](const DebugLogEntry& e) {
    logged << e.message;
    if (e.data)
      for (const auto& v : *e.data) logged << v.toString();
  });

  run(notifier().login(kDemoUser, kDemoPassword));
  ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
  const auto waiting = std::get<AuthAwaitingConfirmation>(state());
  EXPECT_EQ(waiting.userId, 4711);
  EXPECT_EQ(waiting.userName, kDemoUser);
  ASSERT_TRUE(waiting.codeExpiresAt.has_value());
  EXPECT_NEAR(QDateTime::currentDateTimeUtc().secsTo(*waiting.codeExpiresAt), 60, 2);

  const auto login = backend().recorder().httpRequests("/api/Auth/login").back();
  const QString digest = QString::fromLatin1(
      QCryptographicHash::hash(QByteArray(kDemoPassword), QCryptographicHash::Md5).toHex());
  EXPECT_EQ(login.json().value("password").toString(), digest);
  EXPECT_EQ(login.json().value("username").toString(), kDemoUser);
  EXPECT_EQ(login.json().value("applicationInstallationType").toString(), "Velmora DEV");
  EXPECT_EQ(login.json().value("deviceinfoOperatingSystem").toString(), "platform");
  EXPECT_FALSE(login.body.contains(kDemoPassword));

  run(notifier().confirmLogin("000000", waiting.userId));
  ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
  const auto retry = std::get<AuthAwaitingConfirmation>(state());
  EXPECT_TRUE(retry.message.has_value() && !retry.message->isEmpty());
  EXPECT_EQ(retry.codeExpiresAt, waiting.codeExpiresAt);
  EXPECT_EQ(retry.userName, kDemoUser);

  run(notifier().confirmLogin(kDemoCode, waiting.userId));
  ASSERT_TRUE(std::holds_alternative<AuthAuthenticated>(state()));
  EXPECT_EQ(std::get<AuthAuthenticated>(state()).accessToken, storedAccessToken());
  EXPECT_FALSE(run(store_->read("installation_id")).value_or(QString()).isEmpty());
  EXPECT_TRUE(run(store_->read("access_token_dev")).has_value());  // the dev track's key

  // Neither the password, its digest nor a token ever reaches the log.
  const QString all = logged.join('\n');
  EXPECT_FALSE(all.contains(kDemoPassword));
  EXPECT_FALSE(all.contains(digest));
  EXPECT_FALSE(all.contains(storedAccessToken()));
  AppLogger::detachDebugSink(&sink);
}

TEST_F(AuthNotifierTest, LogoutDeletesTheTokensKeepsTheInstallationAndResetsTheScope) {
  settled();
  run(notifier().login(kDemoUser, kDemoPassword));
  run(notifier().confirmLogin(kDemoCode, 4711));
  ASSERT_TRUE(std::holds_alternative<AuthAuthenticated>(state()));
  const QString installation = run(store_->read("installation_id")).value_or(QString());
  ASSERT_FALSE(installation.isEmpty());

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
  settled();
  run(notifier().login(kDemoUser, kDemoPassword));
  ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
  signIn(fake::TokenOptions{.lifetimeSeconds = 10});  // a refresh token to renew with

  for (const char* path : {"/api/Auth/login", "/api/Auth/loginconfirmation", "/api/Auth/refresh-token"})
    backend().faults().setHttpFault(path, fake::HttpFault{.hang = true});

  QElapsedTimer timer;
  timer.start();
  run(notifier().confirmLogin(kDemoCode, 4711));
  ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(state()));
  EXPECT_TRUE(std::get<AuthAwaitingConfirmation>(state()).message.has_value());

  EXPECT_FALSE(run(auth_->tryRefresh()));

  run(notifier().login(kDemoUser, kDemoPassword));
  EXPECT_TRUE(std::holds_alternative<AuthFailure>(state()));
  EXPECT_LT(timer.elapsed(), 15'000);  // three time-outs, not a hang
  backend().faults().releaseHangs();
}

TEST(AuthRepositoryTest, ExpiryIsReadFromTheExpClaim) {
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
  const std::vector<std::tuple<QString, QString, QString>> cases = {
      {"dev", "access_token_dev", "refresh_token_dev"},
      {"staging", "access_token_dev", "refresh_token_dev"},
      {"local", "access_token_local", "refresh_token_local"},
      {"beta", "access_token", "refresh_token"},
      {"stable", "access_token", "refresh_token"}};
  for (const auto& [track, access, refresh] : cases) {
    AuthRepository repo(AuthRepositoryConfig{"", "", "", track, kAuthRequestTimeoutMs}, nullptr);
    EXPECT_EQ(repo.accessTokenKey(), access);
    EXPECT_EQ(repo.refreshTokenKey(), refresh);
  }
}

TEST(ConfirmationCodeCooldownTest, RemainingTimeIsRoundedUpToWholeSeconds) {
  const QDateTime sent = QDateTime::fromMSecsSinceEpoch(1'000'000, Qt::UTC);
  const ConfirmationCodeCooldown cooldown{sent};
  const std::vector<std::pair<qint64, QString>> cases = {
      {0, "01:00"}, {800, "01:00"}, {59'600, "00:01"}, {60'000, "00:00"}, {90'000, "00:00"}};
  for (const auto& [elapsed, text] : cases) {
    EXPECT_EQ(cooldown.formattedRemaining(sent.addMSecs(elapsed)), text) << elapsed;
  }
  EXPECT_TRUE(cooldown.isExpired(sent.addSecs(60)));
  EXPECT_FALSE(cooldown.isExpired(sent.addSecs(59)));
}

TEST(DebugConsoleTest, KeepsTheNewest300AndTogglesWithCtrlD) {
  platform::ProviderContainer container;
  (void)container.read(debugLogProvider);
  for (int i = 0; i < 305; ++i)
    AppLogger::info(QStringLiteral("entry %1").arg(i), {.sourceType = LogSourceType::system});
  const auto entries = container.read(debugLogProvider);
  ASSERT_EQ(entries.size(), 300u);
  EXPECT_EQ(entries.front().message, "entry 304");
  EXPECT_EQ(entries.back().message, "entry 5");
  container.notifier(debugLogProvider).clear();
  EXPECT_TRUE(container.read(debugLogProvider).empty());

  EXPECT_TRUE(isDebugConsoleShortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_D)));
  EXPECT_TRUE(isDebugConsoleShortcut(QKeyCombination(Qt::MetaModifier, Qt::Key_D)));
  EXPECT_FALSE(isDebugConsoleShortcut(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_D)));
  EXPECT_FALSE(isDebugConsoleShortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_E)));
  EXPECT_TRUE(toggleDebugConsole(container));
  EXPECT_FALSE(toggleDebugConsole(container));
  EXPECT_EQ(toggledLevel(allDebugLogLevels(), LogLevel::debug).count(LogLevel::debug), 0u);
}

}  // namespace
}  // namespace velmora::test
