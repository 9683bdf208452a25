/*
 * Makes a labelled field display-only: its text is read-only, takes no focus and no mouse input,
 * and the whole field is dimmed to 70 % opacity.
 */
#include "shared/components/read_only_field.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>

namespace velmora {

ReadOnlyField::ReadOnlyField(const QString& label, const QString& value, QWidget* parent)
    : LabeledTextField(label, parent) {
  edit_->setReadOnly(true);
  edit_->setText(value);
  // With no focus and mouse events passing through, the text cannot be selected or copied.
  edit_->setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* opacity = new QGraphicsOpacityEffect(this);
  opacity->setOpacity(0.7);
  setGraphicsEffect(opacity);
}

void ReadOnlyField::setValue(const QString& value) { edit_->setText(value); }
QString ReadOnlyField::value() const { return edit_->text(); }

}  // namespace velmora
