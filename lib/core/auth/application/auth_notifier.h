#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/auth/application/auth_base_notifier.h"
#include "core/auth/domain/states/login_form_state.h"

namespace velmora {

class AuthRepository;

// Signs the user in and out. Starts with AuthLoading and settles the state from the stored
// tokens (automatic sign-in).
class AuthNotifier : public AuthBaseNotifier {
 public:
  AuthNotifier() = default;
  // For use outside a provider container (tests): a repository given directly.
  explicit AuthNotifier(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}

  AuthState build() override;

  QCoro::Task<void> checkAuthStatus();
  QCoro::Task<void> login(QString userName, QString password);
  QCoro::Task<void> confirmLogin(QString code, int64_t userId);
  QCoro::Task<void> confirmLoginBypassed(int64_t userId);
  QCoro::Task<bool> resendConfirmationCode(int64_t userId, QString userName, QString formUserName,
                                           QString formPassword);
  // Deletes the tokens, then (after the current frame) resets the provider scope.
  QCoro::Task<void> logout();
  // The session ended without the user signing out (its renewal refused): as logout, but the
  // scope that follows says so on its login page, its login form holding `carried` (the user
  // name and password of a sign-in begun over the kept forms as another user).
  QCoro::Task<void> endSession(LoginFormState carried = {});

  // The reset function of the provider scope, called after logout.
  static void setScopeReset(std::function<void()> reset);
  // The reset after a session's end; without it endSession resets as logout does.
  static void setSessionEndReset(std::function<void(const LoginFormState& carried)> reset);

 private:
  std::shared_ptr<AuthRepository> repo();
  // AuthAuthenticated, and the password leaves the login form.
  void signedIn(const QString& accessToken);
  // A data call found the session ended: the window keeps its typed data and asks for the
  // sign-in over it (SessionEndKeeper), or the session ends as a sign-out.
  void sessionEnded();
  std::shared_ptr<AuthRepository> repository_;
};

}  // namespace velmora
