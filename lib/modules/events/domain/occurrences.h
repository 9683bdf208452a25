#pragma once

#include <vector>

#include "core/utils/zone_time.h"
#include "modules/events/models/appointment_model.h"

namespace velmora {

// The start times of an appointment's occurrences that reach into the window [windowStart,
// windowEnd], ascending, at most `limit`. Reads FREQ (DAILY, WEEKLY, MONTHLY, YEARLY), INTERVAL,
// COUNT, UNTIL and the weekly BYDAY of the rule; candidates before the window and excepted ones
// (exception dates match to the minute) count toward COUNT. An appointment without a rule, or
// with another frequency, is its single start when it reaches into the window.
std::vector<ZoneTime> generateOccurrences(const AppointmentModel& appointment, const ZoneTime& windowStart,
                                          const ZoneTime& windowEnd, int limit);

}  // namespace velmora
