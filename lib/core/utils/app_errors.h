#pragma once

#include <QString>
#include <stdexcept>

namespace velmora {

// Text that does not have the expected format (a date that is no date, for example).
class FormatException : public std::runtime_error {
 public:
  FormatException(const QString& message, const QString& source)
      : std::runtime_error(
            (message + (source.isEmpty() ? QString() : QStringLiteral(": ") + source)).toStdString()),
        message_(message),
        source_(source) {}
  const QString& message() const { return message_; }
  const QString& source() const { return source_; }

 private:
  QString message_;
  QString source_;
};

// An argument outside what the operation accepts; names the argument and says what is wrong.
class ArgumentError : public std::invalid_argument {
 public:
  ArgumentError(const QString& name, const QString& message)
      : std::invalid_argument(QStringLiteral("Invalid argument (%1): %2").arg(name, message).toStdString()),
        name_(name),
        message_(message) {}
  const QString& name() const { return name_; }
  const QString& message() const { return message_; }

 private:
  QString name_;
  QString message_;
};

}  // namespace velmora
