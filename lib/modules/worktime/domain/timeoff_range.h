#pragma once

#include <vector>

#include "core/utils/zone_time.h"
#include "modules/worktime/domain/timeoff_entry.h"

namespace velmora {

// Holiday or absence entries of one article on consecutive calendar days.
struct TimeOffRange {
  ZoneTime start;                     // the date of the first entry
  ZoneTime end;                       // the date of the last entry
  std::vector<TimeOffEntry> entries;  // by date
  double totalAbsenceHours = 0.0;     // sum of the entries' hours

  bool operator==(const TimeOffRange&) const = default;
};

}  // namespace velmora
