/*
 * Builds the first sign-in page: a user-name field, a password field with its show/hide button
 * inside the text area, an error line, a hidden notice that the session ended, and a submit
 * button, all placed in an AuthTemplate. Each keystroke is copied into loginFormProvider, so a
 * rebuilt page gets its text back. refresh is the binding's callback: it reads the auth state, the
 * localizations and the session-ended flag, sets texts and the error, then calls render, which
 * keeps the button busy while isLoading_ or isSubmitting_ holds. submit starts runLogin, which
 * awaits the notifier's login and pushes the confirmation route when the state becomes
 * AuthAwaitingConfirmation.
 */
#include "core/auth/presentation/pages/login_page.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "shared/theme/app_theme.h"
#include "core/auth/presentation/templates/auth_template.h"
#include "core/auth/providers/auth_provider.h"
#include "core/providers/app_localizations_provider.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "platform/router/router.h"
#include "shared/components/app_buttons.h"
#include "shared/components/email_field.h"
#include "shared/components/password_field.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {
namespace {

// The user-name field with a label that follows the language.
class LoginUserNameField : public EmailField {
 public:
  using EmailField::EmailField;
  // Reaches the base's label_ so that refresh can put in the label of the current language each
  // time it runs.
  void setLabelText(const QString& text) { label_->setText(text); }
};

// The password field with its show/hide button inside the field at the trailing end, so it is
// as wide as the user-name field. The button keeps its place in the tab order after the text.
class LoginPasswordField : public PasswordField {
 public:
  // The base's suffix button is reparented into the line edit so it is drawn over the text area.
  // Changing a widget's parent hides it, so show() is needed. TabFocus keeps the button in the
  // keyboard order without letting a click take focus, and the arrow cursor replaces the edit's
  // text cursor over it.
  explicit LoginPasswordField(QWidget* parent) : PasswordField(parent) {
    suffix_->setParent(edit_);
    suffix_->setObjectName(QStringLiteral("loginPasswordToggle"));
    suffix_->setFocusPolicy(Qt::TabFocus);
    suffix_->setCursor(Qt::ArrowCursor);
    suffix_->show();
    edit_->installEventFilter(this);
    placeToggle();
  }

 protected:
  // Only the edit's resizes move the button; every event still goes on to PasswordField's own
  // filter, so the base keeps its handling.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == edit_ && event->type() == QEvent::Resize) placeToggle();
    return PasswordField::eventFilter(watched, event);
  }

 private:
  // Centres the button vertically at the trailing end and reserves its width as right text margin,
  // so typed text stops before it. Example: edit 300×40, button hint 24×24 → inset (40−24)/2 = 8,
  // button at (268, 8), right margin 32. An edit shorter than the button clamps the inset to 0.
  void placeToggle() {
    const QSize size = suffix_->sizeHint();
    const int inset = std::max(0, (edit_->height() - size.height()) / 2);
    suffix_->resize(size);
    suffix_->move(edit_->width() - size.width() - inset, inset);
    QMargins margins = edit_->textMargins();
    margins.setRight(size.width() + inset);
    edit_->setTextMargins(margins);
  }
};

}  // namespace

LoginPage::LoginPage(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("loginPage"));
  // The container is attached to the page only when one is given; otherwise the binding alone gets
  // the null container.
  if (container) platform::setProviderContainer(this, container);

  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // After a session ended by itself (its renewal refused): why the user is asked to sign in.
  sessionEnded_ = new QLabel(form);
  sessionEnded_->setObjectName(QStringLiteral("loginSessionEnded"));
  sessionEnded_->setWordWrap(true);
  sessionEnded_->setTextFormat(Qt::PlainText);
  sessionEnded_->setAlignment(Qt::AlignCenter);
  sessionEnded_->setContentsMargins(0, 0, 0, 16);  // the gap to the user name shows with the sentence
  sessionEnded_->hide();
  column->addWidget(sessionEnded_);
  userName_ = new LoginUserNameField(form);
  userName_->setObjectName(QStringLiteral("loginUserName"));
  column->addWidget(userName_);
  column->addSpacing(16);
  password_ = new LoginPasswordField(form);
  password_->setObjectName(QStringLiteral("loginPassword"));
  column->addWidget(password_);
  column->addSpacing(4);
  error_ = new QLabel(form);
  error_->setObjectName(QStringLiteral("loginError"));
  error_->setWordWrap(true);
  error_->setTextFormat(Qt::PlainText);  // the service's text, never markup
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  error_->hide();
  column->addWidget(error_);
  column->addSpacing(12);
  submit_ = createFilledButton(QString(), form);
  submit_->setObjectName(QStringLiteral("loginSubmit"));
  column->addWidget(submit_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The title is left empty here; refresh sets it in the current language.
  frame_ = new AuthTemplate(container, form, QString(), std::nullopt, kLogoAsset, this);
  layout->addWidget(frame_);

  // The typed values come back from the form state when the page is built again.
  const LoginFormState initial = binding_.read(loginFormProvider);
  userName_->lineEdit()->setText(initial.email);
  password_->lineEdit()->setText(initial.password);

  // Only the user name is changed in the form state here; at the password handler, the nullopt
  // first argument leaves the user name as it is.
  connect(userName_, &EmailField::changed, this, [this](const QString& text) {
    binding_.notifier(loginFormProvider).update([&](const LoginFormState& s) { return s.copyWith(text); });
  });
  connect(password_, &PasswordField::changed, this, [this](const QString& text) {
    binding_.notifier(loginFormProvider).update([&](const LoginFormState& s) {
      return s.copyWith(std::nullopt, text);
    });
  });
  // Return in the user-name field moves on to the password instead of submitting.
  connect(userName_, &EmailField::submitted, this,
          [this] { password_->lineEdit()->setFocus(Qt::TabFocusReason); });
  connect(password_, &PasswordField::submitted, this, [this] { submit(); });
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });

  // Tab order: user name, password text, the show/hide button, then submit. This matches the
  // button's TabFocus policy.
  setTabOrder(userName_->lineEdit(), password_->lineEdit());
  setTabOrder(password_->lineEdit(), password_->suffixButton());
  setTabOrder(password_->suffixButton(), submit_);
  // Focusing the page focuses the user-name field.
  setFocusProxy(userName_->lineEdit());

  binding_.rebuild();
}

void LoginPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show sets focus, so later shows keep whatever the user focused.
  if (!focused_) {
    focused_ = true;
    userName_->lineEdit()->setFocus(Qt::OtherFocusReason);
  }
}

void LoginPage::refresh() {
  const AuthState auth = binding_.watch(authNotifierProvider);
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  const QString title = localizedText(*l10n, QStringLiteral("Anmelden"), QStringLiteral("Sign in"),
                                      QStringLiteral("Se connecter"), QStringLiteral("Accedi"));
  frame_->setTitle(title);
  CircularProgressIndicator::setButtonLabel(submit_, title);
  // userName_ is created as a LoginUserNameField in the constructor, so this downcast matches its
  // real type.
  static_cast<LoginUserNameField*>(userName_)->setLabelText(
      localizedText(*l10n, QStringLiteral("Benutzername"), QStringLiteral("Username"),
                    QStringLiteral("Nom d'utilisateur"), QStringLiteral("Nome utente")));
  const bool sessionEnded = binding_.watch(sessionEndedNoticeProvider);
  sessionEnded_->setText(l10n->sessionEndedSignInAgain());
  VelmoraTextStylesX::apply(sessionEnded_, UITextRole::body, UIRegion::content);
  sessionEnded_->setVisible(sessionEnded);
  // Cached so that submit and render can check the auth loading state between refreshes.
  isLoading_ = std::holds_alternative<AuthLoading>(auth);
  if (const auto* failure = std::get_if<AuthFailure>(&auth)) {
    // The service's message goes through shownServerText. The label is plain text, so the message
    // is never read as markup.
    error_->setText(shownServerText(failure->message));
    VelmoraTextStylesX::apply(error_, UITextRole::body, UIRegion::content, currentTheme().colorScheme.error);
    error_->show();
  } else {
    error_->clear();
    error_->hide();
  }
  render();
}

void LoginPage::render() {
  const bool busy = isLoading_ || isSubmitting_;
  CircularProgressIndicator::setButtonBusy(submit_, busy);
  submit_->setEnabled(!busy);
}

void LoginPage::submit() {
  // A second click or Return is ignored while the notifier is loading or while this page's own
  // login is still running.
  if (isLoading_ || isSubmitting_) return;
  isSubmitting_ = true;
  render();
  // The user name is trimmed, but the password is sent exactly as typed. The task is not kept;
  // runLogin protects itself with a QPointer.
  auto task = runLogin(userName_->lineEdit()->text().trimmed(), password_->lineEdit()->text());
  (void)task;
}

QCoro::Task<void> LoginPage::runLogin(QString userName, QString password) {
  // The page may be destroyed while login is awaited; self turns null then.
  QPointer<LoginPage> self(this);
  try {
    auto& notifier = binding_.notifier(authNotifierProvider);
    co_await notifier.login(userName, password);
    // Only a request for the code opens the confirmation page. A failure is left to refresh, which
    // shows AuthFailure's message.
    if (self && std::holds_alternative<AuthAwaitingConfirmation>(binding_.read(authNotifierProvider))) {
      if (auto* router = platform::Router::of(this)) router->pushNamed(QStringLiteral("login_confirmation"));
    }
  } catch (const std::exception& e) {
    // Errors are only logged; the code below still resets isSubmitting_, so the button works
    // again.
    qWarning("Login failed: %s", e.what());
  } catch (...) {
    qWarning("Login failed");
  }
  // After the page was destroyed, no member may be touched.
  if (!self) co_return;
  isSubmitting_ = false;
  render();
}

}  // namespace velmora
