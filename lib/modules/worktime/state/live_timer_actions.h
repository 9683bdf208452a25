#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QString>
#include <qcoro/qcorotask.h>

#include "core/utils/repo_result.h"
#include "core/utils/zone_time.h"
#include "modules/worktime/domain/live_timer_day_policy.h"
#include "modules/worktime/models/forgotten_clock_out_result.h"
#include "modules/worktime/models/hours_model.h"
#include "modules/worktime/models/live_timer_model.h"
#include "modules/worktime/state/worktime_input_live_state.h"
#include "core/session/providers/tenant_scope.h"
#include "platform/state/providers.h"
#include "platform/state/scope_handle.h"

namespace velmora {

class AppLocalizations;
class LiveTimerActionQueue;
class WorktimeNotices;

// Outcome of preparing or booking the current recording. `isError` marks a technical failure;
// false with `success` false is a rule that stopped the booking.
struct LiveTimerOutcome {
  QString message;
  bool isError = false;
  bool success = false;
  bool operator==(const LiveTimerOutcome&) const = default;
};

// The hour a recording books, or why it books none.
struct PreparedLiveHour {
  LiveTimerOutcome outcome;
  std::optional<HourModel> hour;
  // The rule found nothing to book (no start, end before start, nothing left after rounding):
  // closing the day loses no time.
  bool nothingToBook = false;
};

// The operations on one tenant's live timer. They read the live capture state, talk to the
// backend, keep the timer and hour stores current and report to the error bus or the in-app
// messages. The operations of a tenant run one at a time, in the order they were called.
class LiveTimerActions : public std::enable_shared_from_this<LiveTimerActions> {
 public:
  LiveTimerActions(platform::ProviderContainer* container, int64_t tenantId);
  ~LiveTimerActions();

  QCoro::Task<bool> start();
  QCoro::Task<bool> pause();
  QCoro::Task<bool> resume();
  QCoro::Task<LiveTimerOutcome> finalizeCurrentTimer(std::optional<ZoneTime> endTimeUtc = std::nullopt);
  QCoro::Task<bool> rolloverRunningTimerAt(ZoneTime boundary);
  // The same, telling a failure worth another try from a rule that stopped it.
  QCoro::Task<RolloverOutcome> rolloverAt(ZoneTime boundary);
  QCoro::Task<bool> resolvePausedPreviousDay();
  QCoro::Task<bool> finishForgottenClockOut(ZoneTime end);
  QCoro::Task<bool> discardPreviousDayTimer();
  // Puts the question about the running recording that started at `start` while the tenant's
  // other operations wait (the midnight rollover among them), then applies the answer to that
  // recording: discards it, or books it up to the chosen end. Asks nothing when the recording is
  // no longer running from that start; false then, when dismissed, or when the answer failed.
  QCoro::Task<bool> answerForgottenClockOut(
      ZoneTime start, std::function<QCoro::Task<std::optional<ForgottenClockOutResult>>()> question);
  QCoro::Task<bool> deleteEntry();

  QCoro::Task<RepoResult<LiveTimerModel>> addLiveTimer(LiveTimerModel timer);
  QCoro::Task<RepoResult<LiveTimerModel>> updateLiveTimer(LiveTimerModel timer);
  QCoro::Task<RepoResult<LiveTimerModel>> deleteLiveTimer(LiveTimerModel timer);

  // The hour the current recording would book if it ended at `end` (now, or the pause start, by
  // default). Never ends later than the end of the recording's start day.
  PreparedLiveHour prepareHour(std::optional<ZoneTime> end) const;

  int64_t tenantId() const { return tenantId_; }
  // Called when the scope goes: running operations stop at their next step.
  void dispose() { disposed_ = true; }
  bool isIdle() const;

 private:
  // Waits while the live state is being loaded for the first time.
  QCoro::Task<void> settleLiveState();
  // The scope's container until it ends (or this is disposed); every step after an await asks.
  platform::ProviderContainer* container() const;
  // The work-time notices while the tenant is the one shown, otherwise null: what a late answer
  // has to say about one parish is not said in another.
  WorktimeNotices* notices() const;
  std::optional<WorktimeInputLiveState> liveState() const;
  int64_t userId() const;
  const AppLocalizations& texts() const;
  void showError(const std::optional<QString>& message, const QString& fallback) const;
  void storeTimer(const LiveTimerModel& timer);
  void clearTimer();

  QCoro::Task<LiveTimerOutcome> finalizeUnqueued(std::optional<ZoneTime> endTimeUtc);
  QCoro::Task<bool> deleteUnqueued();
  QCoro::Task<bool> finishForgottenUnqueued(ZoneTime end);
  QCoro::Task<bool> discardPreviousDayUnqueued();

  platform::ScopeHandle scope_;
  int64_t tenantId_;
  TenantScope messages_;
  std::shared_ptr<LiveTimerActionQueue> queue_;
  bool disposed_ = false;
};

// One per tenant, kept until logout (the queue of its operations lives in it).
extern const platform::ProviderFamily<std::shared_ptr<LiveTimerActions>, int64_t> liveTimerActionsProvider;

}  // namespace velmora
