#pragma once

#include <cstdint>

#include "core/utils/time_of_day.h"
#include "modules/worktime/domain/worktime_input_rules.h"
#include "modules/worktime/state/worktime_input_state.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The entry form of a tenant. Each opening of the form loads it afresh; its operations do
// nothing while it has no value.
class WorktimeInput : public platform::AsyncNotifier<WorktimeInputState> {
 public:
  explicit WorktimeInput(int64_t tenantId) : tenantId_(tenantId) {}
  QCoro::Task<WorktimeInputState> build() override;

  QCoro::Task<void> loadData(int64_t hourDataId, ZoneTime date);
  void selectProject(const ProjectModel& project);
  void selectProjectStructure(const ProjectStructureModel& structure);
  void selectProjectSegment(const ProjectSegmentModel& segment);
  void selectProjectArticle(const ProjectArticleModel& article);
  bool trySelectHoliday();
  bool trySelectAbsence();
  void selectedStartTime(TimeOfDay time);
  void selectedEndTime(TimeOfDay time);
  void selectedBreakTime(TimeOfDay time);
  void selectedTotalHours(TimeOfDay time);
  void toggleTimeSpaceWithBreak(bool value);
  void toggleLunch(bool value);
  void selectDateRange(const ZoneTime& start, std::optional<ZoneTime> end);

  // The form as it stands, or null.
  const WorktimeInputState* current() const;

 private:
  WorktimeInputSources sources();
  void apply(WorktimeInputState next) {
    setState(platform::AsyncValue<WorktimeInputState>::data(std::move(next)));
  }

  int64_t tenantId_;
};

// Kept until the scope is reset.
extern const platform::AsyncNotifierProviderFamily<WorktimeInput, int64_t> worktimeInputProvider;

}  // namespace velmora
