#pragma once

#include <cstdint>
#include <optional>

#include "core/utils/time_of_day.h"
#include "core/utils/zone_time.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/models/worktime_config_model.h"

namespace velmora {

// What the hour entry form holds when it is saved (the part the saving reads).
struct WorktimeInputState {
  std::optional<ProjectModel> selectedProject;
  std::optional<ProjectStructureModel> selectedProjectStructure;
  std::optional<ProjectSegmentModel> selectedProjectSegment;
  std::optional<ProjectArticleModel> selectedProjectArticle;
  int64_t hourDataId = 0;  // 0 for a new entry
  ZoneTime selectedDate;
  TimeOfDay startTime;
  TimeOfDay endTime;
  TimeOfDay breakDuration;
  TimeOfDay totalHours;
  bool isLunch = false;
  // The form works with start, end and break (else with a number of hours).
  bool uiHelperTimeSpacewithBreak = false;
  double maxWorkHoursPerDay = 0.0;
  std::optional<ZoneTime> selectedStartDate;
  std::optional<ZoneTime> selectedEndDate;
  std::optional<WorktimeConfigModel> config;

  bool operator==(const WorktimeInputState&) const = default;
};

}  // namespace velmora
