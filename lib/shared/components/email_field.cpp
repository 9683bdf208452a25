/*
 * Builds the login user-name field with a leading icon and e-mail input hints, and re-emits the
 * edit's text changes and Enter key as changed and submitted.
 */
#include "shared/components/email_field.h"

#include <QLineEdit>

namespace velmora {

EmailField::EmailField(QWidget* parent) : LabeledTextField(QStringLiteral("Benutzername"), parent) {
  setPrefixIcon(0xE491);
  edit_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  connect(edit_, &QLineEdit::textChanged, this, &EmailField::changed);
  connect(edit_, &QLineEdit::returnPressed, this, [this] { emit submitted(edit_->text()); });
}

}  // namespace velmora
