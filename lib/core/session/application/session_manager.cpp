#include "core/session/application/session_manager.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include <QSettings>
#include <QTimer>

#include "core/config/app_info.h"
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

// The pauses of one session build (sign-in poll, retry delay). They end early when the build
// ends (rebuild or disposal of the scope), so a waiting build stops at once instead of holding
// the notifier, its ref and a timer until the pause would have run out.
class BuildPauses : public std::enable_shared_from_this<BuildPauses> {
 public:
  // Ties the pauses to `ref`: when its build ends, a running pause returns false.
  static std::shared_ptr<BuildPauses> of(platform::Ref& ref) {
    auto pauses = std::shared_ptr<BuildPauses>(new BuildPauses);
    std::weak_ptr<BuildPauses> weak = pauses;
    ref.onDispose([weak] {
      if (auto p = weak.lock()) p->end();
    });
    return pauses;
  }

  ~BuildPauses() {
    if (!timer_) return;
    timer_->stop();
    if (firing_) {
      // The build finished inside the timer's own tick: the timer goes once that tick returned.
      std::shared_ptr<platform::ClockTimer> timer(std::move(timer_));
      QTimer::singleShot(0, [timer] {});
    }
  }

  // Waits `ms`; true when the time ran out, false when the build ended first (also at once when
  // it had already ended).
  QCoro::Task<bool> pause(int ms) {
    if (ended_) co_return false;
    auto done = UiCompletion<bool>::create();
    pending_ = done;
    if (!timer_) {
      timer_ = clock().createTimer();
      timer_->setSingleShot(true);
      timer_->setCallback([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        auto waiting = std::exchange(self->pending_, nullptr);
        if (!waiting) return;
        self->firing_ = true;
        self.reset();  // the resumed build may finish and let these pauses go
        waiting->complete(true);
        if (auto still = weak.lock()) still->firing_ = false;
      });
    }
    timer_->start(ms);
    co_return co_await *done;
  }

 private:
  BuildPauses() = default;

  // Resumes a waiting build right away; it finds its ref unmounted and ends. This runs among the
  // ref's dispose hooks, while the container still holds the ref, and the ended build publishes
  // nothing.
  void end() {
    ended_ = true;
    if (timer_) timer_->stop();
    if (auto waiting = std::exchange(pending_, nullptr)) waiting->complete(false);
  }

  std::unique_ptr<platform::ClockTimer> timer_;
  std::shared_ptr<UiCompletion<bool>> pending_;
  bool ended_ = false;
  bool firing_ = false;
};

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
  // states this build may miss. It ends with this build, at once when the scope goes.
  auto self = keepSelf();
  auto refHandle = ref().shared_from_this();
  const auto pauses = BuildPauses::of(*refHandle);
  for (;;) {
    const bool waited = co_await pauses->pause(kAuthPollMs);
    if (!waited || !refHandle->mounted()) throw platform::ProviderDisposedError("session build superseded");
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
  const auto pauses = BuildPauses::of(*refHandle);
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
    const bool waited = co_await pauses->pause(kRetryDelayMs);
    if (!waited || !refHandle->mounted()) throw platform::ProviderDisposedError("session build superseded");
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
