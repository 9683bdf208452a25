/*
 * Drives the login confirmation page through SignInFixture, which signs a user in up to the point
 * where a code is awaited. The page is then opened on a fake clock, so the one-minute countdown
 * can be stepped in exact milliseconds. openFor returns the page and also keeps it in page_, which
 * lets countdown() and advance() reach it without the caller passing it. advance moves the clock
 * and then flushes the container, so the page is up to date before any label is read. The tests
 * cover expiry, asking for a new code, when confirm is allowed, wrong and malformed answers, very
 * long service texts, the reviewer skip and going back.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "core/auth/presentation/templates/auth_template.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "shared/components/labeled_text_field.h"
#include "sign_in_test_support.h"

using namespace velmora;
using velmora::test::SignInFixture;

class LoginConfirmationPageTest : public SignInFixture {
 protected:
  // A page for a code awaited by `user`, on a virtual clock standing at the moment the code was sent.
  LoginConfirmationPage& openFor(const QString& user, const QString& password) {
    // The fixture brings the authentication state to AuthAwaitingConfirmation for these
    // credentials; the expiry time it reports anchors the fake clock below.
    const AuthAwaitingConfirmation waiting = awaitCode(user, password);
    EXPECT_TRUE(waiting.codeExpiresAt.has_value());
    // Sixty seconds before expiry is the instant the code was sent, which is why every page opened
    // this way first reads 01:00.
    clock_ = std::make_unique<platform::FakeClock>(waiting.codeExpiresAt->addSecs(-60));
    // The router is opened straight at the confirmation route with this clock; only the page it
    // shows is used, not the router reference.
    auto& r = router(QStringLiteral("/login-confirmation"), clock_.get());
    (void)r;
    // Kept in page_ so countdown() can read the label without the page being passed in.
    page_ = shownPage<LoginConfirmationPage>();
    EXPECT_NE(page_, nullptr);
    return *page_;
  }
  QString countdown() { return page_->countdownLabel()->text(); }
  // Moving the fake clock alone is not enough: the flush afterwards lets the page's pending
  // updates run before assertions read it.
  void advance(int ms) {
    clock_->advance(ms);
    container().flush();
  }

  // Only its raw pointer goes to the router, so the fixture keeps the clock alive for the whole
  // test.
  std::unique_ptr<platform::FakeClock> clock_;
  LoginConfirmationPage* page_ = nullptr;
};

// The countdown runs in whole seconds; at 00:00 the code is cleared and a new one can be asked for.
TEST_F(LoginConfirmationPageTest, CountdownExpiresTheCodeAndANewCodeRestartsIt) {
  auto& page = openFor(test::kAnna, test::kAnnaPassword);
  EXPECT_EQ(page.frame()->title(), QStringLiteral("Login bestätigen"));
  EXPECT_EQ(countdown(), QStringLiteral("Code gültig für 01:00"));
  // Two digits are typed before expiry so the check after the loop can prove that expiry clears a
  // partly typed code.
  QTest::keyClicks(page.codeField()->lineEdit(), QStringLiteral("12"));
  struct Step {
    int advanceMs;
    QString shown;
    bool expired;
  };
  // The steps add up: 1 s shows 00:59, 58 s more shows 00:01, and the last 1 s reaches exactly 60
  // s, where 00:00 is shown and isExpired first turns true.
  for (const Step& s : {Step{1000, "00:59", false}, Step{58000, "00:01", false}, Step{1000, "00:00", true}}) {
    advance(s.advanceMs);
    EXPECT_EQ(countdown(), QStringLiteral("Code gültig für ") + s.shown);
    EXPECT_EQ(page.isExpired(), s.expired);
  }
  EXPECT_TRUE(page.codeField()->lineEdit()->text().isEmpty()) << "the expired code is cleared";
  EXPECT_FALSE(page.codeField()->isEnabled());
  EXPECT_TRUE(page.confirmButton()->isHidden());
  EXPECT_FALSE(page.newCodeButton()->isHidden());
  EXPECT_TRUE(page.newCodeButton()->isEnabled());

  // Counted before the click, so the check below sees exactly one new login call caused by asking
  // for a new code.
  const auto loginsBefore = httpCalls("/api/Auth/login");
  QTest::mouseClick(page.newCodeButton(), Qt::LeftButton);
  // The busy indicator appears at once on the click, before the request has answered.
  EXPECT_TRUE(CircularProgressIndicator::isButtonBusy(page.newCodeButton()));
  ASSERT_TRUE(pumpUntil([&] { return !CircularProgressIndicator::isButtonBusy(page.newCodeButton()); }));
  container().flush();
  EXPECT_EQ(httpCalls("/api/Auth/login"), loginsBefore + 1) << "the login is repeated with the form's values";
  // The new code counts from the current fake time, so the countdown is back at 01:00 although the
  // clock was never moved back.
  EXPECT_EQ(countdown(), QStringLiteral("Code gültig für 01:00"));
  EXPECT_FALSE(page.isExpired());
  EXPECT_TRUE(page.codeField()->isEnabled());
  EXPECT_FALSE(page.confirmButton()->isHidden());
}

// A failed new-code request keeps the old countdown (still expired) and shows the service's text.
TEST_F(LoginConfirmationPageTest, FailedNewCodeRequestKeepsTheExpiredCountdown) {
  auto& page = openFor(test::kAnna, test::kAnnaPassword);
  // A wrong password in the login form makes the repeated login fail, because a new code is asked
  // for with the form's values.
  container().notifier(loginFormProvider).setState(LoginFormState{test::kAnna, QStringLiteral("falsch")});
  // A full 60 s takes the page straight to expiry, where requestNewCode is allowed.
  advance(60000);
  // Captured so the check after the failure can prove the send time, and with it the countdown,
  // stayed unchanged.
  const QDateTime sentAt = page.sentAt();
  page.requestNewCode();
  ASSERT_TRUE(pumpUntil([&] { return !CircularProgressIndicator::isButtonBusy(page.newCodeButton()); }));
  container().flush();
  EXPECT_EQ(page.sentAt(), sentAt);
  EXPECT_TRUE(page.isExpired());
  EXPECT_TRUE(page.newCodeButton()->isEnabled());
  EXPECT_EQ(page.errorLabel()->text(), QStringLiteral("Benutzername oder Passwort ist falsch."));
}

// The confirm button needs a non-blank code; a code sent at the instant of expiry is not sent.
TEST_F(LoginConfirmationPageTest, ConfirmNeedsACodeWithinItsValidity) {
  auto& page = openFor(test::kAnna, test::kAnnaPassword);
  struct Case {
    QString typed;
    bool enabled;
  };
  // Only whitespace counts as blank; spaces around real digits do not keep the button disabled.
  for (const Case& c : {Case{"   ", false}, Case{"", false}, Case{" 123456 ", true}}) {
    page.codeField()->lineEdit()->setText(c.typed);
    EXPECT_EQ(page.confirmButton()->isEnabled(), c.enabled) << c.typed.toStdString();
  }
  // The clock jumps to the exact expiry instant without advance(), so no flush has run and the
  // page has not noticed yet; submit itself must see the expiry, clear the code and send nothing.
  clock_->setNow(page.sentAt().addSecs(60));  // no tick yet: the page still shows a valid code
  EXPECT_FALSE(page.isExpired());
  page.submit();
  EXPECT_TRUE(page.isExpired());
  EXPECT_EQ(httpCalls("/api/Auth/loginconfirmation"), 0u);
  EXPECT_TRUE(page.codeField()->lineEdit()->text().isEmpty());
}

// A wrong code returns to the waiting state with the service's text; the countdown goes on.
TEST_F(LoginConfirmationPageTest, WrongCodeShowsTheMessageAndKeepsTheCountdown) {
  auto& page = openFor(test::kAnna, test::kAnnaPassword);
  // Ten seconds in, the countdown after the failed check must read 00:50, which shows the time
  // kept running through the request.
  advance(10000);
  // The 300 ms delay keeps the request open long enough to see the loading state and the locked
  // controls.
  backend().faults().setHttpFault("/api/Auth/loginconfirmation",
                                  fake::HttpFault{.delay = std::chrono::milliseconds(300)});
  QTest::keyClicks(page.codeField()->lineEdit(), QStringLiteral("000000"));
  // Enter in the code field submits the same way the confirm button does.
  QTest::keyClick(page.codeField()->lineEdit(), Qt::Key_Return);
  container().flush();
  EXPECT_TRUE(std::holds_alternative<AuthLoading>(auth()));
  EXPECT_FALSE(page.codeField()->isEnabled()) << "no typing while the code is checked";
  EXPECT_TRUE(CircularProgressIndicator::isButtonBusy(page.confirmButton()));
  EXPECT_FALSE(page.backButton()->isEnabled());
  // A wrong code leads back to the waiting state, not to AuthFailure.
  ASSERT_TRUE(pumpUntilState<AuthAwaitingConfirmation>());
  container().flush();
  EXPECT_EQ(page.errorLabel()->text(), QStringLiteral("Der Bestätigungscode ist ungültig."));
  EXPECT_FALSE(page.errorLabel()->isHidden());
  EXPECT_EQ(countdown(), QStringLiteral("Code gültig für 00:50"));
  EXPECT_TRUE(page.codeField()->isEnabled());
}

// The reviewer panel appears only for the exact reviewer user name (a setting, "appreviewer" by default).
TEST_F(LoginConfirmationPageTest, ReviewerPanelOnlyForTheExactName) {
  EXPECT_EQ(LoginConfirmationPage::reviewerUserName(), QStringLiteral("appreviewer"));
  struct Case {
    const char* name;
    std::optional<QString> setting;
    QString user, password;
    bool panel;
  };
  // The third case stores the name in a different letter case and expects no panel, so the match
  // is case-sensitive; the fourth shows the setting replaces the default name.
  const std::vector<Case> cases = {
      {"reviewer by default", std::nullopt, test::kReviewer, test::kReviewerPassword, true},
      {"other user by default", std::nullopt, test::kAnna, test::kAnnaPassword, false},
      {"setting in other letter case", QStringLiteral("Anna.Muster"), test::kAnna, test::kAnnaPassword,
       false},
      {"setting names the user", test::kAnna, test::kAnna, test::kAnnaPassword, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setting) {
      QSettings().setValue(LoginConfirmationPage::kReviewerUserNameKey, *c.setting);
    } else {
      QSettings().remove(LoginConfirmationPage::kReviewerUserNameKey);
    }
    // Each case starts clean: a new router, and if the previous case left a code awaited, that
    // confirmation is cancelled so openFor can sign in again.
    router_.reset();
    if (std::holds_alternative<AuthAwaitingConfirmation>(auth())) notifier().cancelLoginConfirmation();
    auto& page = openFor(c.user, c.password);
    EXPECT_EQ(page.showsReviewerPanel(), c.panel);
    if (c.panel) {
      // The greeting upper-cases only the first letter of the user name and keeps the rest as
      // given, followed by a waving-hand emoji.
      EXPECT_EQ(page.greetingLabel()->text(), QStringLiteral("Hello ") + c.user.left(1).toUpper() +
                                                  c.user.mid(1) + QStringLiteral(" \U0001F44B"));
    }
  }
}

TEST_F(LoginConfirmationPageTest, ReviewerSkipsTheCodeAndReachesTheDashboard) {
  auto& page = openFor(test::kReviewer, test::kReviewerPassword);
  ASSERT_TRUE(page.showsReviewerPanel());
  // The skip button on the reviewer panel confirms without any code being typed.
  QTest::mouseClick(page.skipButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return router_->location() == QStringLiteral("/dashboard"); }));
  EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(auth()));
}

// A skip refused by the service ends in the failure state, whose text the page shows; going back
// then does nothing because the code is no longer awaited.
TEST_F(LoginConfirmationPageTest, RefusedSkipShowsTheFailureAndBackNeedsTheWaitingState) {
  auto& page = openFor(test::kAnna, test::kAnnaPassword);
  // skip() is called directly for an ordinary user, whose skip the fake service refuses.
  page.skip();
  ASSERT_TRUE(pumpUntilState<AuthFailure>());
  container().flush();
  EXPECT_EQ(page.errorLabel()->text(), QStringLiteral("Skip fehlgeschlagen"));
  page.backToLogin();
  EXPECT_EQ(router_->location(), QStringLiteral("/login-confirmation"));
  EXPECT_TRUE(std::holds_alternative<AuthFailure>(auth()));
}

TEST_F(LoginConfirmationPageTest, BackToLoginLeavesTheWaitingState) {
  auto& page = openFor(test::kAnna, test::kAnnaPassword);
  QTest::mouseClick(page.backButton(), Qt::LeftButton);
  EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(auth()));
  EXPECT_EQ(router_->location(), QStringLiteral("/"));
}

// Without a waiting state the countdown starts when the page is made.
TEST_F(LoginConfirmationPageTest, WithoutAWaitingStateTheCountdownStartsNow) {
  // Signed out first, so no awaiting state exists; the page is then built directly on the
  // container with a fixed clock instead of through the router.
  settleSignedOut();
  platform::FakeClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
  LoginConfirmationPage page(&container(), &clock);
  EXPECT_EQ(page.sentAt(), clock.now());
  EXPECT_EQ(page.countdownLabel()->text(), QStringLiteral("Code gültig für 01:00"));
  page.codeField()->lineEdit()->setText(QStringLiteral("123456"));
  EXPECT_FALSE(page.confirmButton()->isEnabled()) << "no user id to confirm for";
  // No flush is needed here: 30 s later the label reads 00:30, so the label follows the clock
  // passed to the page.
  clock.advance(30000);
  EXPECT_EQ(page.countdownLabel()->text(), QStringLiteral("Code gültig für 00:30"));
}

// A confirmation answer that says success without tokens is a failed confirmation: the page stays,
// shows its failure text, and nothing is stored.
TEST_F(LoginConfirmationPageTest, ASuccessWithoutTokensIsAFailedConfirmation) {
  auto& page = openFor(test::kAnna, test::kAnnaPassword);
  backend().faults().setHttpFault("/api/Auth/loginconfirmation",
                                  fake::HttpFault{.status = 200, .body = R"({"isSuccess":true})"});
  QTest::keyClicks(page.codeField()->lineEdit(), test::kAnnaCode);
  page.submit();
  ASSERT_TRUE(std::holds_alternative<AuthLoading>(auth()));
  ASSERT_TRUE(pumpUntilState<AuthAwaitingConfirmation>());
  container().flush();
  // One after-frame pass runs, so any navigation the page queued would already have happened
  // before the route is checked.
  platform::pumpAfterFrame();
  ASSERT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(auth()));
  EXPECT_EQ(page.errorLabel()->text(), QStringLiteral("Bestätigung fehlgeschlagen"));
  EXPECT_EQ(router_->location(), QStringLiteral("/login-confirmation"));
  // The token reads and the store read go straight to the repository and the store, so they show
  // that nothing from the failed confirmation was kept.
  EXPECT_FALSE(QCoro::waitFor(repository_->getAccessToken()).has_value());
  EXPECT_FALSE(QCoro::waitFor(repository_->getRefreshToken()).has_value());
  EXPECT_FALSE(QCoro::waitFor(store_->read(QStringLiteral("installation_id"))).has_value());
  // Polled because the button becomes enabled again only after the answer has been handled.
  EXPECT_TRUE(pumpUntil([&] { return page.confirmButton()->isEnabled(); })) << "the code can be sent again";
}

// A rejected code whose message runs to megabytes shows only its beginning.
TEST_F(LoginConfirmationPageTest, AHugeServiceMessageIsShownShortened) {
  auto& page = openFor(test::kAnna, test::kAnnaPassword);
  // About two million 'q' characters (2 × 1024 × 1024) after a short prefix, far beyond
  // kShownServerTextLimit.
  const QString huge = QStringLiteral("Code falsch: ") + QString(2 * 1024 * 1024, QLatin1Char('q'));
  backend().faults().setHttpFault(
      "/api/Auth/loginconfirmation",
      fake::HttpFault{.status = 401,
                      .body = QJsonDocument(QJsonObject{{"isSuccess", false}, {"message", huge}})
                                  .toJson(QJsonDocument::Compact)
                                  .toStdString()});
  QTest::keyClicks(page.codeField()->lineEdit(), QStringLiteral("000000"));
  page.submit();
  ASSERT_TRUE(std::holds_alternative<AuthLoading>(auth()));
  // Two megabytes of JSON take a while through the sanitizers on a busy machine.
  ASSERT_TRUE(pumpUntilState<AuthAwaitingConfirmation>(60000));
  container().flush();
  const QString shown = page.errorLabel()->text();
  EXPECT_LE(shown.size(), kShownServerTextLimit);
  // The cut keeps the start of the message, prefix included.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Code falsch: qqq")));
  // Plain text format makes the label show the service's text literally.
  EXPECT_EQ(page.errorLabel()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(pumpUntil([&] { return page.confirmButton()->isEnabled(); }));
}
