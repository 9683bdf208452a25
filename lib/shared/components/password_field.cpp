/*
 * Builds the password field: hidden, non-predictive input and a suffix button that toggles between
 * hidden and plain text. The button's icon and tooltip always describe the next action.
 */
#include "shared/components/password_field.h"

#include <QLineEdit>
#include <QToolButton>

namespace velmora {

PasswordField::PasswordField(QWidget* parent) : LabeledTextField(QStringLiteral("Passwort"), parent) {
  edit_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  connect(edit_, &QLineEdit::textChanged, this, &PasswordField::changed);
  connect(edit_, &QLineEdit::returnPressed, this, [this] { emit submitted(edit_->text()); });
  // refresh creates suffix_ through setSuffixButton, so it must run before suffix_ is connected.
  refresh();
  connect(suffix_, &QToolButton::clicked, this, &PasswordField::toggleObscured);
}

void PasswordField::toggleObscured() {
  obscured_ = !obscured_;
  refresh();
}

void PasswordField::refresh() {
  edit_->setEchoMode(obscured_ ? QLineEdit::Password : QLineEdit::Normal);
  if (obscured_) {
    // While hidden, the button offers to show the password; otherwise it offers to hide it.
    setSuffixButton(0xE6BD, QStringLiteral("Passwort anzeigen"));
  } else {
    setSuffixButton(0xE6BE, QStringLiteral("Passwort verstecken"));
  }
}

}  // namespace velmora
