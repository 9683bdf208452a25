#pragma once

#include "shared/components/labeled_text_field.h"

namespace velmora {

// The password field: label "Passwort", hidden text with a button that shows or hides it.
class PasswordField : public LabeledTextField {
  Q_OBJECT
 public:
  explicit PasswordField(QWidget* parent = nullptr);
  bool isObscured() const { return obscured_; }
  void toggleObscured();
 signals:
  void changed(const QString& text);
  void submitted(const QString& text);

 private:
  void refresh();
  bool obscured_ = true;
};

}  // namespace velmora
