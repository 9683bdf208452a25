#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "core/utils/time_of_day.h"
#include "core/utils/zone_time.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/models/worktime_config_model.h"

namespace velmora {

// The hour entry form: the lists it offers, the choice on each level, the times or the total, the
// date or date range and what the save checks need. Saving reads it as it stands.
struct WorktimeInputState {
  std::vector<ProjectModel> projectList;
  std::vector<ProjectStructureModel> projectStructureList;  // of the selected project
  std::vector<ProjectSegmentModel> projectSegmentList;      // of the selected structure
  std::vector<ProjectArticleModel> projectArticleList;      // of the selected structure and segment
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
  int initialKm = 0;
  QString initialComment;
  std::optional<QString> validationMessage;
  // The form works with start, end and break (else with a number of hours).
  bool uiHelperTimeSpacewithBreak = false;
  double maxWorkHoursPerDay = 0.0;
  // The booking window allows changes.
  bool isEditable = true;
  std::optional<ZoneTime> selectedStartDate;
  std::optional<ZoneTime> selectedEndDate;
  std::optional<WorktimeConfigModel> config;

  bool operator==(const WorktimeInputState&) const = default;
};

}  // namespace velmora
