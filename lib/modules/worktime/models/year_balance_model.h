#pragma once

#include "core/utils/zone_time.h"

namespace velmora {

// One balance year of the user.
struct YearBalanceModel {
  double requiredHolidayHours = 0.0;
  double balanceHolidayHours = 0.0;
  double flexTime = 0.0;
  double balanceOvertimeHours = 0.0;
  ZoneTime perYearDate;  // a date inside the year

  bool operator==(const YearBalanceModel&) const = default;
};

}  // namespace velmora
