/*
 * Carries out the live-timer operations of one tenant: start, pause, resume, clock-out, day
 * rollover, resolving paused or forgotten recordings, and discarding. Each public operation takes
 * a turn from the tenant's LiveTimerActionQueue, waits for the live input state to finish loading,
 * reads it, calls the repository and writes the result into the live-timer, live-state and hours
 * stores. The *Unqueued methods take no turn and are called here only from operations that already
 * hold one, so they compose without waiting on the queue a second time. prepareHour turns the live
 * state into a booking rounded to the configured minute grid and capped at the start day's
 * midnight.
 */
#include "modules/worktime/state/live_timer_actions.h"

#include <QDateTime>

#include "core/generated/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/super_global_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/app_time.h"
#include "modules/worktime/domain/live_timer_day_policy.h"
#include "modules/worktime/domain/worktime_service.h"
#include "modules/worktime/state/live_timer_action_queue.h"
#include "modules/worktime/state/worktime_infra_providers.h"
#include "modules/worktime/state/worktime_input_live_provider.h"
#include "modules/worktime/state/worktime_notices.h"
#include "modules/worktime/state/worktime_stores.h"

namespace velmora {

namespace {

const QString kIntervalInvalid =
    QStringLiteral("Der konfigurierte Minutenintervall ist ungültig. Er muss die Zahl 60 ohne Rest teilen.");
const QString kWeekMaximum = QStringLiteral("Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden.");

Duration timeOfDay(const ZoneTime& t) {
  return std::chrono::hours(t.hour()) + std::chrono::minutes(t.minute()) + std::chrono::seconds(t.second());
}

// 15 passes (60 % 15 == 0) and 7 fails; 0 and 90 fail the range check first, so the modulo never
// divides by zero.
bool isValidInterval(int interval) {
  return interval >= 1 && interval <= 60 && 60 % interval == 0;
}

}  // namespace

// One instance per tenant, kept alive; disposing the provider marks the actions disposed, so
// operations still awaiting return without touching the stores.
const platform::ProviderFamily<std::shared_ptr<LiveTimerActions>, int64_t> liveTimerActionsProvider(
    [](platform::Ref& ref, const int64_t& tenantId) {
      auto actions = std::make_shared<LiveTimerActions>(&ref.container(), tenantId);
      ref.onDispose([actions] { actions->dispose(); });
      return actions;
    },
    platform::ProviderOptions{.name = "liveTimerActionsProvider", .keepAlive = true});

// messages_ reports errors and notices for this tenant; scope_ gives the container for reads and
// store writes.
LiveTimerActions::LiveTimerActions(platform::ProviderContainer* container, int64_t tenantId)
    : scope_(container),
      tenantId_(tenantId),
      messages_(container, tenantId),
      queue_(std::make_shared<LiveTimerActionQueue>()) {}

LiveTimerActions::~LiveTimerActions() = default;

// Null once disposed; the methods that use it check disposed_ before reaching it.
platform::ProviderContainer* LiveTimerActions::container() const {
  return disposed_ ? nullptr : scope_.container();
}

// Null when disposed or when the tenant's message scope has no container; callers then skip the
// notice.
WorktimeNotices* LiveTimerActions::notices() const {
  platform::ProviderContainer* shown = disposed_ ? nullptr : messages_.container();
  return shown ? &shown->notifier(worktimeNoticesProvider) : nullptr;
}

// True while no operation of the tenant holds a turn.
bool LiveTimerActions::isIdle() const {
  return !queue_->isBusy();
}

QCoro::Task<void> LiveTimerActions::settleLiveState() {
  if (disposed_) co_return;
  const auto value = container()->read(worktimeInputLiveProvider(tenantId_));
  // Returns at once when loaded or when a value is already there; only a load without any value
  // yet is waited for.
  if (!value.isLoading() || value.hasValue()) co_return;
  // Still loading (the timer arrives while the live state is being built): wait for it.
  try {
    (void)co_await container()->future(worktimeInputLiveProvider(tenantId_));
  } catch (...) {
  }
}

std::optional<WorktimeInputLiveState> LiveTimerActions::liveState() const {
  if (disposed_) return std::nullopt;
  const auto value = container()->read(worktimeInputLiveProvider(tenantId_));
  if (const WorktimeInputLiveState* state = value.valueOrNull()) return *state;
  return std::nullopt;
}

// 0 when disposed or when the session has no value.
int64_t LiveTimerActions::userId() const {
  if (disposed_) return 0;
  const auto session = container()->read(sessionManagerProvider);
  return session.valueOrNull() ? session.valueOrNull()->userId : 0;
}

const AppLocalizations& LiveTimerActions::texts() const {
  return *container()->read(appLocalizationsProvider);
}

// An empty message falls back to the given text, as in hour_entry_actions.
void LiveTimerActions::showError(const std::optional<QString>& message, const QString& fallback) const {
  if (disposed_) return;
  messages_.showError(message && !message->isEmpty() ? *message : fallback);
}

void LiveTimerActions::storeTimer(const LiveTimerModel& timer) {
  if (!disposed_) container()->notifier(liveTimerProvider(tenantId_)).set(timer);
}

void LiveTimerActions::clearTimer() {
  if (!disposed_) container()->notifier(liveTimerProvider(tenantId_)).clear();
}

// The outcome is built as {message, isError, success}. nothingToBook marks the cases with no
// bookable time where no rule refused anything; rolloverAt goes on restarting the timer in those
// cases.
PreparedLiveHour LiveTimerActions::prepareHour(std::optional<ZoneTime> end) const {
  PreparedLiveHour prepared;
  if (disposed_) {
    // Disposed: an error with no text, which callers neither show nor retry as a rule refusal.
    prepared.outcome = {QString(), true, false};
    return prepared;
  }
  const auto state = liveState();
  if (!state || !state->startTimeUtc) {
    prepared.outcome = {texts().worktimeLiveTimerNotStarted(), false, false};
    prepared.nothingToBook = true;
    return prepared;
  }
  const auto config = container()->read(worktimeConfigProvider(tenantId_));
  // A missing configuration is an error, so rolloverAt answers failed and the midnight is tried
  // again.
  if (!config) {
    AppLogger::warning(QStringLiteral("Keine ZembraConfig gefunden."),
                       {.source = QStringLiteral("LiveTimerActions/prepareHour")});
    prepared.outcome = {texts().worktimeConfigLoadFailed(), true, false};
    return prepared;
  }
  const int interval = config->timeMinuteIntervalInput;
  // An interval that does not divide the hour is a rule refusal (not an error): rolloverAt stops
  // and warns.
  if (!isValidInterval(interval)) {
    prepared.outcome = {kIntervalInvalid, false, false};
    return prepared;
  }
  const ZoneTime start = *state->startTimeUtc;
  const ZoneTime now = AppTime::now();
  // Without an explicit end, a running recording ends now and a paused one ends where its pause
  // began (now if no pause start is set).
  ZoneTime endInstant = end ? *end : (state->isRunning ? now : state->breakStartTimeUtc.value_or(now));
  // A recording is booked on its start day only: it ends at that day's midnight at the latest.
  const ZoneTime dayEnd = LiveTimerDayPolicy::nextLocalMidnight(start);
  // A start at 22:10 with a requested end at 01:30 the next day is capped at 00:00.
  if (endInstant > dayEnd) endInstant = dayEnd;

  // Start, end and pause are all aligned to the interval before the minutes are counted.
  const ZoneTime roundedStart = WorktimeService::roundToMinuteGrid(start, interval);
  const ZoneTime roundedEnd = WorktimeService::roundToMinuteGrid(endInstant, interval);
  const Duration pause = AppTime::roundDurationNearest(state->breakDuration, interval);
  // Both ends are rounded separately, so a very short span can round to an end before the start.
  if (roundedEnd < roundedStart) {
    prepared.outcome = {texts().worktimeEndBeforeStart(), false, false};
    prepared.nothingToBook = true;
    return prepared;
  }
  // With a rounded start of 08:00, a rounded end of 12:30 and a 30-minute pause: 270 - 30 = 240
  // minutes, booked as 4.0 hours.
  const int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(roundedEnd - roundedStart - pause).count();
  // A pause as long as the span, or an end rounded onto the start, leaves 0 minutes: nothing to
  // book, with no error.
  if (minutes <= 0) {
    prepared.outcome = {texts().worktimeNoBookableAfterRounding(), false, false};
    prepared.nothingToBook = true;
    return prepared;
  }
  const double hours = static_cast<double>(minutes) / 60.0;
  // The entry's date is the rounded start's date at 00:00 UTC, put into the app zone.
  const ZoneTime date = AppTime::inAppZone(QDateTime(roundedStart.date(), QTime(0, 0), Qt::UTC));
  // The week limit is checked against the hours already in the tenant's store.
  if (WorktimeService::wouldExceedMaxHoursForWeek(date, hours, config->maxHoursWeekLimit,
                                                  container()->read(hoursProvider(tenantId_)), std::nullopt)) {
    prepared.outcome = {kWeekMaximum, false, false};
    return prepared;
  }
  // A booking capped at midnight ends at 00:00 of the next date; it is stored as 23:59:59 so the
  // end stays on the entry's day, while workHours still comes from the whole minutes (22:00 to
  // midnight gives 2.0 hours).
  const bool endsAtMidnight = roundedEnd.hour() == 0 && roundedEnd.minute() == 0 && roundedEnd.second() == 0 &&
                              roundedEnd.date() > roundedStart.date();

  HourModel hour;
  hour.id = 0;
  hour.date = date;
  // Project ids missing from the live state become 0.
  hour.projectStructureId = state->projectStructureId.value_or(0);
  hour.projectSegmentId = state->projectSegementId.value_or(0);
  hour.projectArticleId = state->projectArticleId.value_or(0);
  hour.workHours = hours;
  hour.lunch = false;
  hour.km = 0;
  hour.comment = state->note.value_or(QString());
  hour.startTime = timeOfDay(roundedStart);
  hour.endTime = endsAtMidnight ? Duration(std::chrono::hours(23) + std::chrono::minutes(59) + std::chrono::seconds(59))
                                : timeOfDay(roundedEnd);
  hour.breakTime = pause;
  prepared.hour = hour;
  prepared.outcome = {QString(), false, true};
  return prepared;
}

QCoro::Task<RepoResult<LiveTimerModel>> LiveTimerActions::addLiveTimer(LiveTimerModel timer) {
  auto self = shared_from_this();
  const auto repository = container()->read(worktimeRepositoryProvider);
  auto result = co_await repository->addLiveTimer(tenantId_, timer);
  // On success the store gets the caller's timer with the id and user id the server returned; its
  // other fields come from the caller.
  if (result.isSuccess() && result.data()) {
    timer.id = result.data()->id;
    timer.userId = result.data()->userId;
    storeTimer(timer);
  }
  co_return result;
}

QCoro::Task<RepoResult<LiveTimerModel>> LiveTimerActions::updateLiveTimer(LiveTimerModel timer) {
  auto self = shared_from_this();
  const auto repository = container()->read(worktimeRepositoryProvider);
  auto result = co_await repository->updateLiveTimer(tenantId_, timer);
  if (result.isSuccess() && result.data()) {
    timer.id = result.data()->id;
    timer.userId = result.data()->userId;
    storeTimer(timer);
  }
  co_return result;
}

QCoro::Task<RepoResult<LiveTimerModel>> LiveTimerActions::deleteLiveTimer(LiveTimerModel timer) {
  auto self = shared_from_this();
  const auto repository = container()->read(worktimeRepositoryProvider);
  auto result = co_await repository->deleteLiveTimer(tenantId_, timer);
  // Any success clears the store, with or without data.
  if (result.isSuccess()) clearTimer();
  co_return result;
}

// Starts a new recording at now with no pause; false without a message when the live state or one
// of the three project ids is missing.
QCoro::Task<bool> LiveTimerActions::start() {
  auto self = shared_from_this();
  auto turn = co_await queue_->turn();
  co_await settleLiveState();
  const auto state = liveState();
  if (!state) co_return false;
  if (!state->projectStructureId || !state->projectSegementId || !state->projectArticleId) co_return false;
  LiveTimerModel timer;
  timer.id = 0;
  timer.userId = userId();
  timer.projectStructureId = *state->projectStructureId;
  timer.projectSegmentId = *state->projectSegementId;
  timer.projectArticleId = *state->projectArticleId;
  timer.startTime = AppTime::now();
  timer.breakDuration = Duration::zero();
  timer.note = state->note.value_or(QString());
  timer.isRunning = true;
  const auto result = co_await addLiveTimer(timer);
  // Disposed while the add was pending: false, with no message and no store write beyond what
  // addLiveTimer did.
  if (disposed_) co_return false;
  if (result.isFailure()) {
    showError(result.message(), texts().worktimeTimerStartFailed());
    co_return false;
  }
  co_return true;
}

QCoro::Task<bool> LiveTimerActions::pause() {
  auto self = shared_from_this();
  auto turn = co_await queue_->turn();
  co_await settleLiveState();
  const auto state = liveState();
  if (!state) co_return false;
  const ZoneTime now = AppTime::now();
  // The pause begins now; the timer in the store gets it through updateLiveTimer, and the live
  // input state is patched from the returned model so it shows the pause at once.
  LiveTimerModel timer = state->toTimer(userId(), now);
  timer.breakStartTime = now;
  timer.isRunning = false;
  const auto result = co_await updateLiveTimer(timer);
  if (disposed_) co_return false;
  if (result.isFailure()) {
    showError(result.message(), texts().worktimeTimerPauseFailed());
    co_return false;
  }
  if (result.data()) {
    LiveTimerModel shown = *result.data();
    shown.breakStartTime = now;
    shown.isRunning = false;
    container()->notifier(worktimeInputLiveProvider(tenantId_)).applyLiveTimerUpdate(shown);
  }
  co_return true;
}

QCoro::Task<bool> LiveTimerActions::resume() {
  auto self = shared_from_this();
  auto turn = co_await queue_->turn();
  co_await settleLiveState();
  const auto state = liveState();
  if (!state) co_return false;
  // Resuming needs the pause's start; without it there is no pause to end.
  if (!state->breakStartTimeUtc) {
    showError(std::nullopt, texts().worktimeTimerPauseCannotEnd());
    co_return false;
  }
  const ZoneTime now = AppTime::now();
  // 20 minutes of earlier pauses plus a pause from 10:00 to now at 10:15 gives 35 minutes; a pause
  // start later than now (the clock moved back) makes the sum negative and is refused.
  const Duration sum = state->breakDuration + (now - *state->breakStartTimeUtc);
  if (sum < Duration::zero()) {
    showError(std::nullopt, texts().worktimeTimerBreakDurationInvalid());
    co_return false;
  }
  LiveTimerModel timer = state->toTimer(userId(), now);
  timer.breakStartTime.reset();
  // The pause start is cleared and its length folded into breakDuration, which prepareHour later
  // subtracts.
  timer.breakDuration = sum;
  timer.isRunning = true;
  const auto result = co_await updateLiveTimer(timer);
  if (disposed_) co_return false;
  if (result.isFailure()) {
    showError(result.message(), texts().worktimeTimerPauseEndFailed());
    co_return false;
  }
  if (result.data()) {
    LiveTimerModel shown = *result.data();
    shown.breakStartTime.reset();
    shown.isRunning = true;
    container()->notifier(worktimeInputLiveProvider(tenantId_)).applyLiveTimerUpdate(shown);
  }
  co_return true;
}

QCoro::Task<LiveTimerOutcome> LiveTimerActions::finalizeCurrentTimer(std::optional<ZoneTime> endTimeUtc) {
  auto self = shared_from_this();
  // The turn is held across the whole finalize, so a rollover queued behind it sees the cleared
  // timer.
  auto turn = co_await queue_->turn();
  co_await settleLiveState();
  co_return co_await finalizeUnqueued(endTimeUtc);
}

// Must be called while holding the tenant's turn.
QCoro::Task<LiveTimerOutcome> LiveTimerActions::finalizeUnqueued(std::optional<ZoneTime> endTimeUtc) {
  const PreparedLiveHour prepared = prepareHour(endTimeUtc);
  if (!prepared.outcome.success || !prepared.hour) co_return prepared.outcome;
  const auto state = liveState();
  // prepareHour succeeds only with a live state, so state is set here.
  const LiveTimerModel timer = state->toTimer(userId(), AppTime::now());
  const auto repository = container()->read(worktimeRepositoryProvider);
  const auto result = co_await repository->finalizeLiveTimer(tenantId_, *prepared.hour, timer);
  // Disposed while the repository call was pending: an error outcome without text and no store
  // writes.
  if (disposed_) co_return LiveTimerOutcome{QString(), true, false};
  if (result.isFailure()) {
    showError(result.message(), texts().worktimeClockOutFailed());
    // The message is shown on the error bus and also returned, marked as an error, so callers do
    // not report it a second time.
    const auto message = result.message();
    co_return LiveTimerOutcome{message && !message->isEmpty() ? *message : texts().worktimeLiveTimerFinalizeFailed(),
                               true, false};
  }
  // The booked entry joins the hours store and the timer is cleared only after the repository
  // confirmed the booking.
  if (result.data()) container()->notifier(hoursProvider(tenantId_)).add(*result.data());
  clearTimer();
  co_return LiveTimerOutcome{QString(), false, true};
}

// True only for rolledOver; failed and stopped both give false.
QCoro::Task<bool> LiveTimerActions::rolloverRunningTimerAt(ZoneTime boundary) {
  auto rollover = rolloverAt(boundary);
  const RolloverOutcome outcome = co_await std::move(rollover);
  co_return outcome == RolloverOutcome::rolledOver;
}

// failed means worth another try, stopped means no rollover should follow, rolledOver means done
// or nothing left to do.
QCoro::Task<RolloverOutcome> LiveTimerActions::rolloverAt(ZoneTime boundary) {
  auto self = shared_from_this();
  auto turn = co_await queue_->turn();
  co_await settleLiveState();
  const auto state = liveState();
  // Without the live state nothing is known yet (worth another try); a recording that is no
  // longer running has nothing to roll over.
  if (!state) co_return RolloverOutcome::failed;
  if (!state->isRunning || !state->startTimeUtc) co_return RolloverOutcome::stopped;
  // A start at or after the boundary is already on the new day (the user restarted, or an earlier
  // try succeeded), so it counts as done.
  if (!(*state->startTimeUtc < boundary)) co_return RolloverOutcome::rolledOver;

  const PreparedLiveHour prepared = prepareHour(boundary);
  // Errors (missing configuration, disposal) count as failed and are tried again.
  if (prepared.outcome.isError) co_return RolloverOutcome::failed;
  // nothingToBook passes on: the timer is restarted without a booking and prepared.hour stays
  // empty.
  if (!prepared.outcome.success && !prepared.nothingToBook) {
    // A rule refuses the booking: the recording keeps its start, so the time is not lost, and
    // the user learns why the day was not closed.
    if (WorktimeNotices* shown = notices()) shown->warning(prepared.outcome.message, true);
    co_return RolloverOutcome::stopped;
  }

  const auto stored = container()->read(liveTimerProvider(tenantId_));
  // The user id comes from the stored timer when there is one, else from the session.
  LiveTimerModel restarted = state->toTimer(stored ? stored->userId : userId(), boundary);
  // The restart begins exactly at the boundary, with no pause, since the pause so far was
  // subtracted from the booking before midnight.
  restarted.startTime = boundary;
  restarted.breakStartTime.reset();
  restarted.breakDuration = Duration::zero();
  restarted.isRunning = true;

  const auto repository = container()->read(worktimeRepositoryProvider);
  // One repository call books the hour (when there is one) and restarts the timer.
  const auto result = co_await repository->rolloverLiveTimer(tenantId_, prepared.hour, restarted);
  if (disposed_) co_return RolloverOutcome::stopped;
  if (result.isFailure()) {
    showError(result.message(), texts().worktimeTimerNextDayStartFailed());
    co_return RolloverOutcome::failed;
  }
  // A success without data counts as failed, so the midnight is tried again.
  if (!result.data()) co_return RolloverOutcome::failed;
  storeTimer(result.data()->restartedTimer);
  if (result.data()->completedHour) container()->notifier(hoursProvider(tenantId_)).add(*result.data()->completedHour);
  // The notice tells whether the previous day was booked or had no bookable time.
  if (WorktimeNotices* shown = notices()) {
    if (prepared.hour)
      shown->success(texts().worktimePreviousDayAutoCompleted());
    else
      shown->warning(texts().worktimeDayRolloverNoBookableTime(), false);
  }
  co_return RolloverOutcome::rolledOver;
}

QCoro::Task<bool> LiveTimerActions::resolvePausedPreviousDay() {
  auto self = shared_from_this();
  auto turn = co_await queue_->turn();
  co_await settleLiveState();
  const auto state = liveState();
  // Only a paused recording with both a start and a pause start is handled; anything else answers
  // false.
  if (!state || state->isRunning || !state->startTimeUtc || !state->breakStartTimeUtc) co_return false;
  const ZoneTime start = *state->startTimeUtc;
  // The recording ends where its pause began, but never after the start day's midnight.
  const ZoneTime end = std::min(*state->breakStartTimeUtc, LiveTimerDayPolicy::nextLocalMidnight(start));
  const Duration work = LiveTimerDayPolicy::workDuration(state->breakDuration, end, start);
  // No work, or less than the minimum, is discarded rather than booked, and the notice says which
  // case applied.
  if (LiveTimerDayPolicy::hasNoWork(work) || LiveTimerDayPolicy::isBelowMinimum(work)) {
    auto deleting = deleteUnqueued();
    const bool deleted = co_await std::move(deleting);
    if (!deleted || disposed_) co_return false;
    if (WorktimeNotices* shown = notices())
      shown->warning(LiveTimerDayPolicy::hasNoWork(work) ? texts().worktimePausedPreviousDayNoWorkDiscarded()
                                                         : texts().worktimePausedPreviousDayTooShortDiscarded(),
                     false);
    co_return true;
  }
  // Booked up to the end found above; prepareHour applies the same midnight cap again.
  const LiveTimerOutcome outcome = co_await finalizeUnqueued(end);
  if (disposed_) co_return false;
  if (!outcome.success) {
    WorktimeNotices* shown = notices();
    // Rule refusals become a warning; errors get no further notice here.
    if (!outcome.isError && shown) shown->warning(outcome.message, true);
    co_return false;
  }
  if (WorktimeNotices* shown = notices()) shown->success(texts().worktimePausedPreviousDaySaved());
  co_return true;
}

QCoro::Task<bool> LiveTimerActions::finishForgottenClockOut(ZoneTime end) {
  auto self = shared_from_this();
  auto turn = co_await queue_->turn();
  co_await settleLiveState();
  // Runs while this operation holds the turn, so the checks and the booking see one state.
  auto finishing = finishForgottenUnqueued(end);
  const bool finished = co_await std::move(finishing);
  co_return finished;
}

QCoro::Task<bool> LiveTimerActions::finishForgottenUnqueued(ZoneTime end) {
  const auto state = liveState();
  if (!state || !state->isRunning || !state->startTimeUtc) co_return false;
  const ZoneTime start = *state->startTimeUtc;
  // After the start, not in the future, and on the start's day.
  if (!(end > start) || end > AppTime::now() || end > LiveTimerDayPolicy::nextLocalMidnight(start)) {
    showError(std::nullopt, texts().worktimeTimerInvalidEndTime());
    co_return false;
  }
  const LiveTimerOutcome outcome = co_await finalizeUnqueued(end);
  if (disposed_) co_return false;
  if (!outcome.success) {
    // Only refusals are shown here; error outcomes get no second message.
    if (!outcome.isError) showError(outcome.message, texts().worktimeClockOutFailed());
    co_return false;
  }
  if (WorktimeNotices* shown = notices()) shown->success(texts().worktimeForgottenClockOutSaved());
  co_return true;
}

QCoro::Task<bool> LiveTimerActions::deleteEntry() {
  auto self = shared_from_this();
  auto turn = co_await queue_->turn();
  co_await settleLiveState();
  co_return co_await deleteUnqueued();
}

QCoro::Task<bool> LiveTimerActions::deleteUnqueued() {
  const auto state = liveState();
  if (!state) co_return false;
  // The timer to delete is built from the live state; on success deleteLiveTimer clears the store.
  const auto result = co_await deleteLiveTimer(state->toTimer(userId(), AppTime::now()));
  if (disposed_) co_return false;
  if (result.isFailure()) {
    showError(result.message(), texts().worktimeTimerDiscardFailed());
    co_return false;
  }
  co_return true;
}

QCoro::Task<bool> LiveTimerActions::discardPreviousDayTimer() {
  auto self = shared_from_this();
  auto turn = co_await queue_->turn();
  co_await settleLiveState();
  auto discarding = discardPreviousDayUnqueued();
  const bool discarded = co_await std::move(discarding);
  co_return discarded;
}

// Deletes the recording and, on success, tells the user it was discarded.
QCoro::Task<bool> LiveTimerActions::discardPreviousDayUnqueued() {
  auto deleting = deleteUnqueued();
  const bool deleted = co_await std::move(deleting);
  if (!deleted || disposed_) co_return false;
  if (WorktimeNotices* shown = notices()) shown->info(texts().worktimeLivePreviousDayDiscarded());
  co_return true;
}

QCoro::Task<bool> LiveTimerActions::answerForgottenClockOut(
    ZoneTime start, std::function<QCoro::Task<std::optional<ForgottenClockOutResult>>()> question) {
  auto self = shared_from_this();
  // The turn is held while the question is open, so the tenant's other live-timer operations, the
  // midnight rollover among them, wait until it is answered.
  auto turn = co_await queue_->turn();
  co_await settleLiveState();
  const auto isAskedRecording = [this, &start] {
    const auto state = liveState();
    return state && state->isRunning && state->startTimeUtc == start;
  };
  // The recording may have changed while queued for the turn; no question is asked then.
  if (!isAskedRecording()) co_return false;
  auto asking = question();
  const std::optional<ForgottenClockOutResult> answer = co_await std::move(asking);
  // A push may have ended or replaced the recording while the question was open.
  if (disposed_ || !answer || !isAskedRecording()) co_return false;
  bool applied = false;
  // A discard answer deletes the recording; a finish answer books it up to its end, and a finish
  // answer without an end applies nothing.
  if (answer->decision == ForgottenClockOutDecision::discard) {
    auto discarding = discardPreviousDayUnqueued();
    applied = co_await std::move(discarding);
  } else if (answer->endUtc) {
    auto finishing = finishForgottenUnqueued(*answer->endUtc);
    applied = co_await std::move(finishing);
  }
  co_return applied;
}

}  // namespace velmora
