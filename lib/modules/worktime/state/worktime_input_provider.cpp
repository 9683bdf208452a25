/*
 * Runs the per-tenant hour entry form. Every change hands the current state, and often a fresh
 * gathering of the tenant's stores, to WorktimeInputRules, then stores the returned state as data.
 * build starts the form for the present moment, and loadData replaces it for an entry and a date.
 * Each operation first asks current(), so with no value (unmounted, loading or failed) it does
 * nothing. trySelectHoliday and trySelectAbsence report whether the rules accepted the change.
 */
#include "modules/worktime/state/worktime_input_provider.h"

#include "core/utils/app_time.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "modules/worktime/state/worktime_stores.h"

namespace velmora {

// Kept alive, so a filled-in form survives while no widget listens to it.
const platform::AsyncNotifierProviderFamily<WorktimeInput, int64_t> worktimeInputProvider(
    platform::ProviderOptions{.name = "worktimeInputProvider", .keepAlive = true});

QCoro::Task<WorktimeInputState> WorktimeInput::build() {
  co_return WorktimeInputRules::initial(AppTime::now());
}

const WorktimeInputState* WorktimeInput::current() const {
  if (!mounted()) return nullptr;
  return state().valueOrNull();
}

// Called on each operation, so the rules always work on the stores' current content,
// authorizations and config included.
WorktimeInputSources WorktimeInput::sources() {
  WorktimeInputSources s;
  s.projects = ref().read(projectsProvider(tenantId_));
  s.structures = ref().read(projectStructuresProvider(tenantId_));
  s.segments = ref().read(projectSegmentsProvider(tenantId_));
  s.articles = ref().read(projectArticlesProvider(tenantId_));
  s.hours = ref().read(hoursProvider(tenantId_));
  s.requiredHours = ref().read(requiredHoursProvider(tenantId_));
  s.config = ref().read(worktimeConfigProvider(tenantId_));
  s.authorizations = ref().read(worktimeAuthorizationsProvider(tenantId_));
  return s;
}

QCoro::Task<void> WorktimeInput::loadData(int64_t hourDataId, ZoneTime date) {
  // Holds the notifier for the length of the coroutine.
  auto self = keepSelf();
  if (!mounted()) co_return;
  // Listeners see a loading state before the loaded form replaces it.
  setState(platform::AsyncValue<WorktimeInputState>::loading());
  try {
    // A throwing rule turns into an error state; from then on every operation does nothing until
    // the next loadData succeeds.
    apply(WorktimeInputRules::load(sources(), hourDataId, date, AppTime::now()));
  } catch (...) {
    // Checked again because the notifier may have been disposed before the exception is handled.
    if (mounted()) setState(platform::AsyncValue<WorktimeInputState>::error(std::current_exception()));
  }
  co_return;
}

void WorktimeInput::selectProject(const ProjectModel& project) {
  if (const auto* s = current()) apply(WorktimeInputRules::selectProject(*s, project, sources()));
}
void WorktimeInput::selectProjectStructure(const ProjectStructureModel& structure) {
  if (const auto* s = current()) apply(WorktimeInputRules::selectProjectStructure(*s, structure, sources()));
}
void WorktimeInput::selectProjectSegment(const ProjectSegmentModel& segment) {
  if (const auto* s = current()) apply(WorktimeInputRules::selectProjectSegment(*s, segment, sources()));
}
void WorktimeInput::selectProjectArticle(const ProjectArticleModel& article) {
  // An article choice needs only the current state, not the stores.
  if (const auto* s = current()) apply(WorktimeInputRules::selectProjectArticle(*s, article));
}
bool WorktimeInput::trySelectHoliday() {
  const auto* s = current();
  if (!s) return false;
  // An empty result means the rules refused; the state stays unchanged and false is returned.
  auto next = WorktimeInputRules::trySelectHoliday(*s, sources());
  if (!next) return false;
  apply(std::move(*next));
  return true;
}
bool WorktimeInput::trySelectAbsence() {
  const auto* s = current();
  if (!s) return false;
  auto next = WorktimeInputRules::trySelectAbsence(*s, sources());
  if (!next) return false;
  apply(std::move(*next));
  return true;
}
void WorktimeInput::selectedStartTime(TimeOfDay time) {
  if (const auto* s = current()) apply(WorktimeInputRules::selectedStartTime(*s, time));
}
void WorktimeInput::selectedEndTime(TimeOfDay time) {
  if (const auto* s = current()) apply(WorktimeInputRules::selectedEndTime(*s, time));
}
void WorktimeInput::selectedBreakTime(TimeOfDay time) {
  if (const auto* s = current()) apply(WorktimeInputRules::selectedBreakTime(*s, time));
}
void WorktimeInput::selectedTotalHours(TimeOfDay time) {
  if (const auto* s = current()) apply(WorktimeInputRules::selectedTotalHours(*s, time));
}
void WorktimeInput::toggleTimeSpaceWithBreak(bool value) {
  // Switching between time span and hours mode consults the stores, for example the config.
  if (const auto* s = current()) apply(WorktimeInputRules::toggleTimeSpaceWithBreak(*s, value, sources()));
}
void WorktimeInput::toggleLunch(bool value) {
  if (const auto* s = current()) apply(WorktimeInputRules::toggleLunch(*s, value));
}
void WorktimeInput::selectDateRange(const ZoneTime& start, std::optional<ZoneTime> end) {
  // The end date is optional; start alone is passed when no range end is chosen.
  if (const auto* s = current())
    apply(WorktimeInputRules::selectDateRange(*s, start, std::move(end), sources(), AppTime::now()));
}

}  // namespace velmora
