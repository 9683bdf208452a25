/*
 * Builds the forgot-password form inside an AuthTemplate frame and wires up its controls. Reset,
 * whether triggered by the button or by submitting the field, only posts an info message on the
 * app message bus. The busy flag is set and cleared within that one call, so no event-loop turn
 * ever sees the page busy. Back pops the router unless the page is busy.
 */
#include "core/auth/presentation/pages/forgot_password_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/auth/presentation/templates/auth_template.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/widgets/circular_progress_indicator.h"
#include "platform/router/router.h"
#include "shared/components/app_buttons.h"
#include "shared/components/email_field.h"

namespace velmora {

// The rebuild callback is empty because the page watches no provider. The binding is used only to
// reach the message bus notifier.
ForgotPasswordPage::ForgotPasswordPage(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      binding_(
          this, [] {}, container) {
  setObjectName(QStringLiteral("forgotPasswordPage"));
  if (container) platform::setProviderContainer(this, container);

  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  userName_ = new EmailField(form);
  userName_->setObjectName(QStringLiteral("forgotUserName"));
  column->addWidget(userName_);
  column->addSpacing(24);
  reset_ = createFilledButton(QStringLiteral("Zurücksetzen"), form);
  reset_->setObjectName(QStringLiteral("forgotReset"));
  column->addWidget(reset_);
  column->addSpacing(16);
  back_ = createOutlinedButton(QStringLiteral("Zurück zum Login"), form);
  back_->setObjectName(QStringLiteral("forgotBack"));
  column->addWidget(back_, 0, Qt::AlignHCenter);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ =
      new AuthTemplate(container, form, QStringLiteral("Passwort vergessen"), 0xF0536u, std::nullopt, this);
  layout->addWidget(frame_);

  connect(userName_, &EmailField::submitted, this, [this] { reset(); });
  connect(reset_, &QPushButton::clicked, this, [this] { reset(); });
  connect(back_, &QPushButton::clicked, this, [this] {
    if (isBusy_) return;
    if (auto* router = platform::Router::of(this)) router->pop();
  });
  // The focus proxy forwards focus given to the page on to the user-name line edit.
  setTabOrder(userName_->lineEdit(), reset_);
  setTabOrder(reset_, back_);
  setFocusProxy(userName_->lineEdit());
}

void ForgotPasswordPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Focus is placed only on the first show, so showing the page again does not move focus the user
  // has set.
  if (!focused_) {
    focused_ = true;
    userName_->lineEdit()->setFocus(Qt::OtherFocusReason);
  }
}

void ForgotPasswordPage::render() {
  CircularProgressIndicator::setButtonBusy(reset_, isBusy_);
  reset_->setEnabled(!isBusy_);
  back_->setEnabled(!isBusy_);
}

void ForgotPasswordPage::reset() {
  // Guards re-entry, for example Enter in the field followed by a button click.
  if (isBusy_) return;
  isBusy_ = true;
  render();
  binding_.notifier(appMessageBusProvider).info(QStringLiteral("Reset-E-Mail wurde gesendet"));
  // Cleared in the same call, so the spinner and disabled buttons are never actually painted.
  isBusy_ = false;
  render();
}

}  // namespace velmora
