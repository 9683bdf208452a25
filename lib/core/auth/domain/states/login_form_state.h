#pragma once

#include <QString>
#include <optional>

namespace velmora {

// The entered user name (`email`, whatever its form) and password of the login form.
struct LoginFormState {
  QString email;
  QString password;
  bool operator==(const LoginFormState&) const = default;
  LoginFormState copyWith(std::optional<QString> newEmail = {},
                          std::optional<QString> newPassword = {}) const {
    return {newEmail.value_or(email), newPassword.value_or(password)};
  }
};

}  // namespace velmora
