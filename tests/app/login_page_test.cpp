/*
 * Exercises the login page, and in two tests the confirmation page too, on SignInFixture and its
 * fake backend. Most pages are built straight on the provider container and filled through
 * typeInto. Faults set on backend endpoints shape each answer, while httpCalls and the request
 * recorder count what was sent. The checks cover gating by the start-up authentication state,
 * failure texts, single submission, form values kept across pages, keyboard order, the password
 * toggle's layout, window buttons over the host channel, localisation, the full two-page sign-in
 * and very long service texts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "core/services/system/host_messenger.h"
#include "core/services/system/window_control.h"
#include "core/auth/presentation/templates/auth_template.h"
#include "core/providers/app_localizations_provider.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "platform/channel/method_channel.h"
#include "shared/components/email_field.h"
#include "shared/components/password_field.h"
#include "sign_in_test_support.h"

using namespace velmora;
using velmora::test::SignInFixture;

namespace {

// Clearing first matters when one page is reused for several cases in a loop; keyClicks alone
// would append to the earlier text.
void typeInto(LabeledTextField* field, const QString& text) {
  field->lineEdit()->clear();
  QTest::keyClicks(field->lineEdit(), text);
}

}  // namespace

// Adds nothing; every helper comes from SignInFixture.
class LoginPageTest : public SignInFixture {};

// While the start-up check runs the button waits; once it settles the page can be used.
TEST_F(LoginPageTest, ButtonWaitsForTheStartUpCheck) {
  // Built before settleSignedOut, so the page sees the start-up check still in the loading state.
  LoginPage page(&container());
  EXPECT_TRUE(std::holds_alternative<AuthLoading>(auth()));
  EXPECT_FALSE(page.submitButton()->isEnabled());
  EXPECT_TRUE(CircularProgressIndicator::isButtonBusy(page.submitButton()));
  // A submit while the state is loading is ignored, so no login request reaches the backend.
  page.submit();
  EXPECT_EQ(httpCalls("/api/Auth/login"), 0u) << "no login while the state is loading";

  // Once the state settles as signed out, the page's button becomes usable without the page being
  // rebuilt.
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
  // Three failure paths. A wrong password is answered normally by the fake backend. An HTTP 500
  // has its raw body appended after the status line. A 401 JSON rejection with an empty message
  // falls back to the generic invalid-credentials text.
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
    // Faults are cleared every round, so one case's fault never carries into the next.
    backend().faults().clearAll();
    if (c.fault) backend().faults().setHttpFault("/api/Auth/login", *c.fault);
    typeInto(page.userNameField(), test::kAnna);
    typeInto(page.passwordField(), c.password);
    QTest::mouseClick(page.submitButton(), Qt::LeftButton);
    // isSubmitting turns true at once on the click, before any answer arrives.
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
  // The 400 ms delay keeps the first call open while a second submit and the Enter key are tried.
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
  // Neither this submit nor the Enter below may start a second request while the first one runs.
  page.submit();
  QTest::keyClick(page.passwordField()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return !page.isSubmitting(); }));
  container().flush();
  const auto requests = backend().recorder().httpRequests("/api/Auth/login");
  ASSERT_EQ(requests.size(), 1u);
  // The recorded body holds the user name without the spaces typed around it.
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

// Focus starts in the user name; Enter there moves to the password, Tab order follows the form,
// with the show/hide toggle between the password and the button.
TEST_F(LoginPageTest, KeyboardMovesThroughTheForm) {
  settleSignedOut();
  LoginPage page(&container());
  page.show();
  // The window must be active for hasFocus to report true.
  QApplication::setActiveWindow(&page);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  // The show/hide toggle is a focusable tool button, so it sits in the tab chain between the
  // password field and the submit button.
  QToolButton* toggle = page.passwordField()->suffixButton();
  EXPECT_TRUE(page.userNameField()->lineEdit()->hasFocus());
  QTest::keyClick(page.userNameField()->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(page.passwordField()->lineEdit()->hasFocus());
  QTest::keyClick(page.passwordField()->lineEdit(), Qt::Key_Tab);
  EXPECT_TRUE(toggle->hasFocus());
  // Space on the focused toggle reveals the password, switching the echo mode to Normal.
  QTest::keyClick(toggle, Qt::Key_Space);
  EXPECT_FALSE(page.passwordField()->isObscured());
  EXPECT_EQ(page.passwordField()->lineEdit()->echoMode(), QLineEdit::Normal);
  QTest::keyClick(toggle, Qt::Key_Tab);
  EXPECT_TRUE(page.submitButton()->hasFocus());
  // Three Backtabs walk back from the button through the toggle and the password field to the user
  // name.
  QTest::keyClick(page.submitButton(), Qt::Key_Backtab);
  QTest::keyClick(toggle, Qt::Key_Backtab);
  QTest::keyClick(page.passwordField()->lineEdit(), Qt::Key_Backtab);
  EXPECT_TRUE(page.userNameField()->lineEdit()->hasFocus());
  QTest::keyClick(page.userNameField()->lineEdit(), Qt::Key_Tab);
  EXPECT_TRUE(page.passwordField()->lineEdit()->hasFocus());
  // None of these keys submitted the form; Enter in the user name field only moved the focus.
  EXPECT_EQ(httpCalls("/api/Auth/login"), 0u);
}

// The show/hide toggle sits inside the password field at its trailing end, so both fields are
// equally wide, and typed text never runs under it.
TEST_F(LoginPageTest, BothFieldsAreEquallyWideWithTheToggleInside) {
  settleSignedOut();
  LoginPage page(&container());
  // A fixed size gives both fields a settled layout before their geometry is compared.
  page.resize(900, 700);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QLineEdit* userName = page.userNameField()->lineEdit();
  QLineEdit* password = page.passwordField()->lineEdit();
  QToolButton* toggle = page.passwordField()->suffixButton();
  EXPECT_EQ(password->width(), userName->width());
  EXPECT_EQ(password->mapTo(&page, QPoint(0, 0)).x(), userName->mapTo(&page, QPoint(0, 0)).x());
  // The toggle's parent is the line edit itself, which is why both fields keep the same width and
  // left edge.
  ASSERT_EQ(toggle->parentWidget(), password);
  EXPECT_TRUE(toggle->isVisible());
  EXPECT_TRUE(password->rect().contains(toggle->geometry()));
  // The toggle's centre lies in the right half of the field, that is, at its trailing end.
  EXPECT_GT(toggle->geometry().center().x(), password->width() / 2);
  // The right text margin covers at least the span from the toggle's left edge to the field's
  // right edge. For example, a 400 px field whose toggle starts at x=368 needs a margin of 32 or
  // more.
  EXPECT_GE(password->textMargins().right(), password->width() - toggle->geometry().left());
}

// Both sign-in pages carry the window's own buttons in their title bar (the window has no frame),
// drawn and working: each asks the host's window channel for its action.
TEST_F(LoginPageTest, TheTitleBarsWindowButtonsShowAndDriveTheWindow) {
  settleSignedOut();
  platform::MethodMessenger messenger;
  QStringList calls;
  bool maximized = false;
  // The handler records every method name and answers isMaximized from the local flag, so the test
  // decides what the maximize button sees.
  platform::MethodChannel(QString::fromLatin1(WindowControl::kChannel), messenger)
      .setMethodCallHandler([&](const platform::MethodCall& call) {
        calls << call.method;
        if (call.method == QLatin1String("isMaximized")) return platform::MethodResult::success(maximized);
        return platform::MethodResult::success();
      });
  HostMessenger::set(&messenger);
  // The guard's destructor clears HostMessenger on every way out of the test, a failed ASSERT
  // included.
  struct Reset {
    ~Reset() { HostMessenger::set(nullptr); }
  } reset;

  LoginPage login(&container());
  LoginConfirmationPage confirmation(&container());
  // The same checks run on both sign-in pages, since each carries its own title bar.
  for (QWidget* page : {static_cast<QWidget*>(&login), static_cast<QWidget*>(&confirmation)}) {
    SCOPED_TRACE(page->objectName().toStdString());
    page->resize(1000, 700);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    auto* bar = page->findChild<DesktopTitleBar*>();
    ASSERT_NE(bar, nullptr);
    for (QToolButton* button : {bar->closeButton(), bar->minimizeButton(), bar->maximizeButton()}) {
      SCOPED_TRACE(button->objectName().toStdString());
      EXPECT_TRUE(button->isVisible());
      // The mark is drawn: some pixels of the icon are not transparent.
      const QImage mark = button->icon().pixmap(button->iconSize()).toImage();
      bool drawn = false;
      // The scan stops at the first pixel with non-zero alpha, proving the icon is painted and not
      // an empty pixmap.
      for (int y = 0; y < mark.height() && !drawn; ++y)
        for (int x = 0; x < mark.width() && !drawn; ++x) drawn = qAlpha(mark.pixel(x, y)) > 0;
      EXPECT_TRUE(drawn);
    }
    calls.clear();
    // With the flag false, the first maximize click asks isMaximized and then calls maximize; once
    // the flag is true, the second click calls unmaximize, giving the six calls checked below.
    maximized = false;
    bar->minimizeButton()->click();
    bar->maximizeButton()->click();
    maximized = true;
    bar->maximizeButton()->click();
    bar->closeButton()->click();
    // The calls may arrive through the event loop, so it is pumped until six are recorded or two
    // seconds pass.
    ASSERT_TRUE(pumpUntil([&] { return calls.size() >= 6; }, 2000)) << calls.join(", ").toStdString();
    EXPECT_EQ(calls,
              (QStringList{"minimize", "isMaximized", "maximize", "isMaximized", "unmaximize", "close"}));
    // Hidden so the next page is checked on its own.
    page->hide();
  }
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
    // Switching the locale and then flushing must relabel the already built page; no new page is
    // made.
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
  // Counts every arrival at /dashboard, so any repeated navigation would show up as more than one
  // visit.
  QObject::connect(&r, &platform::Router::locationChanged, [&](const QString& location) {
    if (location == QStringLiteral("/dashboard")) ++dashboardVisits;
  });
  auto* login = shownPage<LoginPage>();
  ASSERT_NE(login, nullptr);
  typeInto(login->userNameField(), test::kAnna);
  typeInto(login->passwordField(), test::kAnnaPassword);
  // Enter in the password field submits the login form.
  QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return r.location() == QStringLiteral("/login-confirmation"); }));

  auto* confirmation = shownPage<LoginConfirmationPage>();
  ASSERT_NE(confirmation, nullptr);
  EXPECT_FALSE(confirmation->showsReviewerPanel());
  QTest::keyClicks(confirmation->codeField()->lineEdit(), test::kAnnaCode);
  // The known code alone enables confirm, since the awaiting state supplies the user to confirm
  // for.
  EXPECT_TRUE(confirmation->confirmButton()->isEnabled());
  QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return r.location() == QStringLiteral("/dashboard"); }));
  EXPECT_TRUE(std::holds_alternative<AuthAuthenticated>(auth()));
  EXPECT_TRUE(QCoro::waitFor(repository_->getAccessToken()).has_value());
  // Further rebuilds do not navigate again: whatever they queue runs here, without waiting.
  for (int round = 0; round < 3; ++round) {
    container().flush();
    platform::pumpAfterFrame();
    QCoreApplication::processEvents();
  }
  // The three rounds above ran all queued work, yet the dashboard was reached only once.
  EXPECT_EQ(dashboardVisits, 1);
}

// A rejection whose message runs to megabytes shows only the beginning of it, as plain text, and
// leaves the page usable for the next try.
TEST_F(LoginPageTest, AHugeServiceMessageIsShownShortened) {
  // The message begins with HTML tags, so the plain-text check below proves the markup is shown as
  // characters.
  const QString huge = QStringLiteral("<b>Gesperrt</b> ") + QString(2 * 1024 * 1024, QLatin1Char('w'));
  const QByteArray body =
      QJsonDocument(QJsonObject{{"isSuccess", false}, {"message", huge}, {"userId", 0}, {"userName", ""}})
          .toJson(QJsonDocument::Compact);
  settleSignedOut();
  backend().faults().setHttpFault("/api/Auth/login",
                                  fake::HttpFault{.status = 401, .body = body.toStdString(), .times = 1});
  LoginPage page(&container());
  page.resize(900, 700);
  page.show();
  typeInto(page.userNameField(), test::kAnna);
  typeInto(page.passwordField(), test::kAnnaPassword);
  page.submit();
  // Two megabytes of JSON take a while through the sanitizers on a busy machine.
  ASSERT_TRUE(pumpUntil([&] { return !page.isSubmitting(); }, 30000));
  container().flush();
  ASSERT_TRUE(std::holds_alternative<AuthFailure>(auth()));
  const QString shown = page.errorLabel()->text();
  EXPECT_FALSE(page.errorLabel()->isHidden());
  EXPECT_LE(shown.size(), kShownServerTextLimit);
  // The shortened text keeps its start, the literal tags included.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("<b>Gesperrt</b> www")));
  EXPECT_EQ(page.errorLabel()->textFormat(), Qt::PlainText) << "the service's text is not markup";
  EXPECT_TRUE(page.submitButton()->isEnabled());

  // The next try goes through.
  page.submit();
  // The retry uses the same typed credentials, now without the fault.
  ASSERT_TRUE(pumpUntil([&] { return !page.isSubmitting(); }));
  EXPECT_TRUE(std::holds_alternative<AuthAwaitingConfirmation>(auth()));
}
