/*
 * Shows the confirmation-code step of sign-in, or, for the reviewer account, a panel that offers
 * to skip it. render derives every widget's text, visibility and enabled state from a small set of
 * inputs. These are auth_ (refreshed on each notifier change), now_ (advanced by a one-second
 * ticker), sentAt_, and the isSubmitting_ and isRequestingCode_ flags. Confirm, new-code and skip
 * start coroutines that call the auth notifier. Confirm and new-code touch the page after the
 * await only if a scope guard still finds it alive. Reaching the authenticated state navigates to
 * the dashboard once.
 */
#include "core/auth/presentation/pages/login_confirmation_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "shared/theme/app_theme.h"
#include "core/auth/presentation/templates/auth_template.h"
#include "core/auth/providers/auth_provider.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "platform/router/after_frame.h"
#include "platform/router/router.h"
#include "platform/state/scope_handle.h"
#include "platform/time/clock.h"
#include "shared/components/app_buttons.h"
#include "shared/components/labeled_text_field.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {
namespace {

// 60000 ms / 1000 = 60 s. Used to back-date sentAt_ from the state's expiry instant.
constexpr qint64 kCodeLifetimeSecs = ConfirmationCodeCooldown::kLifetime.count() / 1000;

// Upper-cases only the first character, for example "demo" becomes "Demo". Empty input is returned
// unchanged.
QString capitalized(const QString& name) {
  if (name.isEmpty()) return name;
  return name.left(1).toUpper() + name.mid(1);
}

// Logs what escaped an awaited sign-in call; nothing may leave the coroutine.
void logEscaped(const char* action, const std::exception* e) {
  qWarning("%s failed: %s", action, e ? e->what() : "unknown error");
}

}  // namespace

// Read from QSettings on every call, falling back to kDefaultReviewerUserName. render compares
// against it on each pass, so a changed setting takes effect at the next render.
QString LoginConfirmationPage::reviewerUserName() {
  return QSettings().value(kReviewerUserNameKey, kDefaultReviewerUserName).toString();
}

// A null clock falls back to the system clock. The binding calls refresh when a watched provider
// changes.
LoginConfirmationPage::LoginConfirmationPage(platform::ProviderContainer* container, platform::Clock* clock,
                                             QWidget* parent)
    : QWidget(parent),
      clock_(clock ? clock : &platform::Clock::system()),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("loginConfirmationPage"));
  if (container) platform::setProviderContainer(this, container);

  stack_ = new QStackedWidget;

  // Code form.
  codeForm_ = new QWidget(stack_);
  auto* column = new QVBoxLayout(codeForm_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  countdown_ = new QLabel(codeForm_);
  countdown_->setObjectName(QStringLiteral("confirmationCountdown"));
  countdown_->setAlignment(Qt::AlignCenter);
  VelmoraTextStylesX::apply(countdown_, UITextRole::body, UIRegion::content);
  column->addWidget(countdown_);
  column->addSpacing(12);
  codeField_ = new LabeledTextField(QStringLiteral("Bestätigungscode"), codeForm_);
  codeField_->setObjectName(QStringLiteral("confirmationCode"));
  codeField_->lineEdit()->setPlaceholderText(QStringLiteral("Gib deinen Code ein"));
  codeField_->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(codeField_);
  column->addSpacing(4);
  error_ = new QLabel(codeForm_);
  error_->setObjectName(QStringLiteral("confirmationError"));
  error_->setWordWrap(true);
  error_->setTextFormat(Qt::PlainText);  // the service's text, never markup
  error_->hide();
  column->addWidget(error_);
  column->addSpacing(24);
  confirm_ = createFilledButton(QStringLiteral("Bestätigen"), codeForm_);
  confirm_->setObjectName(QStringLiteral("confirmationSubmit"));
  column->addWidget(confirm_);
  newCode_ = createFilledButton(QStringLiteral("Neuen Code anfordern"), codeForm_);
  newCode_->setObjectName(QStringLiteral("confirmationNewCode"));
  column->addWidget(newCode_);
  column->addSpacing(16);
  back_ = createOutlinedButton(QStringLiteral("Zurück zum Login"), codeForm_);
  back_->setObjectName(QStringLiteral("confirmationBack"));
  column->addWidget(back_, 0, Qt::AlignHCenter);
  column->addStretch();
  stack_->addWidget(codeForm_);

  // Reviewer panel (English only).
  reviewerPanel_ = new QWidget(stack_);
  auto* panel = new QVBoxLayout(reviewerPanel_);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->setSpacing(0);
  panel->addStretch();
  greeting_ = new QLabel(reviewerPanel_);
  greeting_->setObjectName(QStringLiteral("reviewerGreeting"));
  greeting_->setAlignment(Qt::AlignCenter);
  VelmoraTextStylesX::apply(greeting_, UITextRole::title, UIRegion::content);
  panel->addWidget(greeting_);
  panel->addSpacing(8);
  auto* hint = new QLabel(QStringLiteral("You can skip this step."), reviewerPanel_);
  hint->setAlignment(Qt::AlignCenter);
  VelmoraTextStylesX::apply(hint, UITextRole::body, UIRegion::content);
  panel->addWidget(hint);
  panel->addSpacing(32);
  auto* row = new QHBoxLayout;
  reviewerBack_ = createOutlinedButton(QStringLiteral("Zurück"), reviewerPanel_);
  reviewerBack_->setObjectName(QStringLiteral("reviewerBack"));
  skip_ = createFilledButton(QStringLiteral("Skip confirmation"), reviewerPanel_);
  skip_->setObjectName(QStringLiteral("reviewerSkip"));
  row->addWidget(reviewerBack_);
  row->addStretch();
  row->addWidget(skip_);
  panel->addLayout(row);
  panel->addStretch();
  stack_->addWidget(reviewerPanel_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new AuthTemplate(container, stack_, QStringLiteral("Login bestätigen"), std::nullopt,
                            QStringLiteral(":/velmora/assets/icons/vp_logo_tran.png"), this);
  layout->addWidget(frame_);

  // code_ keeps the trimmed text. render enables Confirm only when it is non-empty.
  connect(codeField_->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
    code_ = text.trimmed();
    render();
  });
  connect(codeField_->lineEdit(), &QLineEdit::returnPressed, this, [this] { submit(); });
  connect(confirm_, &QPushButton::clicked, this, [this] { submit(); });
  connect(newCode_, &QPushButton::clicked, this, [this] { requestNewCode(); });
  connect(back_, &QPushButton::clicked, this, [this] { backToLogin(); });
  connect(reviewerBack_, &QPushButton::clicked, this, [this] { backToLogin(); });
  connect(skip_, &QPushButton::clicked, this, [this] { skip(); });
  setTabOrder(codeField_->lineEdit(), confirm_);
  setTabOrder(confirm_, newCode_);
  setTabOrder(newCode_, back_);
  setTabOrder(reviewerBack_, skip_);

  // The code's validity is derived once, from the waiting state when there is one.
  const AuthState initial = binding_.read(authNotifierProvider);
  now_ = clock_->now();
  sentAt_ = now_;
  if (const auto* waiting = std::get_if<AuthAwaitingConfirmation>(&initial);
      waiting && waiting->codeExpiresAt)
    sentAt_ = waiting->codeExpiresAt->addSecs(-kCodeLifetimeSecs);

  // Each second updates now_, so the countdown advances and the switch to the expired layout
  // happens without any user input.
  ticker_ = clock_->createTimer();
  ticker_->setSingleShot(false);
  ticker_->setCallback([this] { tick(); });
  ticker_->start(1000);

  // Called last, once every widget refresh and render touch exists.
  binding_.rebuild();
}

// The timer callback captures this, so it is stopped before the page's members go away.
LoginConfirmationPage::~LoginConfirmationPage() {
  if (ticker_) ticker_->stop();
}

void LoginConfirmationPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only on the first show. The reviewer panel has no code field, so Skip takes focus there.
  if (!focused_) {
    focused_ = true;
    if (showsReviewerPanel()) {
      skip_->setFocus(Qt::OtherFocusReason);
    } else {
      codeField_->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
  }
}

bool LoginConfirmationPage::showsReviewerPanel() const {
  return stack_->currentWidget() == reviewerPanel_;
}

bool LoginConfirmationPage::isExpired() const {
  return cooldown().isExpired(now_);
}

std::optional<int64_t> LoginConfirmationPage::userId() const {
  if (const auto* waiting = std::get_if<AuthAwaitingConfirmation>(&auth_)) return waiting->userId;
  return std::nullopt;
}

std::optional<QString> LoginConfirmationPage::userName() const {
  if (const auto* waiting = std::get_if<AuthAwaitingConfirmation>(&auth_)) return waiting->userName;
  return std::nullopt;
}

std::optional<QString> LoginConfirmationPage::errorMessage() const {
  if (const auto* failure = std::get_if<AuthFailure>(&auth_)) return failure->message;
  if (const auto* waiting = std::get_if<AuthAwaitingConfirmation>(&auth_)) return waiting->message;
  return std::nullopt;
}

bool LoginConfirmationPage::codeFieldEnabled() const {
  // The field is locked once the code has expired or while any sign-in request is running.
  return !isExpired() && !isLoading() && !isRequestingCode_ && !isSubmitting_;
}

void LoginConfirmationPage::tick() {
  now_ = clock_->now();
  render();
}

void LoginConfirmationPage::refresh() {
  auth_ = binding_.watch(authNotifierProvider);
  // hasNavigated_ keeps repeated authenticated notifications from navigating twice. The route
  // change is deferred until after the current frame.
  if (std::holds_alternative<AuthAuthenticated>(auth_) && !hasNavigated_) {
    hasNavigated_ = true;
    platform::runAfterFrame(this, [this] {
      if (auto* router = platform::Router::of(this)) router->go(QStringLiteral("/dashboard"));
    });
  }
  render();
}

void LoginConfirmationPage::clearCode() {
  // clearCode is also called from render. Blocking textChanged keeps the field's handler from
  // calling render again in the middle of a render.
  const QSignalBlocker block(codeField_->lineEdit());
  codeField_->lineEdit()->clear();
  code_.clear();
}

void LoginConfirmationPage::render() {
  // lastExpired_ detects only the transition, so the typed code is cleared once when it expires,
  // not on every tick. Turning valid again clears nothing.
  const bool expired = isExpired();
  if (expired != lastExpired_) {
    lastExpired_ = expired;
    if (expired) clearCode();
  }
  const bool loading = isLoading();

  const auto name = userName();
  // Exact, case-sensitive comparison with the configured reviewer name. It applies only while
  // awaiting confirmation, because userName is empty otherwise.
  const bool reviewer = name && *name == reviewerUserName();
  stack_->setCurrentWidget(reviewer ? reviewerPanel_ : codeForm_);
  if (reviewer)
    greeting_->setText(QStringLiteral("Hello ") + capitalized(*name) + QStringLiteral(" \U0001F44B"));
  reviewerBack_->setEnabled(!loading);
  skip_->setEnabled(!loading);

  // For example, 59 200 ms left rounds up to 60 s and shows "01:00", and 1 ms left shows "00:01".
  countdown_->setText(QStringLiteral("Code gültig für ") + cooldown().formattedRemaining(now_));
  const bool fieldEnabled = codeFieldEnabled();
  codeField_->setEnabled(fieldEnabled);

  const auto message = errorMessage();
  if (message && !message->isEmpty()) {
    error_->setText(shownServerText(*message));
    VelmoraTextStylesX::apply(error_, UITextRole::body, UIRegion::content, currentTheme().colorScheme.error);
    error_->show();
  } else {
    error_->clear();
    error_->hide();
  }

  // Confirm and new-code swap places on expiry, so a new code can be requested only once the
  // current one has lapsed.
  confirm_->setVisible(!expired);
  newCode_->setVisible(expired);
  const bool confirmBusy = loading || isSubmitting_;
  CircularProgressIndicator::setButtonBusy(confirm_, confirmBusy);
  // Needs a user id, which exists only in the awaiting-confirmation state.
  confirm_->setEnabled(fieldEnabled && !code_.isEmpty() && userId().has_value());
  CircularProgressIndicator::setButtonBusy(newCode_, isRequestingCode_);
  newCode_->setEnabled(!loading && !isRequestingCode_);
  back_->setEnabled(!loading);
}

void LoginConfirmationPage::submit() {
  // Reads the field directly and checks expiry against a fresh instant, because now_ can lag up to
  // a second behind. If the code has just lapsed, it only updates now_ and re-renders to show the
  // new-code button.
  const QString code = codeField_->lineEdit()->text().trimmed();
  const QDateTime instant = clock_->now();
  if (cooldown().isExpired(instant)) {
    now_ = instant;
    render();
    return;
  }
  const auto id = userId();
  // Repeats render's enabling rules, because Enter in the field reaches here regardless of the
  // Confirm button's state.
  if (code.isEmpty() || !id || isLoading() || isExpired() || isRequestingCode_ || isSubmitting_) return;
  isSubmitting_ = true;
  render();
  (void)runConfirm(code, *id);
}

QCoro::Task<void> LoginConfirmationPage::runConfirm(QString code, int64_t userId) {
  // If the page is destroyed during the await, scope.get() returns null and the flag reset is
  // skipped.
  const platform::ScopeGuard<LoginConfirmationPage> scope(&binding_.container(), this);
  try {
    // Any exception is logged and swallowed, so isSubmitting_ is always cleared afterwards while
    // the page lives.
    co_await binding_.notifier(authNotifierProvider).confirmLogin(code, userId);
  } catch (const std::exception& e) {
    logEscaped("Confirmation", &e);
  } catch (...) {
    logEscaped("Confirmation", nullptr);
  }
  LoginConfirmationPage* self = scope.get();
  if (!self) co_return;
  self->isSubmitting_ = false;
  self->render();
}

void LoginConfirmationPage::requestNewCode() {
  const auto id = userId();
  const auto name = userName();
  if (!isExpired() || !id || !name || isLoading() || isRequestingCode_) return;
  isRequestingCode_ = true;
  render();
  (void)runNewCode(*id, *name);
}

QCoro::Task<void> LoginConfirmationPage::runNewCode(int64_t userId, QString userName) {
  const platform::ScopeGuard<LoginConfirmationPage> scope(&binding_.container(), this);
  try {
    // The entered e-mail and password from the login form are passed along with the user id and
    // name for the resend.
    const LoginFormState form = binding_.read(loginFormProvider);
    const bool ok = co_await binding_.notifier(authNotifierProvider)
                        .resendConfirmationCode(userId, userName, form.email.trimmed(), form.password);
    // Only a successful resend restarts the countdown: sentAt_ = now gives "01:00". The next
    // render then sees the code as valid and shows Confirm again.
    if (LoginConfirmationPage* self = scope.get(); self && ok) {
      self->clearCode();
      self->sentAt_ = self->clock_->now();
      self->now_ = self->sentAt_;
    }
  } catch (const std::exception& e) {
    logEscaped("New code request", &e);
  } catch (...) {
    logEscaped("New code request", nullptr);
  }
  LoginConfirmationPage* self = scope.get();
  if (!self) co_return;
  self->isRequestingCode_ = false;
  self->render();
}

void LoginConfirmationPage::skip() {
  const auto id = userId();
  // Unlike confirm and new-code, skip sets no busy flag. Repeat presses are held back only while
  // the notifier reports loading.
  if (!id || isLoading()) return;
  (void)runSkip(*id);
}

// Takes no scope guard and touches no page state after the await. Navigation follows from refresh
// once the state becomes authenticated.
QCoro::Task<void> LoginConfirmationPage::runSkip(int64_t userId) {
  try {
    co_await binding_.notifier(authNotifierProvider).confirmLoginBypassed(userId);
  } catch (const std::exception& e) {
    logEscaped("Skipping the confirmation", &e);
  } catch (...) {
    logEscaped("Skipping the confirmation", nullptr);
  }
}

void LoginConfirmationPage::backToLogin() {
  // Leaves for the login route only when the notifier agrees to cancel the pending confirmation.
  if (!binding_.notifier(authNotifierProvider).cancelLoginConfirmation()) return;
  if (auto* router = platform::Router::of(this)) router->go(QStringLiteral("/"));
}

}  // namespace velmora
