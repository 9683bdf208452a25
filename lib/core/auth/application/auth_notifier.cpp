#include "core/auth/application/auth_notifier.h"

#include <QDateTime>
#include <QTimer>
#include <exception>

#include "core/auth/data/auth_repository.h"
#include "core/auth/providers/auth_provider.h"
#include "core/utils/app_time.h"
#include "core/utils/server_text.h"

namespace velmora {
namespace {

std::function<void()>& scopeReset() {
  static std::function<void()> reset;
  return reset;
}

std::function<void(const LoginFormState&)>& sessionEndReset() {
  static std::function<void(const LoginFormState&)> reset;
  return reset;
}

// Starts a coroutine without waiting for it; it keeps what it needs alive itself.
void detach(QCoro::Task<void> task) {
  (void)task;
}

// A failure text for the state: the service's own text as the pages may show it.
QString failureText(const QString& serviceMessage, const QString& fallback) {
  if (serviceMessage.isEmpty()) return fallback;
  return shownServerText(serviceMessage, QStringLiteral("AuthNotifier"));
}

// When the code will have expired, counted from now.
QDateTime codeExpiry() {
  return AppTime::utcNow().addSecs(60);
}

}  // namespace

void AuthNotifier::setScopeReset(std::function<void()> reset) {
  scopeReset() = std::move(reset);
}

void AuthNotifier::setSessionEndReset(std::function<void(const LoginFormState&)> reset) {
  sessionEndReset() = std::move(reset);
}

std::shared_ptr<AuthRepository> AuthNotifier::repo() {
  return repository_;
}

void AuthNotifier::signedIn(const QString& accessToken) {
  setState(AuthAuthenticated{accessToken});
  // The password was kept only to ask for a new code; once signed in it is not needed.
  try {
    ref().notifier(loginFormProvider).update([](const LoginFormState& s) {
      return s.copyWith(std::nullopt, QString());
    });
  } catch (const std::exception&) {
    // The scope is being taken down: the form goes with it.
  }
}

AuthState AuthNotifier::build() {
  if (!repository_) repository_ = ref().read(authRepositoryProvider);
  // The start-up check runs after this build has published its first state.
  std::weak_ptr<platform::Notifier<AuthState>> weak = keepSelf();
  // A data call that finds the session ended (its token's renewal refused) ends it: the tokens
  // go, and either the window asks for the sign-in over the typed data it keeps, or the login page
  // shows, saying why. After the current turn, so that the call that found out ends first.
  repository_->setSessionEndHandler([weak] {
    QTimer::singleShot(0, [weak] {
      auto self = std::static_pointer_cast<AuthNotifier>(weak.lock());
      if (self && self->mounted() && std::holds_alternative<AuthAuthenticated>(self->state()))
        self->sessionEnded();
    });
  });
  QTimer::singleShot(0, [weak] {
    if (auto self = std::static_pointer_cast<AuthNotifier>(weak.lock())) detach(self->checkAuthStatus());
  });
  return AuthLoading{};
}

QCoro::Task<void> AuthNotifier::checkAuthStatus() {
  auto self = keepSelf();
  auto repository = repo();
  const auto token = co_await repository->getAccessToken();
  if (!mounted()) co_return;
  if (token && !AuthRepository::isExpired(*token)) {
    (void)co_await repository->getRefreshToken();
    if (!mounted()) co_return;
    setState(AuthAuthenticated{*token});
    co_return;
  }
  const bool refreshed = co_await repository->tryRefresh();
  if (!mounted()) co_return;
  if (!refreshed) {
    setState(AuthUnauthenticated{});
    co_return;
  }
  const auto access = co_await repository->getAccessToken();
  (void)co_await repository->getRefreshToken();
  if (!mounted()) co_return;
  setState(AuthAuthenticated{access.value_or(QString())});
}

QCoro::Task<void> AuthNotifier::login(QString userName, QString password) {
  auto self = keepSelf();
  setState(AuthLoading{});
  const LoginDto result = co_await repo()->login(userName, password);
  if (!mounted()) co_return;
  if (!result.isSuccess || result.userId == 0) {
    setState(AuthFailure{failureText(result.message, QStringLiteral("Ungültige Anmeldedaten"))});
    co_return;
  }
  setState(AuthAwaitingConfirmation{result.userId, userName, std::nullopt, codeExpiry()});
}

QCoro::Task<void> AuthNotifier::confirmLogin(QString code, int64_t userId) {
  auto self = keepSelf();
  QString userName;
  std::optional<QDateTime> expiresAt;
  if (const auto* waiting = std::get_if<AuthAwaitingConfirmation>(&state())) {
    userName = waiting->userName;
    expiresAt = waiting->codeExpiresAt;
  }
  setState(AuthLoading{});
  const auto result = co_await repo()->confirmLogin(code, userId);
  if (!mounted()) co_return;
  if (result && result->isSuccess) {
    signedIn(result->accessToken);
    co_return;
  }
  const QString message =
      failureText(result ? result->message : QString(), QStringLiteral("Bestätigung fehlgeschlagen"));
  setState(AuthAwaitingConfirmation{userId, userName, message, expiresAt});
}

QCoro::Task<void> AuthNotifier::confirmLoginBypassed(int64_t userId) {
  auto self = keepSelf();
  setState(AuthLoading{});
  const auto result = co_await repo()->loginConfirmationBypassed(userId);
  if (!mounted()) co_return;
  if (result && result->isSuccess) {
    signedIn(result->accessToken);
  } else {
    setState(AuthFailure{QStringLiteral("Skip fehlgeschlagen")});
  }
}

QCoro::Task<bool> AuthNotifier::resendConfirmationCode(int64_t userId, QString userName, QString formUserName,
                                                       QString formPassword) {
  auto self = keepSelf();
  std::optional<QDateTime> expiresAt;
  if (const auto* waiting = std::get_if<AuthAwaitingConfirmation>(&state()))
    expiresAt = waiting->codeExpiresAt;
  setState(AuthLoading{});
  const LoginDto result = co_await repo()->login(formUserName, formPassword);
  if (!mounted()) co_return false;
  if (result.isSuccess && result.userId != 0) {
    setState(AuthAwaitingConfirmation{result.userId, formUserName, std::nullopt, codeExpiry()});
    co_return true;
  }
  const QString message = failureText(result.message, QStringLiteral("Ungültige Anmeldedaten"));
  setState(AuthAwaitingConfirmation{userId, userName, message, expiresAt});
  co_return false;
}

void AuthNotifier::sessionEnded() {
  std::shared_ptr<SessionEndKeeper> keeper;
  try {
    keeper = ref().read(sessionEndKeeperProvider);
  } catch (const std::exception&) {
    // The scope is being taken down: nothing is left to keep.
  }
  if (keeper && keeper->keep && keeper->keep()) return;
  detach(endSession());
}

QCoro::Task<void> AuthNotifier::endSession(LoginFormState carried) {
  auto self = keepSelf();
  co_await repo()->logout();
  QTimer::singleShot(0, [carried = std::move(carried)] {
    if (auto reset = sessionEndReset()) {
      reset(carried);
    } else if (auto plain = scopeReset()) {
      plain();
    }
  });
}

QCoro::Task<void> AuthNotifier::logout() {
  auto self = keepSelf();
  co_await repo()->logout();
  QTimer::singleShot(0, [] {
    if (auto reset = scopeReset()) reset();
  });
}

}  // namespace velmora
