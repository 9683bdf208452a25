/*
 * Watches the local day boundary for one tenant's live timer and passes a recording that crosses
 * midnight to the Target callbacks. start creates a repeating wake timer, and schedule aims a
 * single-shot timer at the next local midnight plus kLateMs. Both timer callbacks hold weak
 * pointers, so the coordinator must be owned by a shared_ptr. runMidnight calls handleMidnight
 * and, when it fails, arms a retry for the latest failed midnight, with a delay that doubles up to
 * kMaxRetryMs. busy_ keeps the midnight handling and resolvePaused from overlapping, and dispose
 * stops every timer and makes each entry point return.
 */
#include "modules/worktime/services/live_timer_lifecycle_coordinator.h"

#include <algorithm>

#include "core/logging/app_logger.h"
#include "core/utils/app_time.h"
#include "modules/worktime/domain/live_timer_day_policy.h"
#include "platform/time/clock.h"

namespace velmora {

namespace {
// A recording that spans more days than this is rolled over on the next occasion.
constexpr int kMaxDaysPerHandling = 62;

// Midnights are computed in the app's time zone, not in the clock's zone.
ZoneTime nowOn(platform::Clock& clock) {
  return AppTime::inAppZone(clock.now());
}
}  // namespace

LiveTimerLifecycleCoordinator::LiveTimerLifecycleCoordinator(int64_t tenantId, Target target,
                                                             platform::Clock& clock)
    : tenantId_(tenantId), target_(std::move(target)), clock_(clock) {}

LiveTimerLifecycleCoordinator::~LiveTimerLifecycleCoordinator() {
  dispose();
}

// start can be called more than once: the wake timer is created only once, and schedule re-aims
// the midnight timer each time.
void LiveTimerLifecycleCoordinator::start() {
  if (disposed_) return;
  if (!wakeTimer_) {
    wakeTimer_ = clock_.createTimer();
    wakeTimer_->setSingleShot(false);
    std::weak_ptr<LiveTimerLifecycleCoordinator> weak = weak_from_this();
    wakeTimer_->setCallback([weak] {
      if (auto self = weak.lock()) self->recheck();
    });
    wakeTimer_->start(kWakeCheckMs);
  }
  // A recording paused on an earlier day is resolved right at start, without waiting for midnight.
  if (target_.currentTimer) inspect(target_.currentTimer());
  schedule();
}

void LiveTimerLifecycleCoordinator::inspect(const std::optional<LiveTimerModel>& timer) {
  if (disposed_ || busy_ || !timer) return;
  // Only a paused recording qualifies: one that is not running and has a break start.
  if (timer->isRunning || !timer->breakStartTime) return;
  if (!LiveTimerDayPolicy::isFromPreviousLocalDay(timer->startTime)) return;
  resolvePaused();
}

void LiveTimerLifecycleCoordinator::schedule() {
  if (disposed_) return;
  if (midnightTimer_) midnightTimer_->stop();
  const ZoneTime now = nowOn(clock_);
  const ZoneTime midnight = LiveTimerDayPolicy::nextLocalMidnight(now);
  pending_ = midnight;
  // The delay runs to midnight plus kLateMs, so the timer fires just after the boundary. At
  // 23:59:00, for example, it is 60000 ms plus kLateMs.
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(midnight - now).count() + kLateMs;
  if (!midnightTimer_) {
    midnightTimer_ = clock_.createTimer();
    midnightTimer_->setSingleShot(true);
    std::weak_ptr<LiveTimerLifecycleCoordinator> weak = weak_from_this();
    midnightTimer_->setCallback([weak] {
      if (auto self = weak.lock()) self->onTimerFired();
    });
  }
  // The clamp keeps the value between 0 and 93,600,000 ms (26 hours), so a past midnight fires at
  // once and the value fits in an int.
  midnightTimer_->start(static_cast<int>(std::clamp<int64_t>(ms, 0, 26LL * 3600 * 1000)));
}

void LiveTimerLifecycleCoordinator::onTimerFired() {
  if (disposed_ || !pending_) return;
  const ZoneTime midnight = *pending_;
  if (nowOn(clock_) < midnight) {
    // Early (the wall clock was set back, or the timer ran on another clock): aim again.
    schedule();
    return;
  }
  runMidnight(midnight);
  schedule();
}

// The wake timer's periodic check. It runs a midnight that passed without the midnight timer
// firing, and it re-aims when the next local midnight has changed, for example after the clock was
// set.
void LiveTimerLifecycleCoordinator::recheck() {
  if (disposed_) return;
  const ZoneTime now = nowOn(clock_);
  if (pending_ && now >= *pending_) {
    const ZoneTime midnight = *pending_;
    runMidnight(midnight);
    schedule();
    return;
  }
  if (!pending_ || *pending_ != LiveTimerDayPolicy::nextLocalMidnight(now)) schedule();
}

void LiveTimerLifecycleCoordinator::dispose() {
  disposed_ = true;
  pending_.reset();
  if (midnightTimer_) midnightTimer_->stop();
  if (wakeTimer_) wakeTimer_->stop();
  cancelRetry();
}

QCoro::Task<void> LiveTimerLifecycleCoordinator::runMidnight(ZoneTime midnight) {
  // The shared pointer keeps the coordinator alive across the await.
  auto self = shared_from_this();
  // A later midnight covers every day before it: an earlier one's retry is no longer needed.
  if (retryMidnight_ && *retryMidnight_ < midnight) cancelRetry();
  auto handling = handleMidnight(midnight);
  const bool failed = co_await std::move(handling);
  if (disposed_) co_return;
  if (failed) {
    scheduleRetry(midnight);
  } else if (retryMidnight_ == midnight) {
    cancelRetry();
  }
}

void LiveTimerLifecycleCoordinator::scheduleRetry(ZoneTime midnight) {
  if (disposed_) return;
  // A retry already pending for a later midnight is kept, and the earlier failure is ignored.
  if (retryMidnight_ && *retryMidnight_ > midnight) return;  // a later midnight failed already
  if (!retryTimer_) {
    retryTimer_ = clock_.createTimer();
    retryTimer_->setSingleShot(true);
    std::weak_ptr<LiveTimerLifecycleCoordinator> weak = weak_from_this();
    retryTimer_->setCallback([weak] {
      auto self = weak.lock();
      if (!self || self->disposed_ || !self->retryMidnight_) return;
      self->runMidnight(*self->retryMidnight_);
    });
  }
  // A new midnight starts at kFirstRetryMs. Each further failure of the same midnight doubles the
  // delay, so it runs kFirstRetryMs, 2x, 4x and so on, up to kMaxRetryMs.
  if (retryMidnight_ != midnight) retryDelayMs_ = kFirstRetryMs;
  retryMidnight_ = midnight;
  retryTimer_->start(retryDelayMs_);
  AppLogger::warning(QStringLiteral("[LiveTimerLifecycleCoordinator] Tageswechsel wird erneut versucht."),
                     {.data = {{QStringLiteral("tenantId"), QVariant::fromValue(tenantId_)},
                               {QStringLiteral("midnight"), midnight.toIso8601()},
                               {QStringLiteral("delayMs"), retryDelayMs_}},
                      .source = QStringLiteral("LiveTimerLifecycleCoordinator/scheduleRetry")});
  retryDelayMs_ = std::min(retryDelayMs_ * 2, kMaxRetryMs);
}

void LiveTimerLifecycleCoordinator::cancelRetry() {
  if (retryTimer_) retryTimer_->stop();
  retryMidnight_.reset();
  retryDelayMs_ = kFirstRetryMs;
}

QCoro::Task<bool> LiveTimerLifecycleCoordinator::handleMidnight(ZoneTime midnight) {
  // Returning false here means "not failed", so a busy coordinator or a missing callback never
  // arms a retry.
  if (busy_ || !target_.currentTimer) co_return false;
  auto timer = target_.currentTimer();
  if (!timer || !(timer->startTime < midnight)) co_return false;
  auto self = shared_from_this();
  busy_ = true;
  bool failed = false;
  try {
    if (timer->isRunning) {
      // A recording is never booked across days: it is closed at the end of its own day, then
      // at the end of each following day, until it runs on the new day.
      for (int i = 0; i < kMaxDaysPerHandling && timer && timer->isRunning && timer->startTime < midnight; ++i) {
        const ZoneTime boundary = std::min(LiveTimerDayPolicy::nextLocalMidnight(timer->startTime), midnight);
        const ZoneTime before = timer->startTime;
        auto rollover = target_.rolloverAt(boundary);
        const RolloverOutcome outcome = co_await std::move(rollover);
        if (disposed_) break;
        // Any outcome other than rolledOver stops the loop, and only the failed outcome leads to a
        // retry.
        if (outcome != RolloverOutcome::rolledOver) {
          failed = outcome == RolloverOutcome::failed;
          break;
        }
        timer = target_.currentTimer();
        // A start that did not move means no progress was made, so the loop stops instead of
        // asking again.
        if (timer && !(before < timer->startTime)) break;  // kept its start: a rule refused the booking
      }
    } else {
      co_await target_.resolvePausedPreviousDay();
    }
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("[LiveTimerLifecycleCoordinator] Tageswechsel fehlgeschlagen."),
                     {.data = {{QStringLiteral("tenantId"), QVariant::fromValue(tenantId_)}},
                      .source = QStringLiteral("LiveTimerLifecycleCoordinator/handleMidnight"),
                      .error = QString::fromUtf8(e.what())});
    failed = true;
  } catch (...) {
    failed = true;
  }
  busy_ = false;
  // Once the coordinator is disposed, a failure is not reported, so no retry is scheduled.
  co_return failed && !disposed_;
}

QCoro::Task<void> LiveTimerLifecycleCoordinator::resolvePaused() {
  if (busy_ || !target_.resolvePausedPreviousDay) co_return;
  auto self = shared_from_this();
  busy_ = true;
  try {
    // Errors from the callback are swallowed, and busy_ is cleared either way.
    co_await target_.resolvePausedPreviousDay();
  } catch (...) {
  }
  busy_ = false;
}

}  // namespace velmora
