#pragma once

#include <optional>

#include <QString>

namespace velmora {

class AppLocalizations;

enum class FileNameValidationError {
  empty = 0,
  controlCharacters = 1,
  forbiddenCharacters = 2,
  invalidDots = 3,
  tooLong = 4
};

// Either the trimmed name or why it cannot be a file name.
struct FileNameValidationResult {
  std::optional<QString> name;
  std::optional<FileNameValidationError> error;
  bool isValid() const { return name.has_value(); }
  bool operator==(const FileNameValidationResult&) const = default;
};

class FileNameValidatorHelper {
 public:
  static constexpr int kMaxLength = 255;
  // On the trimmed name, the first failing rule wins: empty, a control character (U+0000 to
  // U+001F), one of \ / : * ? " < > |, a leading or trailing ".", more than 255 characters.
  static FileNameValidationResult validate(const QString& name);
  // The message for a failed validation, in the language of the texts.
  static QString message(const AppLocalizations& l10n, const FileNameValidationResult& result);
};

}  // namespace velmora
