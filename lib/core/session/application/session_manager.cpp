#include "core/session/application/session_manager.h"

#include <stdexcept>

#include <QSettings>
#include <QTimer>

#include "app/app_info.h"
#include "core/auth/providers/auth_provider.h"
#include "core/logging/app_logger.h"
#include "core/logging/client_log_sender.h"
#include "core/permissions/provider/permission_providers.h"
#include "core/services/grpc/clients/grpc_clientlog_client.h"
#include "core/services/grpc/helper/ui_completion.h"
#include "core/services/grpc/providers/grpc_client_provider.h"
#include "platform/time/clock.h"

namespace velmora {

namespace {

platform::Clock* g_clock = nullptr;

platform::Clock& clock() { return g_clock ? *g_clock : platform::Clock::system(); }

QCoro::Task<void> pause(int ms) {
  auto done = UiCompletion<bool>::create();
  auto timer = clock().createTimer();
  timer->setSingleShot(true);
  timer->setCallback([done] { done->complete(true); });
  timer->start(ms);
  co_await *done;
  // We resumed inside the timer's tick: it is destroyed once that tick has returned.
  std::shared_ptr<platform::ClockTimer> fired(std::move(timer));
  QTimer::singleShot(0, [fired] {});
}

const char* const kNotSignedIn = "Nicht eingeloggt";

}  // namespace

void SessionManager::setClock(platform::Clock* clock) { g_clock = clock; }

int64_t SessionManager::getActiveTenant(const std::vector<int64_t>& permittedIds) {
  if (permittedIds.empty()) return 0;
  const QSettings settings;
  bool ok = false;
  const qlonglong stored = settings.value(kActiveTenantKey).toLongLong(&ok);
  if (ok && std::find(permittedIds.begin(), permittedIds.end(), stored) != permittedIds.end()) return stored;
  return permittedIds.front();
}

void SessionManager::checkCurrent(uint64_t generation) const {
  if (!mounted() || generation != generation_) throw platform::ProviderDisposedError("session build superseded");
}

QCoro::Task<SessionModel> SessionManager::build() {
  const uint64_t generation = ++generation_;
  const AuthState auth = ref().watch(authNotifierProvider);
  if (const auto* signedIn = std::get_if<AuthAuthenticated>(&auth)) {
    co_return co_await buildWithRetry(signedIn->accessToken, generation);
  }
  if (std::holds_alternative<AuthUnauthenticated>(auth) || std::holds_alternative<AuthFailure>(auth)) {
    throw std::runtime_error(kNotSignedIn);
  }
  co_return co_await waitForSignIn(generation);
}

QCoro::Task<SessionModel> SessionManager::waitForSignIn(uint64_t generation) {
  // A change of the authentication state rebuilds the session anyway; the poll only covers the
  // states this build may miss. It ends with this build.
  auto self = keepSelf();
  auto refHandle = ref().shared_from_this();
  for (;;) {
    co_await pause(kAuthPollMs);
    if (!refHandle->mounted()) throw platform::ProviderDisposedError("session build superseded");
    checkCurrent(generation);
    const AuthState auth = refHandle->read(authNotifierProvider);
    if (const auto* signedIn = std::get_if<AuthAuthenticated>(&auth)) {
      co_return co_await buildWithRetry(signedIn->accessToken, generation);
    }
    if (std::holds_alternative<AuthUnauthenticated>(auth) || std::holds_alternative<AuthFailure>(auth)) {
      throw std::runtime_error(kNotSignedIn);
    }
  }
}

QCoro::Task<SessionModel> SessionManager::buildWithRetry(QString accessToken, uint64_t generation) {
  auto self = keepSelf();
  auto refHandle = ref().shared_from_this();
  std::exception_ptr lastError;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    try {
      co_return co_await createSession(accessToken, generation);
    } catch (const platform::ProviderDisposedError&) {
      throw;
    } catch (...) {
      lastError = std::current_exception();
    }
    ErrorLogArgs args;
    args.source = QStringLiteral("SessionManager");
    args.data.insert(QStringLiteral("attempt"), attempt);
    args.error = platform::describeException(lastError);
    AppLogger::error(QStringLiteral("[SessionManager] Session konnte nicht aufgebaut werden"), args);
    if (attempt == kAttempts) break;
    co_await pause(kRetryDelayMs);
    if (!refHandle->mounted()) throw platform::ProviderDisposedError("session build superseded");
    checkCurrent(generation);
  }
  std::rethrow_exception(lastError);
}

QCoro::Task<SessionModel> SessionManager::createSession(QString accessToken, uint64_t generation) {
  auto refHandle = ref().shared_from_this();
  const auto permissions = refHandle->read(permissionServiceProvider);
  const auto logClient = refHandle->read(grpcClientLogClientProvider);

  const std::vector<int64_t> tenantIds = permissions->getPermittedTenantIds(accessToken);
  if (tenantIds.empty()) throw std::runtime_error("Keine Berechtigungen gefunden");
  const int64_t activeTenantId = getActiveTenant(tenantIds);

  co_await permissions->loadAllPermissionsFromToken(accessToken);
  if (!refHandle->mounted()) throw platform::ProviderDisposedError("session build superseded");
  checkCurrent(generation);

  co_await logClient->ensureInitialized();
  const QString version = co_await AppInfo::getAppVersionString();
  ClientLogSender::instance().init(logClient, version);
  if (!refHandle->mounted()) throw platform::ProviderDisposedError("session build superseded");

  co_return SessionModel{permissions->getOwnerUserId(accessToken), permissions->getOwnerUserName(accessToken),
                         tenantIds, activeTenantId};
}

void SessionManager::setActiveTenant(int64_t tenantId) {
  if (!mounted()) return;
  const auto& current = state();
  if (current.isLoading() || current.hasError() || !current.hasValue()) return;
  const SessionModel& session = *current.valueOrNull();
  if (std::find(session.tenantIds.begin(), session.tenantIds.end(), tenantId) == session.tenantIds.end()) return;
  if (session.activeTenantId == tenantId) return;
  setState(platform::AsyncValue<SessionModel>::data(SessionModelCopy::copyWith(session, tenantId)));
  QSettings settings;
  settings.setValue(kActiveTenantKey, QVariant::fromValue<qlonglong>(tenantId));
}

}  // namespace velmora
