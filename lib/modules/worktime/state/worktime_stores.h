#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/utils/zone_time.h"
#include "modules/worktime/models/hours_model.h"
#include "modules/worktime/models/live_timer_model.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/worktime_config_model.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The per-tenant stores of the work-time module. Each is a notifier family keyed by the tenant
// id, created empty and kept until logout. Every change publishes a fresh list.

// A list filled in one piece (by the bootstrap).
template <class T>
class WorktimeListStore : public platform::Notifier<std::vector<T>> {
 public:
  explicit WorktimeListStore(int64_t tenantId) : tenantId_(tenantId) {}
  std::vector<T> build() override { return {}; }
  void set(std::vector<T> items) { this->setState(std::move(items)); }
  int64_t tenantId() const { return tenantId_; }

 private:
  int64_t tenantId_;
};

class Projects : public WorktimeListStore<ProjectModel> {
 public:
  using WorktimeListStore::WorktimeListStore;
};

class ProjectStructures : public WorktimeListStore<ProjectStructureModel> {
 public:
  using WorktimeListStore::WorktimeListStore;
};

class ProjectSegments : public WorktimeListStore<ProjectSegmentModel> {
 public:
  using WorktimeListStore::WorktimeListStore;
};

class ProjectArticles : public WorktimeListStore<ProjectArticleModel> {
 public:
  using WorktimeListStore::WorktimeListStore;
};

class RequiredHours : public WorktimeListStore<RequiredHoursModel> {
 public:
  using WorktimeListStore::WorktimeListStore;

  // The first entry on the date's calendar day (application zone), or null.
  std::optional<RequiredHoursModel> getByDate(const ZoneTime& date) const;
  // The entries from Monday to Sunday of the date's week, by date.
  std::vector<RequiredHoursModel> getForWeek(const ZoneTime& date) const;
};

// The user's entries: filled by the bootstrap, then kept current by pushes and the hour actions.
// An entry whose id is already present replaces the present one, so an entry that arrives twice
// (the answer to our own command and its push, or a repeated push) is never counted twice.
//
// While the bootstrap loads the list (beginLoad .. finishLoad) every change is applied at once and
// also remembered; finishLoad sets the loaded list and applies the remembered changes on top of
// it, so an entry pushed or saved while the load ran is not lost.
class Hours : public WorktimeListStore<HourModel> {
 public:
  using WorktimeListStore::WorktimeListStore;

  // Appends the entry, or replaces the entries of its id when there are any (an id of 0 is never
  // matched: the entry is appended).
  void add(const HourModel& hour);
  // Puts the entry in the place of every entry of its id; nothing is added when there is none.
  void update(const HourModel& hour);
  // Removes every entry of the id.
  void remove(int64_t id);

  void beginLoad();
  // The loaded list (empty after a failed load) with the changes made since beginLoad on top.
  void finishLoad(std::vector<HourModel> loaded);
  bool isLoading() const { return loading_; }

 private:
  using Change = std::function<void(std::vector<HourModel>&)>;
  void change(Change apply);

  bool loading_ = false;
  std::vector<Change> pending_;
};

// The tenant's configuration; null until loaded or after a failed load.
class WorktimeConfig : public platform::Notifier<std::optional<WorktimeConfigModel>> {
 public:
  explicit WorktimeConfig(int64_t tenantId) : tenantId_(tenantId) {}
  std::optional<WorktimeConfigModel> build() override { return std::nullopt; }
  void set(std::optional<WorktimeConfigModel> config) { setState(std::move(config)); }
  void clear() { setState(std::nullopt); }
  int64_t tenantId() const { return tenantId_; }

 private:
  int64_t tenantId_;
};

// The user's live timer; null when there is none.
class LiveTimer : public platform::Notifier<std::optional<LiveTimerModel>> {
 public:
  explicit LiveTimer(int64_t tenantId) : tenantId_(tenantId) {}
  std::optional<LiveTimerModel> build() override { return std::nullopt; }
  void set(std::optional<LiveTimerModel> timer) { setState(std::move(timer)); }
  void clear() { setState(std::nullopt); }
  int64_t tenantId() const { return tenantId_; }

 private:
  int64_t tenantId_;
};

extern const platform::NotifierProviderFamily<Projects, int64_t> projectsProvider;
extern const platform::NotifierProviderFamily<ProjectStructures, int64_t> projectStructuresProvider;
extern const platform::NotifierProviderFamily<ProjectSegments, int64_t> projectSegmentsProvider;
extern const platform::NotifierProviderFamily<ProjectArticles, int64_t> projectArticlesProvider;
extern const platform::NotifierProviderFamily<RequiredHours, int64_t> requiredHoursProvider;
extern const platform::NotifierProviderFamily<Hours, int64_t> hoursProvider;
extern const platform::NotifierProviderFamily<WorktimeConfig, int64_t> worktimeConfigProvider;
extern const platform::NotifierProviderFamily<LiveTimer, int64_t> liveTimerProvider;

}  // namespace velmora
