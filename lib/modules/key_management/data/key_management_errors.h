#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include <QString>

namespace velmora {

class AppLocalizations;

// The backend answered without the payload the call needs.
class EmptyServerResponseException : public std::exception {
 public:
  const char* what() const noexcept override { return "EmptyServerResponseException"; }
};

// The backend answered with an error; its text form is "Exception: " followed by the message.
class KeyManagementException : public std::runtime_error {
 public:
  explicit KeyManagementException(const QString& message)
      : std::runtime_error("Exception: " + message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// The backend's answer could not be read as the message the call expects. Not the backend's own
// words: the panes show the module's could-not text and the log this one.
class UnreadableAnswerException : public std::runtime_error {
 public:
  UnreadableAnswerException() : std::runtime_error("Unreadable answer") {}
};

// The text shown for a failed key-management call: the empty-answer text in the active language,
// else the error's own text.
QString keyManagementErrorText(const AppLocalizations& l10n, std::exception_ptr error);

}  // namespace velmora
