#pragma once

#include <functional>
#include <qcorotask.h>

#include "core/utils/time_of_day.h"
#include "shared/components/labeled_text_field.h"

namespace velmora {

// A read-only field showing a time as "HH:mm"; tapping it or its clock button opens the time
// picker, and a picked time goes to the change callback.
class TimeFieldTrigger : public LabeledTextField {
  Q_OBJECT
 public:
  TimeFieldTrigger(const QString& label, TimeOfDay value, std::function<void(TimeOfDay)> onChanged,
                   QWidget* parent = nullptr);

  // Rebuilt with another value: the text follows.
  void setValue(TimeOfDay value);
  TimeOfDay value() const { return value_; }
  QString text() const;

  static QString format(TimeOfDay value);

  // Opens the picker (what a tap does); completes when it closed.
  QCoro::Task<void> openPicker();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TimeOfDay value_;
  std::function<void(TimeOfDay)> onChanged_;
};

}  // namespace velmora
