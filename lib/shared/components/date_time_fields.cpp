#include "shared/components/date_time_fields.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <algorithm>
#include <array>

namespace velmora {

TypedDateTimeField::TypedDateTimeField(const QVariant& value, QMetaType::Type type, QWidget* parent)
    : QDateTimeEdit(value, type, parent) {
  // A value set from elsewhere (the calendar, the form) ends the typing.
  connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
    if (taking_ || !typing_) return;
    typing_ = false;
    typed_.clear();
  });
}

void TypedDateTimeField::keyPressEvent(QKeyEvent* event) {
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  const QString text = event->text();
  if (plain && text.size() == 1 && isTypedCharacter(text.at(0))) {
    // The first character replaces whatever the field showed, selected or not.
    if (!typing_) typed_.clear();
    typing_ = true;
    typed_ += text;
    showTyped();
    if (const auto value = typedValue(typed_, false)) take(*value);
    event->accept();
    return;
  }
  if (plain && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
    if (!typing_) typed_.clear();
    typing_ = true;
    if (event->key() == Qt::Key_Backspace) typed_.chop(1);
    showTyped();
    event->accept();
    return;
  }
  if (typing_ && event->key() == Qt::Key_Escape) {
    // Back to the value as it was before the typing.
    typing_ = false;
    typed_.clear();
    showValue();
    event->accept();
    return;
  }
  if (typing_ && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
    // A whole value was typed: Tab goes on to the next field, not to the next part of this one.
    finishTyping();
    QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
    event->accept();
    return;
  }
  if (typing_) {
    switch (event->key()) {
      case Qt::Key_Shift:
      case Qt::Key_Control:
      case Qt::Key_Alt:
      case Qt::Key_AltGr:
      case Qt::Key_Meta:
      case Qt::Key_CapsLock:
        // A modifier on its own (Shift before the ":" of "09:30") is part of typing the value.
        event->accept();
        return;
      default:
        finishTyping();
        break;
    }
  }
  QDateTimeEdit::keyPressEvent(event);
}

void TypedDateTimeField::focusOutEvent(QFocusEvent* event) {
  finishTyping();
  QDateTimeEdit::focusOutEvent(event);
}

QValidator::State TypedDateTimeField::validate(QString& input, int& pos) const {
  // The typed text is shown as it is; it becomes a value in typedValue.
  if (typing_) return QValidator::Intermediate;
  return QDateTimeEdit::validate(input, pos);
}

void TypedDateTimeField::showTyped() {
  QLineEdit* edit = lineEdit();
  // Without the edit's signals: the spin box would read the text as sections of its format.
  const QSignalBlocker blocker(edit);
  edit->setText(typed_);
  edit->setCursorPosition(static_cast<int>(typed_.size()));
}

void TypedDateTimeField::take(const QDateTime& value) {
  taking_ = true;
  setDateTime(value);
  taking_ = false;
  if (typing_) showTyped();
}

void TypedDateTimeField::finishTyping() {
  if (!typing_) return;
  typing_ = false;
  const QString text = typed_;
  typed_.clear();
  if (const auto value = typedValue(text, true)) take(*value);
  // The value in the display format: the typed one, or the previous one when the text named none.
  showValue();
}

void TypedDateTimeField::showValue() {
  setDateTime(dateTime());
  // The spin box leaves the edit alone when its own record of the text has not changed.
  QLineEdit* edit = lineEdit();
  const QString text = textFromDateTime(dateTime());
  if (edit->text() == text) return;
  const QSignalBlocker blocker(edit);
  edit->setText(text);
  edit->setCursorPosition(static_cast<int>(text.size()));
}

// ---------------------------------------------------------------------------------------------

TimeField::TimeField(QWidget* parent) : TypedDateTimeField(QTime(0, 0), QMetaType::QTime, parent) {}

std::optional<QTime> TimeField::parseTime(const QString& text, bool finished) {
  static const QRegularExpression kSeparated(QStringLiteral("^(\\d{1,2})[:.](\\d{0,2})$"));
  static const QRegularExpression kDigits(QStringLiteral("^\\d{1,4}$"));
  const QString t = text.trimmed();
  int hour = -1;
  int minute = -1;
  if (const auto m = kSeparated.match(t); m.hasMatch()) {
    const QString minutes = m.captured(2);
    if (!finished && minutes.size() < 2) return std::nullopt;
    hour = m.captured(1).toInt();
    minute = minutes.isEmpty() ? 0 : minutes.toInt();
  } else if (kDigits.match(t).hasMatch()) {
    if (!finished && t.size() < 4) return std::nullopt;
    if (t.size() <= 2) {
      hour = t.toInt();
      minute = 0;
    } else {
      hour = t.left(t.size() - 2).toInt();
      minute = t.right(2).toInt();
    }
  } else {
    return std::nullopt;
  }
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  return QTime(hour, minute);
}

std::optional<QDateTime> TimeField::typedValue(const QString& text, bool finished) const {
  const auto time = parseTime(text, finished);
  if (!time) return std::nullopt;
  QDateTime value = dateTime();
  value.setTime(*time);
  return value;
}

bool TimeField::isTypedCharacter(QChar c) const {
  return c.isDigit() || c == QLatin1Char(':') || c == QLatin1Char('.');
}

// ---------------------------------------------------------------------------------------------

DateField::DateField(QWidget* parent) : TypedDateTimeField(QDate(2000, 1, 1), QMetaType::QDate, parent) {}

std::optional<QDate> DateField::parseDate(const QString& text, const QString& format, bool finished,
                                          int fallbackYear) {
  // The order of day, month and year in the format (day, month, year when it names none).
  std::array<QChar, 3> order{QLatin1Char('d'), QLatin1Char('M'), QLatin1Char('y')};
  const auto at = [&](QChar c) {
    const auto index = format.indexOf(c);
    return index < 0 ? format.size() + (c == QLatin1Char('d') ? 0 : c == QLatin1Char('M') ? 1 : 2) : index;
  };
  std::sort(order.begin(), order.end(), [&](QChar a, QChar b) { return at(a) < at(b); });

  static const QRegularExpression kSeparator(QStringLiteral("[./-]"));
  static const QRegularExpression kDigits(QStringLiteral("^\\d+$"));
  const QString t = text.trimmed();
  QStringList parts;
  if (t.contains(kSeparator)) {
    parts = t.split(kSeparator);
    if (finished && parts.size() == 3 && parts.last().isEmpty()) parts.removeLast();
    if (parts.size() == 2) {
      // Day and month alone, once finished, where the year comes last.
      if (!finished || order[2] != QLatin1Char('y')) return std::nullopt;
      parts << QString::number(fallbackYear);
    }
    if (parts.size() != 3) return std::nullopt;
  } else {
    if (!kDigits.match(t).hasMatch()) return std::nullopt;
    if (t.size() != 8 && !(finished && t.size() == 6)) return std::nullopt;
    int pos = 0;
    for (QChar kind : order) {
      const int width = kind == QLatin1Char('y') ? static_cast<int>(t.size()) - 4 : 2;
      parts << t.mid(pos, width);
      pos += width;
    }
  }
  int day = 0;
  int month = 0;
  int year = 0;
  for (int i = 0; i < 3; ++i) {
    const QString& part = parts[i];
    if (part.isEmpty() || !kDigits.match(part).hasMatch()) return std::nullopt;
    if (order[i] == QLatin1Char('y')) {
      if (part.size() == 4) {
        year = part.toInt();
      } else if (part.size() == 2 && finished) {
        year = 2000 + part.toInt();
      } else {
        return std::nullopt;
      }
    } else {
      if (part.size() > 2) return std::nullopt;
      (order[i] == QLatin1Char('d') ? day : month) = part.toInt();
    }
  }
  const QDate date(year, month, day);
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::optional<QDateTime> DateField::typedValue(const QString& text, bool finished) const {
  const auto date = parseDate(text, displayFormat(), finished, this->date().year());
  if (!date || *date < minimumDate() || *date > maximumDate()) return std::nullopt;
  QDateTime value = dateTime();
  value.setDate(*date);
  return value;
}

bool DateField::isTypedCharacter(QChar c) const {
  return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-');
}

}  // namespace velmora
