#include "modules/worktime/state/worktime_stores.h"

#include <algorithm>

#include "core/utils/app_date.h"

namespace velmora {

std::optional<RequiredHoursModel> RequiredHours::getByDate(const ZoneTime& date) const {
  for (const auto& entry : state()) {
    if (AppDate::isSameDay(entry.date, date)) return entry;
  }
  return std::nullopt;
}

std::vector<RequiredHoursModel> RequiredHours::getForWeek(const ZoneTime& date) const {
  const auto [monday, sunday] = AppDate::getMondayAndSunday(date);
  std::vector<RequiredHoursModel> week;
  for (const auto& entry : state()) {
    if (AppDate::isWithinDateRange(entry.date, monday, sunday)) week.push_back(entry);
  }
  std::stable_sort(week.begin(), week.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
  return week;
}

void Hours::add(const HourModel& hour) {
  std::vector<HourModel> next;
  next.reserve(state().size() + 1);
  bool replaced = false;
  for (const auto& entry : state()) {
    if (hour.id != 0 && entry.id == hour.id) {
      if (!replaced) next.push_back(hour);  // the first place of the id keeps the entry
      replaced = true;
    } else {
      next.push_back(entry);
    }
  }
  if (!replaced) next.push_back(hour);
  setState(std::move(next));
}

void Hours::update(const HourModel& hour) {
  const bool present = std::any_of(state().begin(), state().end(),
                                   [&](const HourModel& entry) { return entry.id == hour.id; });
  if (!present) return;
  std::vector<HourModel> next = state();
  for (auto& entry : next) {
    if (entry.id == hour.id) entry = hour;
  }
  setState(std::move(next));
}

void Hours::remove(int64_t id) {
  std::vector<HourModel> next;
  next.reserve(state().size());
  std::copy_if(state().begin(), state().end(), std::back_inserter(next),
               [id](const HourModel& entry) { return entry.id != id; });
  if (next.size() != state().size()) setState(std::move(next));
}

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
