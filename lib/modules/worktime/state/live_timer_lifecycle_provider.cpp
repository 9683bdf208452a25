/*
 * Builds and starts a per-tenant coordinator that watches the live timer at day boundaries, and
 * provides the bootstrap step that reads it. The provider gives the coordinator the tenant's
 * actions for rollover and for resolving a paused previous day. It keeps the tenant's live capture
 * state listened to, and passes each new value of the timer store to the coordinator's inspect.
 * startWorktimeLiveTimer must read the coordinator before it awaits the live state, so the load it
 * waits for is the one being kept alive.
 */
#include "modules/worktime/state/live_timer_lifecycle_provider.h"

#include "core/logging/app_logger.h"
#include "core/utils/app_time.h"
#include "modules/worktime/services/live_timer_lifecycle_coordinator.h"
#include "modules/worktime/state/live_timer_actions.h"
#include "modules/worktime/state/worktime_input_live_provider.h"
#include "modules/worktime/state/worktime_stores.h"

namespace velmora {

const platform::ProviderFamily<std::shared_ptr<LiveTimerLifecycleCoordinator>, int64_t> liveTimerLifecycleProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      platform::ProviderContainer* container = &ref.container();
      const int64_t tenant = tenantId;
      // The lambdas in the target capture this shared pointer, so the tenant's actions live as
      // long as the coordinator keeps its target.
      auto actions = ref.read(liveTimerActionsProvider(tenant));
      LiveTimerLifecycleCoordinator::Target target;
      // The store is read through the container each time the lambda is called, so every call sees
      // the current timer and not the value at build time.
      target.currentTimer = [container, tenant] { return container->read(liveTimerProvider(tenant)); };
      target.rolloverAt = [actions](ZoneTime boundary) { return actions->rolloverAt(boundary); };
      target.resolvePausedPreviousDay = [actions] { return actions->resolvePausedPreviousDay(); };
      auto coordinator = std::make_shared<LiveTimerLifecycleCoordinator>(tenant, std::move(target), AppTime::clock());
      // The operations read the live capture state: keep it loaded while the coordinator lives.
      ref.listen(worktimeInputLiveProvider(tenant),
                 [](const platform::AsyncValue<WorktimeInputLiveState>*, const platform::AsyncValue<WorktimeInputLiveState>&) {});
      // The listener holds only a weak reference, so it never keeps the coordinator alive. Once
      // the coordinator is gone, the update is dropped.
      std::weak_ptr<LiveTimerLifecycleCoordinator> weak = coordinator;
      ref.listen(liveTimerProvider(tenant),
                 [weak](const std::optional<LiveTimerModel>*, const std::optional<LiveTimerModel>& next) {
                   if (auto c = weak.lock()) c->inspect(next);
                 });
      // The capture keeps the coordinator alive until disposal, and disposal tells it to stop.
      ref.onDispose([coordinator] { coordinator->dispose(); });
      coordinator->start();
      return coordinator;
    },
    platform::ProviderOptions{.name = "liveTimerLifecycleProvider", .keepAlive = true});

QCoro::Task<void> startWorktimeLiveTimer(platform::Ref& ref, int64_t tenantId) {
  platform::ProviderContainer* container = &ref.container();
  // The coordinator first: it keeps the live capture state loaded, so the state awaited below is
  // the one the operations later read (and the timer it stores is inspected on arrival).
  (void)container->read(liveTimerLifecycleProvider(tenantId));
  // A failed load is only logged. The coordinator was already started by the read above and keeps
  // running.
  try {
    (void)co_await container->future(worktimeInputLiveProvider(tenantId));
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Live timer could not be loaded"),
                     {.data = {{QStringLiteral("tenantId"), QVariant::fromValue(tenantId)}},
                      .source = QStringLiteral("WorktimeApp/bootstrap"),
                      .error = QString::fromUtf8(e.what())});
  }
}

}  // namespace velmora
