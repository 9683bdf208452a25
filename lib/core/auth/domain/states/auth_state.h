/*
 * The sign-in states the auth notifier publishes, as one variant. Pages switch on the alternative
 * and read its fields.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace velmora {

struct AuthLoading {
  bool operator==(const AuthLoading&) const = default;
};
struct AuthUnauthenticated {
  bool operator==(const AuthUnauthenticated&) const = default;
};
struct AuthAwaitingConfirmation {
  int64_t userId = 0;
  QString userName;
  std::optional<QString> message;
  // Its remaining lifetime is derived from this instant, working back from the code lifetime.
  std::optional<QDateTime> codeExpiresAt;  // UTC
  bool operator==(const AuthAwaitingConfirmation&) const = default;
};
struct AuthAuthenticated {
  QString accessToken;
  bool operator==(const AuthAuthenticated&) const = default;
};
struct AuthFailure {
  QString message;
  bool operator==(const AuthFailure&) const = default;
};

using AuthState =
    std::variant<AuthLoading, AuthUnauthenticated, AuthAwaitingConfirmation, AuthAuthenticated, AuthFailure>;

}  // namespace velmora
