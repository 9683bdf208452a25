#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/utils/zone_time.h"
#include "modules/worktime/domain/live_timer_day_policy.h"
#include "modules/worktime/models/live_timer_model.h"

namespace velmora::platform {
class Clock;
class ClockTimer;
}  // namespace velmora::platform

namespace velmora {

// Watches local midnight for one tenant's live timer. A running recording that reaches the end of
// its day is booked up to midnight and restarted on the new day; a paused recording of an earlier
// day is completed or discarded. One precise one-shot timer aims at the next midnight (+200 ms);
// when it fires the time is checked again (a timer may fire early after the wall clock was set
// back), and a coarse check every minute catches a midnight that passed while the machine slept
// (the precise timer runs on the monotonic clock and comes late after a suspend). A rollover that
// failed is tried again, with growing pauses on the same clock, until it succeeds, a rule stops
// it, the user acts on the recording (it no longer started before that midnight) or the next
// midnight takes over.
class LiveTimerLifecycleCoordinator : public std::enable_shared_from_this<LiveTimerLifecycleCoordinator> {
 public:
  // What the coordinator acts on: the tenant's timer and the live-timer operations.
  struct Target {
    std::function<std::optional<LiveTimerModel>()> currentTimer;
    // Books the part before the boundary and restarts the timer there.
    std::function<QCoro::Task<RolloverOutcome>(ZoneTime boundary)> rolloverAt;
    // Completes or discards a paused recording of an earlier day.
    std::function<QCoro::Task<bool>()> resolvePausedPreviousDay;
  };

  static constexpr int kLateMs = 200;
  static constexpr int kWakeCheckMs = 60 * 1000;
  // The pause before the first retry of a failed rollover; it doubles up to the maximum.
  static constexpr int kFirstRetryMs = 5 * 1000;
  static constexpr int kMaxRetryMs = 5 * 60 * 1000;

  LiveTimerLifecycleCoordinator(int64_t tenantId, Target target, platform::Clock& clock);
  ~LiveTimerLifecycleCoordinator();

  // Inspects the current timer and schedules the next midnight.
  void start();
  // Called with every value of the tenant's timer store.
  void inspect(const std::optional<LiveTimerModel>& timer);
  // Re-evaluates after the machine woke or the wall clock moved: a midnight that passed is handled
  // now, and the precise timer is aimed again.
  void recheck();
  // Cancels the timers; a handling in progress ends without touching anything afterwards.
  void dispose();

  int64_t tenantId() const { return tenantId_; }
  bool isBusy() const { return busy_; }
  // The midnight the precise timer aims at (none before start and after dispose).
  std::optional<ZoneTime> pendingMidnight() const { return pending_; }
  // The midnight whose failed rollover waits for its next try (none when nothing failed).
  std::optional<ZoneTime> retryMidnight() const { return retryMidnight_; }

 private:
  void schedule();
  void onTimerFired();
  // Handles the midnight and, when its rollover failed, plans the next try.
  QCoro::Task<void> runMidnight(ZoneTime midnight);
  // Whether the handling failed in a way worth another try.
  QCoro::Task<bool> handleMidnight(ZoneTime midnight);
  void scheduleRetry(ZoneTime midnight);
  void cancelRetry();
  QCoro::Task<void> resolvePaused();

  int64_t tenantId_;
  Target target_;
  platform::Clock& clock_;
  std::unique_ptr<platform::ClockTimer> midnightTimer_;
  std::unique_ptr<platform::ClockTimer> wakeTimer_;
  std::unique_ptr<platform::ClockTimer> retryTimer_;
  std::optional<ZoneTime> pending_;
  std::optional<ZoneTime> retryMidnight_;
  int retryDelayMs_ = kFirstRetryMs;
  bool busy_ = false;
  bool disposed_ = false;
};

}  // namespace velmora
