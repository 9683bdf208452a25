#pragma once

#include <QDateTimeEdit>
#include <QString>
#include <optional>

namespace velmora {

// A date or time field that takes what the user types as a whole ("09:30", "0930", "15.09.2026"),
// whatever was selected before, besides the arrow keys and (for dates) the calendar. The typed
// text stays on show while the user types; a text that names a value completely sets it at once,
// leaving the field (or Enter, or an arrow key) takes the value of what was typed and shows it
// in the display format; a text that names no value leaves the previous value.
class TypedDateTimeField : public QDateTimeEdit {
  Q_OBJECT
 public:
  // Whether the user is typing (the field shows the typed text).
  bool isTyping() const { return typing_; }

 protected:
  TypedDateTimeField(const QVariant& value, QMetaType::Type type, QWidget* parent);

  // The value the typed text names: while typing (`finished` false) only a text the next key
  // cannot turn into another value counts; once finished, shorter forms count too.
  virtual std::optional<QDateTime> typedValue(const QString& text, bool finished) const = 0;
  // Whether a character may be part of a typed value.
  virtual bool isTypedCharacter(QChar c) const = 0;

  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  QValidator::State validate(QString& input, int& pos) const override;

 private:
  void showTyped();
  void take(const QDateTime& value);
  void finishTyping();
  void showValue();

  QString typed_;
  bool typing_ = false;
  bool taking_ = false;
};

// A time of day typed as "9:30", "09:30", "09.30", "930" or "0930" (and "9" for 09:00 once
// finished).
class TimeField : public TypedDateTimeField {
  Q_OBJECT
 public:
  explicit TimeField(QWidget* parent = nullptr);

  static std::optional<QTime> parseTime(const QString& text, bool finished);

 protected:
  std::optional<QDateTime> typedValue(const QString& text, bool finished) const override;
  bool isTypedCharacter(QChar c) const override;
};

// A day typed in the order of the display format with ".", "/" or "-" between the parts
// ("15.09.2026", "15.9.26", "15/09/2026") or as digits alone ("150926", "15092026"); a two-digit
// year is one of 2000 to 2099. Days outside the minimum and maximum date name no value.
class DateField : public TypedDateTimeField {
  Q_OBJECT
 public:
  explicit DateField(QWidget* parent = nullptr);

  // `format` gives the order of day, month and year; `fallbackYear` is taken for a text of day
  // and month alone once finished.
  static std::optional<QDate> parseDate(const QString& text, const QString& format, bool finished,
                                        int fallbackYear);

 protected:
  std::optional<QDateTime> typedValue(const QString& text, bool finished) const override;
  bool isTypedCharacter(QChar c) const override;
};

}  // namespace velmora
