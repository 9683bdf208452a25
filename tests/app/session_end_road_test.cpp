// The backend no longer knows the session (it restarted): every call is refused as
// unauthenticated and so is the renewal of the token. Whatever a form or dialog holds then stays:
// the sign-in is asked for over it, and signed in again as the same user the user saves it. A
// sign-in as another user gives it up after the question, and nothing of it reaches that user.
// The login page that follows the end of a session says why it shows, in every language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <functional>

#include "app/sign_in_test_support.h"
#include "core/auth/presentation/pages/login_confirmation_page.h"
#include "core/auth/presentation/pages/login_page.h"
#include "core/auth/presentation/session_sign_in.h"
#include "core/providers/boot_providers.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "features/account/presentation/widgets/account_tenant_menu.h"
#include "key_management_ui/key_management_app_fixture.h"
#include "modules/events/presentation/appointment_input/appointment_input_content.h"
#include "modules/events/presentation/appointment_input/appointment_input_dialog.h"
#include "modules/events/state/events_stores.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "modules/key_management/presentation/settings/export_template_screen.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "shared/components/email_field.h"
#include "shared/components/labeled_text_field.h"
#include "shared/components/password_field.h"
#include "shared/dialogs/app_dialog.h"
#include "support/question_answers.h"
#include "testing/fake_backend/call_recorder.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {
namespace {

const QString kDiscardTitle = QStringLiteral("Ungespeicherte Änderungen verwerfen?");
const QString kCarla = QStringLiteral("carla.huber");
const QString kCarlaPassword = QStringLiteral("Demo-2024!");

template <typename W>
W* visibleInAnyWindow() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (W* widget : top->findChildren<W*>())
      if (widget->isVisible()) return widget;
  return nullptr;
}

class SessionEndRoad : public KeyManagementAppFixture {
 public:
  void TearDown() override {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<AppDialog*>(top); dialog && dialog->isVisible()) dialog->pop();
    KeyManagementAppFixture::TearDown();
  }

  // The backend restarted: it knows neither the access token nor the refresh token.
  void backendForgetsTheSession() {
    fake::ActionFault unknown;
    unknown.grpcStatus = grpc::StatusCode::UNAUTHENTICATED;
    unknown.grpcMessage = "token unknown";
    backend().faults().setOutage(unknown);
    backend().faults().setHttpFault(
        "/api/Auth/refresh-token",
        fake::HttpFault{.status = 401, .body = R"({"isSuccess":false,"message":"Refresh-Token ungültig."})"});
  }
  // It runs again: a new sign-in is accepted.
  void backendRunsAgain() {
    backend().faults().setOutage(std::nullopt);
    backend().faults().clearHttpFault("/api/Auth/refresh-token");
  }

  SessionSignInForm* signInForm() const { return visibleInAnyWindow<SessionSignInForm>(); }
  bool loginPageShown() const {
    if (!root_ || !root_->app() || !root_->app()->router()) return false;
    if (root_->app()->router()->location() != QStringLiteral("/")) return false;
    auto* page = root_->app()->findChild<LoginPage*>();
    return page && page->isVisible();
  }
  LoginPage* loginPage() const { return root_->app()->findChild<LoginPage*>(); }
  // The user's own sign-out, from the account menu.
  void signOut() {
    auto* right = shell()->titleBar()->findChild<TitleBarRight*>();
    QTest::mouseClick(right->accountChip(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return right->menu() && right->menu()->isVisible(); }));
    auto* menu = right->menu()->findChild<AccountTenantMenu*>();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->logoutButton(), Qt::LeftButton);
  }

  // Types user name and password into the sign-in over the forms and submits them.
  void submitCredentials(const QString& user, const QString& password) {
    SessionSignInForm* form = signInForm();
    ASSERT_NE(form, nullptr);
    QLineEdit* name = form->userNameField()->lineEdit();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, user);
    QLineEdit* secret = form->passwordField()->lineEdit();
    secret->setFocus();
    secret->selectAll();
    QTest::keyClicks(secret, password);
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
  }
  // The whole sign-in over the forms as the user of the ended session.
  void signInAgainAsAnna() {
    SessionSignInForm* form = signInForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->userNameField()->lineEdit()->text(), QStringLiteral("anna.muster"));
    ASSERT_NO_FATAL_FAILURE(submitCredentials(QStringLiteral("anna.muster"), kAnnaPassword));
    ASSERT_TRUE(pumpUntil([&] { return signInForm() && signInForm()->codeField()->isVisible(); }, 15000));
    QTest::keyClicks(signInForm()->codeField()->lineEdit(), kAnnaCode);
    QTest::mouseClick(signInForm()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return signInForm() == nullptr; }, 15000));
  }

  std::optional<QString> storedAccessToken() {
    auto onDisk = std::make_shared<AuthRepository>(
        authRepositoryConfigFromApp(), std::shared_ptr<SecureStorageBase>(SecureStorageFactory::create()));
    return run(onDisk->getAccessToken());
  }
  // Commands whose content holds `text`, answered without error (`accepted`) or any.
  int commandsHolding(const QString& text, bool accepted) {
    const std::string wanted = text.toStdString();
    int count = 0;
    for (const fake::RecordedCall& call : backend().recorder().calls()) {
      if (!call.command || (accepted && (!call.finished || call.statusCode != 0))) continue;
      if (call.command->SerializeAsString().find(wanted) != std::string::npos) ++count;
    }
    return count;
  }
  // The calls (queries and commands) after `since` that hold `text`.
  int callsHolding(const QString& text, qint64 since) {
    const std::string wanted = text.toStdString();
    int count = 0;
    for (const fake::RecordedCall& call : backend().recorder().calls()) {
      if (call.sequence <= since) continue;
      if (call.command && call.command->SerializeAsString().find(wanted) != std::string::npos) ++count;
      if (call.query && call.query->SerializeAsString().find(wanted) != std::string::npos) ++count;
    }
    return count;
  }
  qint64 lastCall() {
    qint64 last = 0;
    for (const fake::RecordedCall& call : backend().recorder().calls()) last = std::max(last, call.sequence);
    return last;
  }

  // --- The forms, each opened and typed into as a person does.

  static void typeInto(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
  }
  KeyDistributionForm* distributionForm() const {
    auto* page = shown<KeyManagementPage>();
    KeyDistributionForm* f = page ? page->form() : nullptr;
    return f && f->isVisible() ? f : nullptr;
  }
  void openDistributionForm(const QString& text) {
    ASSERT_TRUE(selectTab(AppTabId::keyManagement));
    ASSERT_TRUE(pumpUntil([&] { return cardRow(QStringLiteral("Verena Meier")) >= 0; }, 30000));
    cardMenu(QStringLiteral("Verena Meier"));
    chooseFromMenu(QStringLiteral("Bearbeiten"));
    ASSERT_TRUE(pumpUntil([&] { return distributionForm() != nullptr; }, 10000));
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    typeInto(distributionForm()->lineEdit(QStringLiteral("funktion")), text);
  }
  QString distributionFunction() const {
    KeyDistributionForm* f = distributionForm();
    return f ? f->lineEdit(QStringLiteral("funktion"))->text() : QString();
  }

  ExportTemplateScreen* templateScreen() const { return visibleInAnyWindow<ExportTemplateScreen>(); }
  void openTemplate(const QString& text) {
    ASSERT_TRUE(selectTab(AppTabId::keyManagement));
    pressBar(QStringLiteral("Einstellungen"));
    KeyManagementSettingsPanel* panel = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (panel = visibleInAnyWindow<KeyManagementSettingsPanel>()) != nullptr; }));
    QTest::mouseClick(panel->tabButtons().at(3), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return templateScreen() && templateScreen()->isFilled(); }, 15000));
    templateScreen()->setTimers(std::make_shared<HeldDelayedCalls>());
    templateScreen()->headerEdit()->setFocus();
    templateScreen()->headerEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(templateScreen()->headerEdit(), text);
  }
  QString templateHeader() const {
    ExportTemplateScreen* screen = templateScreen();
    return screen ? screen->headerEdit()->toPlainText() : QString();
  }

  static QLineEdit* appointmentTitle() {
    auto* content = visibleInAnyWindow<AppointmentInputContent>();
    return content ? content->findChild<QLineEdit*>(QStringLiteral("appointmentTitleField")) : nullptr;
  }
  void openAppointment(const QString& text) {
    ASSERT_TRUE(selectTab(AppTabId::events));
    ASSERT_TRUE(pumpUntil(
        [&] { return container().notifier(appointmentNotifierProvider(kKeyTenant)).isLoaded(); }, 30000));
    showAppointmentDialog(root_->app(), {.tenantId = kKeyTenant, .appointmentId = 1004});
    ASSERT_TRUE(pumpUntil([&] { return appointmentTitle() && appointmentTitle()->isVisible(); }, 15000));
    typeInto(appointmentTitle(), text);
  }

  static WorktimeInputContent* hourEntry() {
    auto* content = visibleInAnyWindow<WorktimeInputContent>();
    return content && content->isLoaded() && content->workForm()->isVisible() ? content : nullptr;
  }
  void openHourEntry(const QString& text) {
    ASSERT_TRUE(selectTab(AppTabId::worktime));
    ASSERT_TRUE(
        pumpUntil([&] { return container().read(worktimeBootstrapProvider(kKeyTenant)).hasValue(); }, 30000));
    QAbstractButton* add = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
          for (QAbstractButton* b : window_->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && b->text() == QStringLiteral("Stundeneintrag hinzufügen"))
              add = b;
          return add != nullptr;
        },
        15000));
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return hourEntry() != nullptr; }, 30000));
    WorktimeInputContent* form = hourEntry();
    auto* mode = form->findChild<QCheckBox*>(QStringLiteral("worktimeInputMode"));
    ASSERT_NE(mode, nullptr);
    if (mode->isVisible() && mode->isChecked()) {
      QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(6, mode->height() / 2));
      ASSERT_TRUE(pumpUntil([&] { return !mode->isChecked(); }));
    }
    ASSERT_TRUE(pumpUntil([&] { return form->timeButton(3)->isEnabled(); }));
    form->pickTime(3, {2, 0});
    form->remarkField()->setFocus();
    QTest::keyClicks(form->remarkField(), text);
  }
  // A name typed into the question of a new folder: a dialog that does not tell its changes itself.
  static QLineEdit* folderName() {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QLineEdit* edit : top->findChildren<QLineEdit*>(QStringLiteral("inputDialogField")))
        if (edit->isVisible()) return edit;
    return nullptr;
  }
  void openNewFolder(const QString& text) {
    ASSERT_TRUE(selectTab(AppTabId::documents));
    QAbstractButton* add = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
          for (QAbstractButton* b : window_->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() &&
                b->text().remove(QLatin1Char('&')) == QStringLiteral("Neuer Ordner"))
              add = b;
          return add != nullptr;
        },
        30000));
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return folderName() != nullptr; }, 15000));
    typeInto(folderName(), text);
  }
  static QString hourRemark() {
    WorktimeInputContent* form = hourEntry();
    return form ? form->remarkField()->toPlainText() : QString();
  }
};

// One form or dialog that holds typed data: how it is opened and typed into, what it holds, and
// its save.
struct KeptForm {
  const char* name;
  const char* typed;
  std::function<void(SessionEndRoad&, const QString&)> open;
  std::function<QString(SessionEndRoad&)> holds;
  std::function<void(SessionEndRoad&)> save;
  // The session's end comes with a call in the background rather than with the save (which
  // would close the dialog with its answer).
  bool endsInTheBackground = false;
};

class SessionEndWithTypedData : public SessionEndRoad, public ::testing::WithParamInterface<KeptForm> {
 protected:
  // Signed in as Anna on the first parish, the form open with its text typed; then the backend
  // forgets the session and the save finds out: the sign-in is asked for over the form.
  void typeThenLoseTheSession() {
    const KeptForm& form = GetParam();
    ASSERT_NO_FATAL_FAILURE(openKeyManagement());
    ASSERT_NO_FATAL_FAILURE(form.open(*this, QString::fromUtf8(form.typed)));
    ASSERT_TRUE(form.holds(*this).contains(QString::fromUtf8(form.typed)));
    backendForgetsTheSession();
    if (form.endsInTheBackground) {
      auto renewal = container().read(authRepositoryProvider)->renewForCall();
      (void)renewal;
    } else {
      form.save(*this);
    }
    ASSERT_TRUE(pumpUntil([&] { return signInForm() != nullptr; }, 30000));
  }
};

TEST_P(SessionEndWithTypedData, SignedInAgainAsTheSameUserTheTypedDataIsThereAndSaved) {
  const KeptForm& form = GetParam();
  const QString typed = QString::fromUtf8(form.typed);
  ASSERT_NO_FATAL_FAILURE(typeThenLoseTheSession());
  const QString held = form.holds(*this);
  // The sign-in says why it is asked for; the window and the form stay, the ended session's
  // tokens are gone, and nothing of the form was taken.
  EXPECT_TRUE(signInForm()->notice()->text().startsWith(
      QStringLiteral("Die Sitzung ist abgelaufen. Bitte melde dich erneut an.")));
  EXPECT_FALSE(loginPageShown());
  EXPECT_TRUE(held.contains(typed));
  EXPECT_FALSE(storedAccessToken().has_value());
  EXPECT_EQ(commandsHolding(typed, true), 0);

  // A wrong password is said, and the sign-in stays.
  backendRunsAgain();
  ASSERT_NO_FATAL_FAILURE(submitCredentials(QStringLiteral("anna.muster"), QStringLiteral("falsch")));
  ASSERT_TRUE(pumpUntil([&] { return signInForm() && signInForm()->errorLabel()->isVisible(); }, 15000));
  EXPECT_EQ(form.holds(*this), held);

  ASSERT_NO_FATAL_FAILURE(signInAgainAsAnna());
  EXPECT_TRUE(storedAccessToken().has_value());
  EXPECT_FALSE(loginPageShown());
  EXPECT_EQ(form.holds(*this), held);
  form.save(*this);
  ASSERT_TRUE(pumpUntil([&] { return commandsHolding(typed, true) == 1; }, 30000));
}

TEST_P(SessionEndWithTypedData, ASignInAsAnotherUserGivesTheTypedDataUpAfterTheQuestion) {
  const KeptForm& form = GetParam();
  const QString typed = QString::fromUtf8(form.typed);
  QuestionAnswers questions;
  ASSERT_NO_FATAL_FAILURE(typeThenLoseTheSession());
  const QString held = form.holds(*this);
  backendRunsAgain();

  // "Abbrechen" keeps it: the sign-in is asked for again, over the same form.
  questions.answer(QStringLiteral("Abbrechen"));
  ASSERT_NO_FATAL_FAILURE(submitCredentials(kCarla, kCarlaPassword));
  ASSERT_TRUE(pumpUntil([&] { return questions.asked().size() == 1 && signInForm() != nullptr; }, 15000));
  EXPECT_EQ(questions.asked().back(), kDiscardTitle);
  EXPECT_EQ(form.holds(*this), held);
  EXPECT_EQ(signInForm()->userNameField()->lineEdit()->text(), kCarla);
  EXPECT_FALSE(storedAccessToken().has_value())
      << "nothing is stored for another user while the data is there";

  // "Verwerfen": the login page, saying why, with Carla's sign-in begun.
  const qint64 discarded = lastCall();
  questions.answer(QStringLiteral("Verwerfen"));
  QTest::mouseClick(signInForm()->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return loginPageShown(); }, 15000));
  EXPECT_EQ(questions.asked().size(), 2);
  EXPECT_TRUE(loginPage()->sessionEndedLabel()->isVisible());
  EXPECT_EQ(loginPage()->userNameField()->lineEdit()->text(), kCarla);
  EXPECT_FALSE(storedAccessToken().has_value());

  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  EXPECT_FALSE(form.holds(*this).contains(typed));
  EXPECT_EQ(callsHolding(typed, discarded), 0) << "nothing of it reached the backend";
  EXPECT_EQ(commandsHolding(typed, true), 0) << "nothing of it was saved";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SessionEndWithTypedData,
    ::testing::Values(
        KeptForm{"KeyDistributionForm", "Sakristanin",
                 [](SessionEndRoad& road, const QString& text) { road.openDistributionForm(text); },
                 [](SessionEndRoad& road) { return road.distributionFunction(); },
                 [](SessionEndRoad& road) {
                   QTest::mouseClick(road.distributionForm()->saveButton(), Qt::LeftButton);
                 }},
        KeptForm{"ReceiptTemplate", " - Sekretariat Nord",
                 [](SessionEndRoad& road, const QString& text) { road.openTemplate(text); },
                 [](SessionEndRoad& road) { return road.templateHeader(); },
                 [](SessionEndRoad& road) {
                   QTest::mouseClick(road.templateScreen()->saveButton(), Qt::LeftButton);
                 }},
        KeptForm{"AppointmentEditor", "Pfarreilager Herbst",
                 [](SessionEndRoad& road, const QString& text) { road.openAppointment(text); },
                 [](SessionEndRoad&) {
                   return SessionEndRoad::appointmentTitle() ? SessionEndRoad::appointmentTitle()->text()
                                                             : QString();
                 },
                 [](SessionEndRoad&) {
                   QTest::mouseClick(visibleInAnyWindow<AppointmentInputContent>()->saveButton(),
                                     Qt::LeftButton);
                 }},
        KeptForm{"HourEntry", "Nachgetragen nach dem Neustart",
                 [](SessionEndRoad& road, const QString& text) { road.openHourEntry(text); },
                 [](SessionEndRoad&) { return SessionEndRoad::hourRemark(); },
                 [](SessionEndRoad&) {
                   WorktimeInputContent* form = SessionEndRoad::hourEntry();
                   ASSERT_TRUE(fake::pumpUntil([&] { return form->saveButton()->isEnabled(); }));
                   QTest::mouseClick(form->saveButton(), Qt::LeftButton);
                 }},
        KeptForm{"NewFolderName", "Kirchenpflege 2025",
                 [](SessionEndRoad& road, const QString& text) { road.openNewFolder(text); },
                 [](SessionEndRoad&) {
                   QLineEdit* field = SessionEndRoad::folderName();
                   return field ? field->text() : QString();
                 },
                 [](SessionEndRoad&) {
                   auto* dialog = qobject_cast<AppDialog*>(SessionEndRoad::folderName()->window());
                   ASSERT_NE(dialog, nullptr);
                   QTest::mouseClick(dialog->button(QStringLiteral("OK")), Qt::LeftButton);
                 },
                 true}),
    [](const ::testing::TestParamInfo<KeptForm>& info) { return std::string(info.param.name); });

// Without typed data the session's end signs the user out; the login page says why, in the
// language of the application (German for one it does not speak).
TEST_F(SessionEndRoad, TheLoginPageSaysTheSessionEndedInEveryLanguage) {
  ASSERT_NO_FATAL_FAILURE(openKeyManagement());
  backendForgetsTheSession();
  // The next screen's queries find out.
  (void)selectTab(AppTabId::events);
  ASSERT_TRUE(pumpUntil([&] { return loginPageShown(); }, 30000));
  EXPECT_EQ(signInForm(), nullptr);
  EXPECT_FALSE(storedAccessToken().has_value());
  struct Language {
    const char* locale;
    const char* sentence;
  };
  const Language languages[] = {
      {"de_CH", "Die Sitzung ist abgelaufen. Bitte melde dich erneut an."},
      {"en_GB", "Your session has ended. Please sign in again."},
      {"fr_CH", "Votre session a pris fin. Veuillez vous reconnecter."},
      {"it_CH", "La sessione è terminata. Effettua di nuovo l'accesso."},
      {"ja_JP", "Die Sitzung ist abgelaufen. Bitte melde dich erneut an."},
  };
  for (const Language& language : languages) {
    SCOPED_TRACE(language.locale);
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language.locale)));
    // The page asked for anew each time: a late refusal of the ended session may show the login
    // page again, in place of the one first shown.
    const auto sentence = [&]() -> QLabel* {
      auto* page = loginPage();
      return page ? page->sessionEndedLabel() : nullptr;
    };
    ASSERT_TRUE(pumpUntil(
        [&] { return sentence() && sentence()->text() == QString::fromUtf8(language.sentence); }, 60000))
        << (sentence() ? sentence()->text().toStdString() : std::string("no login page"));
    EXPECT_TRUE(sentence()->isVisible());
  }
  container().notifier(appLocaleProvider).setLocale(std::nullopt);
}

}  // namespace
}  // namespace velmora::test
