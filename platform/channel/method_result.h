#pragma once

#include <QString>
#include <QVariant>

#include <stdexcept>

namespace velmora::platform {

// A method call on a channel: the method name and its arguments.
struct MethodCall {
  QString method;
  QVariant arguments;
};

// The answer to a method call: success with a value, an error, or "not implemented".
class MethodResult {
 public:
  enum class Kind { success, error, notImplemented };

  static MethodResult success(QVariant value = {}) { return MethodResult(Kind::success, std::move(value)); }
  static MethodResult error(QString code, QString message = {}, QVariant details = {}) {
    MethodResult r(Kind::error, {});
    r.code_ = std::move(code);
    r.message_ = std::move(message);
    r.details_ = std::move(details);
    return r;
  }
  static MethodResult notImplemented() { return MethodResult(Kind::notImplemented, {}); }

  Kind kind() const { return kind_; }
  bool isSuccess() const { return kind_ == Kind::success; }
  const QVariant& value() const { return value_; }
  const QString& code() const { return code_; }
  const QString& message() const { return message_; }
  const QVariant& details() const { return details_; }

 private:
  MethodResult(Kind kind, QVariant value) : kind_(kind), value_(std::move(value)) {}
  Kind kind_;
  QVariant value_;
  QString code_;
  QString message_;
  QVariant details_;
};

// Thrown by MethodChannel::invokeMethod when the other side answered with an error.
class PlatformException : public std::runtime_error {
 public:
  PlatformException(QString code, QString message, QVariant details)
      : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()),
        code(std::move(code)),
        message(std::move(message)),
        details(std::move(details)) {}
  QString code;
  QString message;
  QVariant details;
};

// Thrown by MethodChannel::invokeMethod when nobody implements the method (or the channel).
class MissingPluginException : public std::runtime_error {
 public:
  explicit MissingPluginException(const QString& what) : std::runtime_error(what.toStdString()) {}
};

}  // namespace velmora::platform
