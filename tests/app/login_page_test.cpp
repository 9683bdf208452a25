#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "core/auth/presentation/templates/auth_template.h"
#include "core/providers/app_localizations_provider.h"
#include "core/widgets/circular_progress_indicator.h"
#include "shared/components/email_field.h"
#include "shared/components/password_field.h"
#include "sign_in_test_support.h"

using namespace velmora;
using velmora::test::SignInFixture;

namespace {

void typeInto(LabeledTextField* field, const QString& text) {
  field->lineEdit()->clear();
  QTest::keyClicks(field->lineEdit(), text);
}

}  // namespace

class LoginPageTest : public SignInFixture {};

// While the start-up check runs the button waits; once it settles the page can be used.
TEST_F(LoginPageTest, ButtonWaitsForTheStartUpCheck) {
  LoginPage page(&container());
  EXPECT_TRUE(std::holds_alternative<AuthLoading>(auth()));
  EXPECT_FALSE(page.submitButton()->isEnabled());
  EXPECT_TRUE(CircularProgressIndicator::isButtonBusy(page.submitButton()));
  page.submit();
  EXPECT_EQ(httpCalls("/api/Auth/login"), 0u) << "no login while the state is loading";

  settleSignedOut();
  container().flush();
  EXPECT_TRUE(page.submitButton()->isEnabled());
  EXPECT_EQ(page.submitButton()->text(), QStringLiteral("Anmelden"));
  EXPECT_EQ(page.frame()->title(), QStringLiteral("Anmelden"));
  EXPECT_TRUE(page.errorLabel()->isHidden());
}

// Every failed sign-in shows the failure text of the authentication state under the fields.
TEST_F(LoginPageTest, ShowsTheFailureTextOfTheService) {
  struct Case {
    const char* name;
    std::optional<fake::HttpFault> fault;
    QString password;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"wrong password", std::nullopt, QStringLiteral("falsch"),
       QStringLiteral("Benutzername oder Passwort ist falsch.")},
      {"server error", fake::HttpFault{.status = 500, .body = "kaputt"}, test::kAnnaPassword,
       QStringLiteral("Login fehlgeschlagen. HTTP 500\nkaputt")},
      {"rejected without a message",
       fake::HttpFault{.status = 401,
                       .body = R"({"isSuccess":false,"message":"","userId":0,"userName":"x",)"
                               R"("password":"","confirmationCode":"","applicationInstallationId":"",)"
                               R"("applicationInstallationVersion":"","applicationInstallationType":"",)"
                               R"("deviceinfoType":"","deviceinfoOperatingSystem":""})"},
       test::kAnnaPassword, QStringLiteral("Ungültige Anmeldedaten")},
  };
  settleSignedOut();
  LoginPage page(&container());
  page.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend().faults().clearAll();
    if (c.fault) backend().faults().setHttpFault("/api/Auth/login", *c.fault);
    typeInto(page.userNameField(), test::kAnna);
    typeInto(page.passwordField(), c.password);
    QTest::mouseClick(page.submitButton(), Qt::LeftButton);
    ASSERT_TRUE(page.isSubmitting());
    ASSERT_TRUE(pumpUntil([&] { return !page.isSubmitting(); }));
    container().flush();
    ASSERT_TRUE(std::holds_alternative<AuthFailure>(auth()));
    EXPECT_FALSE(page.errorLabel()->isHidden());
    EXPECT_EQ(page.errorLabel()->text(), c.expected);
    EXPECT_TRUE(page.submitButton()->isEnabled());
  }
}

// A second submit while the first call runs sends nothing; the user name is sent trimmed.
TEST_F(LoginPageTest, BusyWhileTheCallRunsAndSendsOnce) {
  settleSignedOut();
  backend().faults().setHttpFault("/api/Auth/login",
                                  fake::HttpFault{.delay = std::chrono::milliseconds(400)});
  LoginPage page(&container());
  page.show();
  typeInto(page.userNameField(), QStringLiteral("  anna.muster "));
  typeInto(page.passwordField(), QStringLiteral("falsch"));
  page.submit();
  EXPECT_TRUE(page.isSubmitting());
  EXPECT_FALSE(page.submitButton()->isEnabled());
  EXPECT_TRUE(CircularProgressIndicator::isButtonBusy(page.submitButton()));
  page.submit();
  QTest::keyClick(page.passwordField()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return !page.isSubmitting(); }));
  container().flush();
  const auto requests = backend().recorder().httpRequests("/api/Auth/login");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].body.contains("\"username\":\"anna.muster\"")) << requests[0].body.toStdString();
  EXPECT_TRUE(page.submitButton()->isEnabled());
  EXPECT_FALSE(CircularProgressIndicator::isButtonBusy(page.submitButton()));
}

// The typed values live in the form state, so a page built again shows them.
TEST_F(LoginPageTest, TypedValuesSurviveTheNextPage) {
  settleSignedOut();
  {
    LoginPage page(&container());
    typeInto(page.userNameField(), QStringLiteral("anna"));
    typeInto(page.passwordField(), QStringLiteral("geheim"));
  }
  EXPECT_EQ(container().read(loginFormProvider),
            (LoginFormState{QStringLiteral("anna"), QStringLiteral("geheim")}));
  LoginPage again(&container());
  EXPECT_EQ(again.userNameField()->lineEdit()->text(), QStringLiteral("anna"));
  EXPECT_EQ(again.passwordField()->lineEdit()->text(), QStringLiteral("geheim"));
}

// Focus starts in the user name; Enter there moves to the password, Tab order follows the form.
TEST_F(LoginPageTest, KeyboardMovesThroughTheForm) {
  settleSignedOut();
  LoginPage page(&container());
  page.show();
  QApplication::setActiveWindow(&page);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  EXPECT_TRUE(page.userNameField()->lineEdit()->hasFocus());
  QTest::keyClick(page.userNameField()->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(page.passwordField()->lineEdit()->hasFocus());
  QTest::keyClick(page.passwordField()->lineEdit(), Qt::Key_Tab);
  EXPECT_TRUE(page.submitButton()->hasFocus());
  QTest::keyClick(page.submitButton(), Qt::Key_Backtab);
  QTest::keyClick(page.passwordField()->lineEdit(), Qt::Key_Backtab);
  EXPECT_TRUE(page.userNameField()->lineEdit()->hasFocus());
  QTest::keyClick(page.userNameField()->lineEdit(), Qt::Key_Tab);
  EXPECT_TRUE(page.passwordField()->lineEdit()->hasFocus());
  EXPECT_EQ(httpCalls("/api/Auth/login"), 0u);
}

TEST_F(LoginPageTest, TitleAndLabelFollowTheLanguage) {
  settleSignedOut();
  LoginPage page(&container());
  struct Case {
    QLocale::Language language;
    QString title, label;
  };
  for (const Case& c :
       {Case{QLocale::English, "Sign in", "Username"},
        Case{QLocale::French, "Se connecter", "Nom d'utilisateur"},
        Case{QLocale::Italian, "Accedi", "Nome utente"}, Case{QLocale::German, "Anmelden", "Benutzername"}}) {
    container().notifier(appLocaleProvider).setLocale(QLocale(c.language));
    container().flush();
    EXPECT_EQ(page.frame()->title(), c.title);
    EXPECT_EQ(page.submitButton()->text(), c.title);
    EXPECT_EQ(page.userNameField()->label(), c.label);
  }
}

// The whole sign-in on the fake backend: user name and password on the login page, then the
// code on the confirmation page, which goes to the dashboard once.
TEST_F(LoginPageTest, SignsInThroughBothPagesWithTheCode) {
  settleSignedOut();
  auto& r = router();
  int dashboardVisits = 0;
  QObject::connect(&r, &platform::Router::locationChanged, [&](const QString& location) {
    if (location == QStringLiteral("/dashboard")) ++dashboardVisits;
  });
  auto* login = shownPage<LoginPage>();
  ASSERT_NE(login, nullptr);
  typeInto(login->userNameField(), test::kAnna);
  typeInto(login->passwordField(), test::kAnnaPassword);
  QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return r.location() == QStringLiteral("/login-confirmation"); }));

  auto* confirmation = shownPage<LoginConfirmationPage>();
  ASSERT_NE(confirmation, nullptr);
  EXPECT_FALSE(confirmation->showsReviewerPanel());
  QTest::keyClicks(confirmation->codeField()->lineEdit(), test::kAnnaCode);
  EXPECT_TRUE(confirmation->confirmButton()->isEnabled());
  QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return r.location() == QStringLiteral("/dashboard"); }));
  EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(auth()));
  EXPECT_TRUE(QCoro::waitFor(repository_->getAccessToken()).has_value());
  // Further rebuilds do not navigate again.
  container().flush();
  platform::pumpAfterFrame();
  QTest::qWait(50);
  EXPECT_EQ(dashboardVisits, 1);
}
