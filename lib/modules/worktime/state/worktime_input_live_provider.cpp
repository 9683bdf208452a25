/*
 * Computes break and work durations of a live recording and drives the per-tenant live capture
 * notifier. build subscribes to the tenant's timer store first, then awaits the backend's timer
 * query. A fetched timer is written into that store and shown; without one, the state is a
 * preselection taken from the user's last entry. After that, each change in the timer store
 * replaces the state through applyLiveTimerUpdate or applyLiveTimerDelete. The getters measure
 * against AppTime::now, so their values change with each call.
 */
#include "modules/worktime/state/worktime_input_live_provider.h"

#include <cmath>

#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "modules/worktime/domain/worktime_service.h"
#include "modules/worktime/state/live_timer_query_provider.h"
#include "modules/worktime/state/worktime_stores.h"
#include "platform/state/scope_handle.h"

namespace velmora {

// Only an open pause adds time. While running, or with no break start, the break is the stored
// sum; paused with 10 minutes stored and the pause begun 5 minutes ago, it gives 15 minutes.
Duration liveBreakDuration(const WorktimeInputLiveState& state, const ZoneTime& now) {
  if (state.isRunning || !state.breakStartTimeUtc) return state.breakDuration;
  return state.breakDuration + (now - *state.breakStartTimeUtc);
}

// Elapsed time since the start less the break: started 60 minutes ago with 15 minutes of break
// gives 45 minutes. Without a start it is zero.
Duration liveWorkDuration(const WorktimeInputLiveState& state, const ZoneTime& now) {
  if (!state.startTimeUtc) return Duration::zero();
  return (now - *state.startTimeUtc) - liveBreakDuration(state, now);
}

const platform::AsyncNotifierProviderFamily<WorktimeInputLive, int64_t> worktimeInputLiveProvider(
    platform::ProviderOptions{.name = "worktimeInputLiveProvider"});

QCoro::Task<WorktimeInputLiveState> WorktimeInputLive::build() {
  // Holds the notifier through the await below.
  auto self = keepSelf();
  // Registered before the query is awaited, but the guard below drops changes that arrive while
  // this build is still loading; the query's result decides the first state.
  ref().listen(liveTimerProvider(tenantId_),
               [this](const std::optional<LiveTimerModel>*, const std::optional<LiveTimerModel>& next) {
                 if (!mounted()) return;
                 const auto& value = state();
                 // Also ignores an error with no value; a later rebuild, not a store change,
                 // brings the state back.
                 if (value.isLoading() || (value.hasError() && !value.hasValue())) return;
                 // An empty timer means the recording was deleted, so the state falls back to the
                 // preselection.
                 if (!next)
                   applyLiveTimerDelete();
                 else
                   applyLiveTimerUpdate(*next);
               });
  // Lets the build check, after the await, that the container still exists; a missing container or
  // an unmounted notifier ends the build with ProviderDisposedError.
  const platform::ScopeHandle scope(&ref().container());
  const auto timer = co_await ref().future(liveTimerQueryProvider(tenantId_));
  platform::ProviderContainer* container = scope.container();
  if (!container || !mounted()) throw platform::ProviderDisposedError("the live capture state ended while it loaded");
  if (timer) {
    // Puts the backend's timer into the shared store; the listener above returns early if the
    // state still counts as loading.
    container->notifier(liveTimerProvider(tenantId_)).set(*timer);
    co_return fromTimer(*timer);
  }
  co_return preselection();
}

// Null when unmounted or when there is no value yet, as during loading or after an error without
// data.
const WorktimeInputLiveState* WorktimeInputLive::current() const {
  if (!mounted()) return nullptr;
  return state().valueOrNull();
}

// A missing id or an id not found leaves that side empty, so a project "A" without an article
// gives "A / ", and neither gives " / ".
QString WorktimeInputLive::displayNames(std::optional<int64_t> projectId, std::optional<int64_t> articleId) {
  QString project;
  QString article;
  for (const auto& p : ref().read(projectsProvider(tenantId_)))
    if (projectId && p.id == *projectId) {
      project = p.name;
      break;
    }
  for (const auto& a : ref().read(projectArticlesProvider(tenantId_)))
    if (articleId && a.id == *articleId) {
      article = a.name;
      break;
    }
  return project + QStringLiteral(" / ") + article;
}

// The project id is worked out from the structure only to build the displayed names;
// selectedProjectId stays unset.
WorktimeInputLiveState WorktimeInputLive::fromTimer(const LiveTimerModel& timer) {
  WorktimeInputLiveState state;
  state.liveTimerId = timer.id;
  state.startTimeUtc = timer.startTime;
  state.breakDuration = timer.breakDuration;
  state.isRunning = timer.isRunning;
  state.breakStartTimeUtc = timer.breakStartTime;
  state.projectStructureId = timer.projectStructureId;
  state.projectSegementId = timer.projectSegmentId;
  state.projectArticleId = timer.projectArticleId;
  const int64_t projectId = WorktimeService::getProjectIdFromProjectStructureId(
      timer.projectStructureId, ref().read(projectStructuresProvider(tenantId_)));
  state.displaySelectedProjNames = displayNames(projectId, timer.projectArticleId);
  state.note = timer.note;
  return state;
}

// With no last entry, the default state is returned: timer id 0 and no project ids.
WorktimeInputLiveState WorktimeInputLive::preselection() {
  const auto last = WorktimeService::getLastEntry(ref().read(hoursProvider(tenantId_)),
                                                  ref().read(projectArticlesProvider(tenantId_)));
  WorktimeInputLiveState state;
  // With no last entry, the default state is returned: timer id 0 and no project ids.
  if (!last) return state;
  state.projectStructureId = last->projectStructureId;
  state.projectSegementId = last->projectSegmentId;
  state.projectArticleId = last->projectArticleId;
  state.selectedProjectId = WorktimeService::getProjectIdFromProjectStructureId(
      last->projectStructureId, ref().read(projectStructuresProvider(tenantId_)));
  state.displaySelectedProjNames = displayNames(state.selectedProjectId, state.projectArticleId);
  return state;
}

void WorktimeInputLive::reset() {
  if (!mounted()) return;
  setState(platform::AsyncValue<WorktimeInputLiveState>::data(preselection()));
}

void WorktimeInputLive::applyLiveTimerUpdate(const LiveTimerModel& timer) {
  if (!mounted()) return;
  setState(platform::AsyncValue<WorktimeInputLiveState>::data(fromTimer(timer)));
}

void WorktimeInputLive::setSelectedProject(std::optional<int64_t> projectId, std::optional<int64_t> structureId,
                                           std::optional<int64_t> segmentId, std::optional<int64_t> articleId) {
  // Does nothing while there is no current value.
  const WorktimeInputLiveState* now = current();
  if (!now) return;
  WorktimeInputLiveState next = *now;
  next.selectedProjectId = projectId;
  next.projectStructureId = structureId;
  next.projectSegementId = segmentId;
  next.projectArticleId = articleId;
  next.displaySelectedProjNames = displayNames(projectId, articleId);
  setState(platform::AsyncValue<WorktimeInputLiveState>::data(next));
}

bool WorktimeInputLive::canLiveStart() const {
  const WorktimeInputLiveState* now = current();
  // A missing article id and an article id of 0 both block the start.
  return now && now->projectArticleId && *now->projectArticleId != 0;
}

Duration WorktimeInputLive::getBreakDuration() const {
  const WorktimeInputLiveState* now = current();
  return now ? liveBreakDuration(*now, AppTime::now()) : Duration::zero();
}

Duration WorktimeInputLive::getWorkDuration() const {
  const WorktimeInputLiveState* now = current();
  return now ? liveWorkDuration(*now, AppTime::now()) : Duration::zero();
}

// Adds every booked entry of today in the application zone to the running recording. Fractional
// hours are split into whole hours plus rounded minutes: 7.75 gives 7 h 45 min, and 1.999 gives 1
// h plus 60 min, so 2 h.
Duration WorktimeInputLive::getWorkDurationTotal() const {
  const ZoneTime now = AppTime::now();
  Duration total = getWorkDuration();
  // When unmounted, getWorkDuration already gave zero, so the total is zero.
  if (!mounted()) return total;
  // ref() is not const, hence the cast in this const getter.
  for (const auto& hour : const_cast<WorktimeInputLive*>(this)->ref().read(hoursProvider(tenantId_))) {
    const ZoneTime day = AppTime::inAppZone(hour.date);
    // Compares calendar days, both taken in the application zone.
    if (day.date() != now.date()) continue;
    const double whole = std::floor(hour.workHours);
    total += std::chrono::hours(static_cast<int64_t>(whole)) +
             std::chrono::minutes(std::llround((hour.workHours - whole) * 60.0));
  }
  return total;
}

}  // namespace velmora
