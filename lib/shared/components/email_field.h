#pragma once

#include "shared/components/labeled_text_field.h"

namespace velmora {

// The user-name field of the login pages: label "Benutzername", person icon in front.
class EmailField : public LabeledTextField {
  Q_OBJECT
 public:
  explicit EmailField(QWidget* parent = nullptr);
 signals:
  void changed(const QString& text);
  void submitted(const QString& text);
};

}  // namespace velmora
