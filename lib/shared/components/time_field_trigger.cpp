/*
 * Shows a time as zero-padded "HH:mm" in a read-only edit that opens the time picker on a click or
 * through the clock button. A picked time goes only to the onChanged callback. The shown text and
 * value_ change only through setValue, so the owner must pass the new time back for the field to
 * show it.
 */
#include "shared/components/time_field_trigger.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include "shared/controls/super_time_picker/super_time_picker.h"

namespace velmora {

TimeFieldTrigger::TimeFieldTrigger(const QString& label, TimeOfDay value, std::function<void(TimeOfDay)> onChanged,
                                   QWidget* parent)
    : LabeledTextField(label, parent), value_(value), onChanged_(std::move(onChanged)) {
  edit_->setReadOnly(true);
  edit_->setText(format(value_));
  edit_->setCursor(Qt::PointingHandCursor);
  edit_->installEventFilter(this);
  QToolButton* clock = setSuffixButton(0xE03A, QStringLiteral("Uhrzeit wählen"));
  connect(clock, &QToolButton::clicked, this, [this] { openPicker(); });
}

QString TimeFieldTrigger::format(TimeOfDay value) {
  // Each part is padded to two digits, so 9:5 shows as "09:05".
  return QStringLiteral("%1:%2").arg(value.hour, 2, 10, QLatin1Char('0')).arg(value.minute, 2, 10, QLatin1Char('0'));
}

void TimeFieldTrigger::setValue(TimeOfDay value) {
  // Setting an equal value is a no-op, and setValue never calls onChanged.
  if (value == value_) return;
  value_ = value;
  edit_->setText(format(value_));
}

QString TimeFieldTrigger::text() const { return edit_->text(); }

// Not a coroutine: g++ 12 destroys a callback built inside an awaited call twice once optimised,
// which took the field's guarded pointer down with it. The picker's task runs on by itself.
QCoro::Task<void> TimeFieldTrigger::openPicker() {
  // The callback may run after the field is gone, so it checks a guarded pointer instead of
  // capturing this.
  QPointer<TimeFieldTrigger> self(this);
  std::function<void(TimeOfDay)> picked = [self](TimeOfDay time) {
    if (self && self->onChanged_) self->onChanged_(time);
  };
  return showCustomTimePicker(this, label(), 1, value_, std::move(picked));
}

bool TimeFieldTrigger::eventFilter(QObject* watched, QEvent* event) {
  // A release on the edit opens the picker; the returned task is not awaited, and the event still
  // goes on to the base filter.
  if (watched == edit_ && event->type() == QEvent::MouseButtonRelease) openPicker();
  return LabeledTextField::eventFilter(watched, event);
}

}  // namespace velmora
