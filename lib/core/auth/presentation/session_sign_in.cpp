/*
 * Implements the sign-in dialog that is shown over the window when the session ended while forms
 * still hold typed data. signInOverKeptForms clears the old tokens, then loops: it shows a
 * SessionSignInForm over the topmost open dialog, awaits the QVariantMap the form pops, and acts
 * on the outcome. The form has two steps on a QStackedWidget and calls AuthRepository directly.
 * signIn checks the credentials and compares the user with the ended session's user; confirm sends
 * the code, or the reviewer's skip. signedIn ends the loop and leaves the auth state untouched.
 * otherUser and signOut ask whether to give up the typed data: the loop starts again on refusal,
 * and the session ends otherwise.
 */
#include "core/auth/presentation/session_sign_in.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantMap>

#include "core/auth/data/auth_repository.h"
#include "core/auth/presentation/pages/login_confirmation_page.h"
#include "core/auth/providers/auth_provider.h"
#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/services/grpc/providers/gateway_live_providers.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "platform/state/scope_handle.h"
#include "shared/components/app_buttons.h"
#include "shared/components/email_field.h"
#include "shared/components/labeled_text_field.h"
#include "shared/components/password_field.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/unsaved_changes_guard.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_theme.h"

namespace velmora {
namespace {

// The user-name field with the label of the language.
class SignInUserNameField : public EmailField {
 public:
  using EmailField::EmailField;
  // Lets the constructor put in the localized label text.
  void setLabelText(const QString& text) { label_->setText(text); }
};

// An empty service message gives the fixed fallback. Otherwise the service's text is shown through
// shownServerText, tagged with this source.
QString failureText(const QString& serviceMessage, const QString& fallback) {
  if (serviceMessage.isEmpty()) return fallback;
  return shownServerText(serviceMessage, QStringLiteral("SessionSignIn"));
}

}  // namespace

// Builds both steps up front. The credentials step is index 0 and the code step index 1; setBusy,
// the back button and signIn rely on these indexes.
SessionSignInForm::SessionSignInForm(AppDialog& dialog, std::shared_ptr<AuthRepository> repository,
                                     int64_t userId, QString userName, const LoginFormState& typed,
                                     const AppLocalizations& l10n)
    : dialog_(dialog),
      repository_(std::move(repository)),
      sessionUserId_(userId),
      sessionUserName_(std::move(userName)) {
  setObjectName(QStringLiteral("sessionSignIn"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);

  auto* title = new QLabel(l10n.sessionSignInTitle(), this);
  VelmoraTextStylesX::apply(title, UITextRole::title, UIRegion::content);
  column->addWidget(title);
  column->addSpacing(12);
  // Two localized sentences on separate lines: the session ended, and the forms are kept.
  notice_ =
      new QLabel(l10n.sessionEndedSignInAgain() + QLatin1Char('\n') + l10n.sessionSignInFormsKept(), this);
  notice_->setObjectName(QStringLiteral("sessionSignInNotice"));
  notice_->setWordWrap(true);
  notice_->setTextFormat(Qt::PlainText);
  VelmoraTextStylesX::apply(notice_, UITextRole::body, UIRegion::content);
  column->addWidget(notice_);
  column->addSpacing(16);

  steps_ = new QStackedWidget(this);
  column->addWidget(steps_);

  // User name and password.
  auto* credentials = new QWidget(steps_);
  auto* first = new QVBoxLayout(credentials);
  first->setContentsMargins(0, 0, 0, 0);
  first->setSpacing(0);
  auto* name = new SignInUserNameField(credentials);
  name->setLabelText(l10n.sessionSignInUserName());
  userName_ = name;
  userName_->setObjectName(QStringLiteral("sessionSignInUserName"));
  // At first this is the ended session's user name with an empty password. After a refused
  // otherUser answer, it is what was typed for the other user.
  userName_->lineEdit()->setText(typed.email);
  first->addWidget(userName_);
  first->addSpacing(16);
  password_ = new PasswordField(credentials);
  password_->setObjectName(QStringLiteral("sessionSignInPassword"));
  password_->lineEdit()->setText(typed.password);
  first->addWidget(password_);
  first->addSpacing(24);
  submit_ = createFilledButton(l10n.sessionSignInSubmit(), credentials);
  submit_->setObjectName(QStringLiteral("sessionSignInSubmit"));
  first->addWidget(submit_);
  first->addSpacing(12);
  signOut_ = createOutlinedButton(l10n.sessionSignInSignOut(), credentials);
  signOut_->setObjectName(QStringLiteral("sessionSignInSignOut"));
  first->addWidget(signOut_, 0, Qt::AlignHCenter);
  steps_->addWidget(credentials);

  // The confirmation code (the reviewer account skips it).
  auto* confirmation = new QWidget(steps_);
  auto* second = new QVBoxLayout(confirmation);
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  code_ = new LabeledTextField(l10n.sessionSignInCode(), confirmation);
  code_->setObjectName(QStringLiteral("sessionSignInCode"));
  code_->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
  second->addWidget(code_);
  second->addSpacing(24);
  confirm_ = createFilledButton(l10n.sessionSignInConfirm(), confirmation);
  confirm_->setObjectName(QStringLiteral("sessionSignInConfirm"));
  second->addWidget(confirm_);
  // Confirm and skip share the code step; signIn shows only one of them, depending on whether the
  // account is the reviewer.
  skip_ = createFilledButton(l10n.sessionSignInSkip(), confirmation);
  skip_->setObjectName(QStringLiteral("sessionSignInSkip"));
  second->addWidget(skip_);
  second->addSpacing(12);
  back_ = createOutlinedButton(l10n.sessionSignInBack(), confirmation);
  back_->setObjectName(QStringLiteral("sessionSignInBack"));
  second->addWidget(back_, 0, Qt::AlignHCenter);
  steps_->addWidget(confirmation);

  column->addSpacing(8);
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("sessionSignInError"));
  error_->setWordWrap(true);
  error_->setTextFormat(Qt::PlainText);  // the service's text, never markup
  error_->hide();
  column->addWidget(error_);

  connect(userName_, &EmailField::submitted, this,
          [this] { password_->lineEdit()->setFocus(Qt::TabFocusReason); });
  // busy_ stops Return and a click from starting a second request. The task is not kept; signIn
  // guards itself with a QPointer.
  const auto startSignIn = [this] {
    if (busy_) return;
    auto task = signIn();
    (void)task;
  };
  connect(password_, &PasswordField::submitted, this, startSignIn);
  connect(submit_, &QPushButton::clicked, this, startSignIn);
  connect(signOut_, &QPushButton::clicked, this, [this] {
    // Signing out pops at once, without a service call, but never during a request.
    if (!busy_) finish(Outcome::signOut);
  });
  // Captured by value into the three handlers below; skip is true only for the skip button.
  const auto startConfirm = [this](bool skip) {
    if (busy_) return;
    auto task = confirm(skip);
    (void)task;
  };
  connect(code_->lineEdit(), &QLineEdit::returnPressed, this, [startConfirm] { startConfirm(false); });
  connect(confirm_, &QPushButton::clicked, this, [startConfirm] { startConfirm(false); });
  connect(skip_, &QPushButton::clicked, this, [startConfirm] { startConfirm(true); });
  // Going back clears the code and returns to step 0. pendingUserId_ stays until the next
  // successful signIn sets it again.
  connect(back_, &QPushButton::clicked, this, [this] {
    if (busy_) return;
    code_->lineEdit()->clear();
    error_->hide();
    steps_->setCurrentIndex(0);
    password_->lineEdit()->setFocus(Qt::OtherFocusReason);
  });

  // The user name is usually the session's already: the password is what is typed first.
  setFocusProxy(typed.email.isEmpty() ? userName_->lineEdit() : password_->lineEdit());
}

void SessionSignInForm::showError(const QString& text) {
  error_->setText(text);
  VelmoraTextStylesX::apply(error_, UITextRole::body, UIRegion::content, currentTheme().colorScheme.error);
  error_->show();
}

void SessionSignInForm::setBusy(bool busy) {
  busy_ = busy;
  // The spinner goes on the button of the current step: submit on step 0; on step 1, skip when it
  // is visible (reviewer), otherwise confirm. All five buttons are disabled, including those on
  // the hidden step.
  QPushButton* shown = steps_->currentIndex() == 0 ? submit_ : (skip_->isVisible() ? skip_ : confirm_);
  CircularProgressIndicator::setButtonBusy(shown, busy);
  for (QPushButton* button : {submit_, signOut_, confirm_, skip_, back_}) button->setEnabled(!busy);
}

// The outcome travels as an int that signInOverKeptForms casts back to Outcome. Only otherUser
// adds the typed name and password, under kUserName and kPassword.
void SessionSignInForm::finish(Outcome outcome) {
  QVariantMap result;
  result.insert(QString::fromLatin1(kOutcome), static_cast<int>(outcome));
  if (outcome == Outcome::otherUser) {
    result.insert(QString::fromLatin1(kUserName), userName_->lineEdit()->text().trimmed());
    result.insert(QString::fromLatin1(kPassword), password_->lineEdit()->text());
  }
  dialog_.pop(result);
}

QCoro::Task<void> SessionSignInForm::signIn() {
  const QPointer<SessionSignInForm> self(this);
  const QString name = userName_->lineEdit()->text().trimmed();
  const QString password = password_->lineEdit()->text();
  // The local copy of the shared_ptr keeps the repository alive across the await, even if the form
  // is destroyed meanwhile.
  auto repository = repository_;
  setBusy(true);
  error_->hide();
  const LoginDto result = co_await repository->login(name, password);
  if (!self) co_return;
  setBusy(false);
  // A user id of 0 counts as a failure even when isSuccess is set.
  if (!result.isSuccess || result.userId == 0) {
    showError(failureText(result.message, QStringLiteral("Ungültige Anmeldedaten")));
    co_return;
  }
  // With a known session user id, the service's ids are compared. When the ended session had id 0,
  // the names are compared without regard to case. Example: session user "Anna" with id 0 and
  // typed "anna" → same user.
  const bool sameUser = sessionUserId_ != 0 ? result.userId == sessionUserId_
                                            : name.compare(sessionUserName_, Qt::CaseInsensitive) == 0;
  if (!sameUser) {
    // Nothing is stored for another user while the typed data is still there.
    finish(Outcome::otherUser);
    co_return;
  }
  pendingUserId_ = result.userId;
  // The reviewer name is compared exactly. The reviewer sees only skip, and no code field gets
  // focus.
  const bool reviewer = name == LoginConfirmationPage::reviewerUserName();
  code_->setVisible(!reviewer);
  confirm_->setVisible(!reviewer);
  skip_->setVisible(reviewer);
  code_->lineEdit()->clear();
  steps_->setCurrentIndex(1);
  if (!reviewer) code_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> SessionSignInForm::confirm(bool skip) {
  const QPointer<SessionSignInForm> self(this);
  const QString code = code_->lineEdit()->text().trimmed();
  // An empty code without skip does nothing: no request is made and no error is shown.
  if (!skip && code.isEmpty()) co_return;
  auto repository = repository_;
  // The user id is copied before the await because the form may go away.
  const int64_t userId = pendingUserId_;
  setBusy(true);
  error_->hide();
  auto confirming =
      skip ? repository->loginConfirmationBypassed(userId) : repository->confirmLogin(code, userId);
  const std::optional<AuthDto> result = co_await std::move(confirming);
  if (!self) co_return;
  setBusy(false);
  if (result && result->isSuccess) {
    finish(Outcome::signedIn);
    co_return;
  }
  // A failed skip always shows its fixed text. A failed confirmation shows the service's message
  // when there is one, and the fallback when the result is empty or has no message.
  const QString fallback =
      skip ? QStringLiteral("Skip fehlgeschlagen") : QStringLiteral("Bestätigung fehlgeschlagen");
  showError(skip ? fallback : failureText(result ? result->message : QString(), fallback));
}

// Walks down from the window. At each level it takes the first AppDialog that is visible, not
// popped and a direct child of the current widget, then searches under that dialog. It stops when
// none is found. Example: window → dialog A → dialog B (child of A) gives B. A null window gives
// null.
QWidget* topmostDialogOf(QWidget* window) {
  QWidget* top = window;
  for (bool deeper = true; deeper && top;) {
    deeper = false;
    for (AppDialog* dialog : top->findChildren<AppDialog*>()) {
      if (!dialog->isVisible() || dialog->isPopped() || dialog->parentWidget() != top) continue;
      top = dialog;
      deeper = true;
      break;
    }
  }
  return top;
}

QCoro::Task<void> signInOverKeptForms(platform::ProviderContainer* container, QWidget* window) {
  // After each await, scope.container() is read again; a null container, or a destroyed window,
  // ends the function.
  const platform::ScopeHandle scope(container);
  const QPointer<QWidget> shownIn(window);
  auto repository = container->read(authRepositoryProvider);
  int64_t userId = 0;
  QString userName;
  const auto session = container->read(sessionManagerProvider);
  // Without a session model, userId stays 0 and userName stays empty, so the form compares typed
  // names with an empty name.
  if (const SessionModel* model = session.valueOrNull()) {
    userId = model->userId;
    userName = model->userName;
  }
  AppLogger::info(QStringLiteral("Sitzung beendet: Eingaben bleiben, erneute Anmeldung über dem Fenster"),
                  {.source = QStringLiteral("SessionSignIn")});
  // The ended session's tokens are worth nothing: they go, as at a sign-out.
  co_await repository->clearTokens();
  // The first form is prefilled with the session's user name and no password.
  LoginFormState typed{userName, QString()};
  for (;;) {
    container = scope.container();
    if (!container || !shownIn) co_return;
    const AppLocalizations* l10n = container->read(appLocalizationsProvider);
    AppDialogOptions options;
    // The dialog cannot be dismissed from its barrier; an invalid answer still ends the loop
    // below.
    options.barrierDismissible = false;
    // The lambda captures values, so each dialog gets this iteration's typed data and
    // localizations.
    const DialogContentBuilder content = [repository, userId, userName, typed,
                                          l10n](AppDialog& dialog) -> QWidget* {
      return new SessionSignInForm(dialog, repository, userId, userName, typed, *l10n);
    };
    // Worked out again on each pass, since dialogs may have opened or closed in between.
    QWidget* over = topmostDialogOf(shownIn);
    auto asked = showAppDialog(over, content, options);
    const QVariant answer = co_await std::move(asked);
    container = scope.container();
    if (!container || !shownIn || !answer.isValid()) co_return;
    const QVariantMap result = answer.toMap();
    const auto outcome = static_cast<SessionSignInForm::Outcome>(
        result.value(QString::fromLatin1(SessionSignInForm::kOutcome)).toInt());
    // The auth state was never changed, so the window and its forms stay. The reconnect task is
    // not kept.
    if (outcome == SessionSignInForm::Outcome::signedIn) {
      AppLogger::info(QStringLiteral("Erneut angemeldet: die Eingaben können gespeichert werden"),
                      {.source = QStringLiteral("SessionSignIn")});
      // The live stream went down with the session: it comes back on the new tokens.
      auto reconnect = container->notifier(gatewayConnectionProvider).connect();
      (void)reconnect;
      co_return;
    }
    if (outcome == SessionSignInForm::Outcome::otherUser) {
      typed = LoginFormState{result.value(QString::fromLatin1(SessionSignInForm::kUserName)).toString(),
                             result.value(QString::fromLatin1(SessionSignInForm::kPassword)).toString()};
    }
    // The wording depends on whether the typed data is lost to another user or to a sign-out.
    const QString message = outcome == SessionSignInForm::Outcome::otherUser
                                ? l10n->sessionSignInOtherUser()
                                : l10n->sessionSignInSignOutLoses();
    QWidget* questionOver = topmostDialogOf(shownIn);
    auto discarding = confirmDiscardChanges(questionOver, *l10n, message);
    const bool discard = co_await std::move(discarding);
    container = scope.container();
    if (!container || !shownIn) co_return;
    // Refusing shows the sign-in form again, prefilled with what was last typed.
    if (!discard) continue;
    // Only now may the other user's sign-in go on: on the login page of a new scope, which has
    // none of the typed data.
    const LoginFormState carried =
        outcome == SessionSignInForm::Outcome::otherUser ? typed : LoginFormState{};
    // The other user's name and password travel to the new login page; a sign-out carries an empty
    // form state.
    auto ending = container->notifier(authNotifierProvider).endSession(carried);
    co_await std::move(ending);
    co_return;
  }
}

}  // namespace velmora
