#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <QString>

#include "modules/worktime/models/hours_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/state/worktime_input_state.h"

namespace velmora {

// The entries a valid form saves: one work entry, or one holiday or absence entry per day.
struct HourEntryPlan {
  std::vector<HourModel> entries;
  bool isUpdate = false;  // the form edits an existing entry
};

// The checks of the hour entry form, in their fixed order; the first failure is returned as the
// German sentence the form shows. Pure: `hours` and `requiredHours` are the tenant's stores and
// `today` is now in the application zone.
class HourEntryValidation {
 public:
  static std::variant<QString, HourEntryPlan> check(const std::optional<WorktimeInputState>& form,
                                                   const QString& comment, int km,
                                                   const std::vector<HourModel>& hours,
                                                   const std::vector<RequiredHoursModel>& requiredHours,
                                                   const ZoneTime& today);

  // The days of a holiday or absence from `start` to `end` that have open required hours, or the
  // sentence why the range cannot be booked.
  static std::variant<QString, std::vector<ZoneTime>> prepareTimeOffDays(
      const ZoneTime& start, const ZoneTime& end, double hours, double maxWorkHoursPerDay,
      std::optional<double> maxHoursWeek, int64_t editedId, const std::vector<HourModel>& allHours,
      const std::vector<RequiredHoursModel>& requiredHours);
};

}  // namespace velmora
