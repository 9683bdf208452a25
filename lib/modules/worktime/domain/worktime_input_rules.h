#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/utils/time_of_day.h"
#include "core/utils/zone_time.h"
#include "modules/worktime/models/hours_model.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/worktime_config_model.h"
#include "modules/worktime/models/worktime_overviews.h"
#include "modules/worktime/state/worktime_input_state.h"

namespace velmora {

// Everything of a tenant the entry form reads.
struct WorktimeInputSources {
  std::vector<ProjectModel> projects;
  std::vector<ProjectStructureModel> structures;
  std::vector<ProjectSegmentModel> segments;
  std::vector<ProjectArticleModel> articles;
  std::vector<HourModel> hours;
  std::vector<RequiredHoursModel> requiredHours;
  std::optional<WorktimeConfigModel> config;
  WorktimeAuthorizations authorizations;
};

// The entry form's transitions, each from one state to the next. Times are minutes of the day;
// the operations clamp instead of failing, and every one clears the validation message.
namespace WorktimeInputRules {

// The state before anything is loaded: now for the dates and the four times.
WorktimeInputState initial(const ZoneTime& now);
// The form for the entry `hourDataId` (0: a new entry modelled on the last productive one) on `date`.
WorktimeInputState load(const WorktimeInputSources& sources, int64_t hourDataId, const ZoneTime& date,
                        const ZoneTime& now);

int interval(const WorktimeInputState& state);

WorktimeInputState selectProject(WorktimeInputState state, const ProjectModel& project,
                                 const WorktimeInputSources& sources);
WorktimeInputState selectProjectStructure(WorktimeInputState state, const ProjectStructureModel& structure,
                                          const WorktimeInputSources& sources);
WorktimeInputState selectProjectSegment(WorktimeInputState state, const ProjectSegmentModel& segment,
                                        const WorktimeInputSources& sources);
WorktimeInputState selectProjectArticle(WorktimeInputState state, const ProjectArticleModel& article);
// The first holiday (or absence) article with its segment, structure and project; null when any
// of them is missing.
std::optional<WorktimeInputState> trySelectHoliday(const WorktimeInputState& state,
                                                   const WorktimeInputSources& sources);
std::optional<WorktimeInputState> trySelectAbsence(const WorktimeInputState& state,
                                                   const WorktimeInputSources& sources);

WorktimeInputState selectedStartTime(WorktimeInputState state, TimeOfDay time);
WorktimeInputState selectedEndTime(WorktimeInputState state, TimeOfDay time);
WorktimeInputState selectedBreakTime(WorktimeInputState state, TimeOfDay time);
WorktimeInputState selectedTotalHours(WorktimeInputState state, TimeOfDay time);
WorktimeInputState toggleTimeSpaceWithBreak(WorktimeInputState state, bool value,
                                            const WorktimeInputSources& sources);
WorktimeInputState toggleLunch(WorktimeInputState state, bool value);
// Dates as wall-clock days; a new entry proposes the open hours of the first day of the range
// that has any.
WorktimeInputState selectDateRange(WorktimeInputState state, const ZoneTime& start,
                                   std::optional<ZoneTime> end, const WorktimeInputSources& sources,
                                   const ZoneTime& now);

}  // namespace WorktimeInputRules

}  // namespace velmora
