#pragma once

#include "shared/components/labeled_text_field.h"

namespace velmora {

// A label and a value in the look of a field, drawn at 70 % opacity, ignoring pointer input.
class ReadOnlyField : public LabeledTextField {
  Q_OBJECT
 public:
  ReadOnlyField(const QString& label, const QString& value, QWidget* parent = nullptr);
  void setValue(const QString& value);
  QString value() const;
};

}  // namespace velmora
