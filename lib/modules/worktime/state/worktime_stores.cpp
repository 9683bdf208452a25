/*
 * Answers required-hours lookups for a day or a week and keeps the hours list with a load
 * protocol. beginLoad marks a load and clears queued changes. Each add, update or remove made
 * during the load is applied to the list shown now and also queued. finishLoad replays the queue
 * on the loaded list before that list becomes the state, so pushed changes survive a reload. Each
 * store family is kept alive per tenant.
 */
#include "modules/worktime/state/worktime_stores.h"

#include <algorithm>

#include "core/utils/app_date.h"

namespace velmora {

// Returns the first entry on the same day, or nothing when no entry matches.
std::optional<RequiredHoursModel> RequiredHours::getByDate(const ZoneTime& date) const {
  for (const auto& entry : state()) {
    if (AppDate::isSameDay(entry.date, date)) return entry;
  }
  return std::nullopt;
}

// Collects the Monday-to-Sunday week of date, sorted by date; the stable sort keeps the stored
// order for entries with the same date.
std::vector<RequiredHoursModel> RequiredHours::getForWeek(const ZoneTime& date) const {
  const auto [monday, sunday] = AppDate::getMondayAndSunday(date);
  std::vector<RequiredHoursModel> week;
  for (const auto& entry : state()) {
    if (AppDate::isWithinDateRange(entry.date, monday, sunday)) week.push_back(entry);
  }
  std::stable_sort(week.begin(), week.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
  return week;
}

namespace {

// An id of 0 is always appended as new. A known id takes the place of its first entry and drops
// later duplicates: ids [1,2,1] with 1 added give [new 1, 2].
void addHourTo(std::vector<HourModel>& list, const HourModel& hour) {
  bool replaced = false;
  std::vector<HourModel> next;
  next.reserve(list.size() + 1);
  for (auto& entry : list) {
    if (hour.id != 0 && entry.id == hour.id) {
      if (!replaced) next.push_back(hour);  // the first place of the id keeps the entry
      replaced = true;
    } else {
      next.push_back(std::move(entry));
    }
  }
  if (!replaced) next.push_back(hour);
  list = std::move(next);
}

// Replaces every entry with the id; an unknown id leaves the list unchanged.
void updateHourIn(std::vector<HourModel>& list, const HourModel& hour) {
  for (auto& entry : list) {
    if (entry.id == hour.id) entry = hour;
  }
}

// Removes every entry with the id, duplicates included.
void removeHourFrom(std::vector<HourModel>& list, int64_t id) {
  list.erase(
      std::remove_if(list.begin(), list.end(), [id](const HourModel& entry) { return entry.id == id; }),
      list.end());
}

bool hasHour(const std::vector<HourModel>& list, int64_t id) {
  return std::any_of(list.begin(), list.end(), [id](const HourModel& entry) { return entry.id == id; });
}

}  // namespace

void Hours::add(const HourModel& hour) {
  change([hour](std::vector<HourModel>& list) { addHourTo(list, hour); });
}

void Hours::update(const HourModel& hour) {
  // An update of an entry that is not there yet may still meet it in the list being loaded.
  if (!hasHour(state(), hour.id) && !loading_) return;
  change([hour](std::vector<HourModel>& list) { updateHourIn(list, hour); });
}

void Hours::remove(int64_t id) {
  // Same rule as update: outside a load, removing an unknown id changes no state.
  if (!hasHour(state(), id) && !loading_) return;
  change([id](std::vector<HourModel>& list) { removeHourFrom(list, id); });
}

void Hours::beginLoad() {
  loading_ = true;
  pending_.clear();
}

void Hours::finishLoad(std::vector<HourModel> loaded) {
  // Replays the queued changes in arrival order, so an add made during the load is not lost when
  // the loaded list replaces the old one.
  for (const auto& apply : pending_) apply(loaded);
  pending_.clear();
  loading_ = false;
  setState(std::move(loaded));
}

// Applies the change to a copy of the current list; during a load the same function is kept so it
// can be replayed later.
void Hours::change(Change apply) {
  std::vector<HourModel> next = state();
  apply(next);
  // Queued only after it has been applied here, since it is moved into the queue.
  if (loading_) pending_.push_back(std::move(apply));
  setState(std::move(next));
}

// Kept alive, so each tenant's stores keep their content while nothing listens.
const platform::NotifierProviderFamily<Projects, int64_t> projectsProvider(platform::ProviderOptions{
    .name = "projectsProvider", .keepAlive = true});
const platform::NotifierProviderFamily<ProjectStructures, int64_t> projectStructuresProvider(
    platform::ProviderOptions{.name = "projectStructuresProvider", .keepAlive = true});
const platform::NotifierProviderFamily<ProjectSegments, int64_t> projectSegmentsProvider(
    platform::ProviderOptions{.name = "projectSegmentsProvider", .keepAlive = true});
const platform::NotifierProviderFamily<ProjectArticles, int64_t> projectArticlesProvider(
    platform::ProviderOptions{.name = "projectArticlesProvider", .keepAlive = true});
const platform::NotifierProviderFamily<RequiredHours, int64_t> requiredHoursProvider(
    platform::ProviderOptions{.name = "requiredHoursProvider", .keepAlive = true});
const platform::NotifierProviderFamily<Hours, int64_t> hoursProvider(platform::ProviderOptions{
    .name = "hoursProvider", .keepAlive = true});
const platform::NotifierProviderFamily<WorktimeConfig, int64_t> worktimeConfigProvider(
    platform::ProviderOptions{.name = "worktimeConfigProvider", .keepAlive = true});
const platform::NotifierProviderFamily<LiveTimer, int64_t> liveTimerProvider(platform::ProviderOptions{
    .name = "liveTimerProvider", .keepAlive = true});

}  // namespace velmora
