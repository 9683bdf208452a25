#pragma once

#include <cstdint>
#include <optional>

#include "core/utils/time_of_day.h"

namespace velmora {

// Rounding and alignment of minutes to an interval (a whole number of minutes). The "allowed"
// forms let an existing value that does not fit the interval stay as it is while new values
// must fit it.
class MinuteInterval {
 public:
  // Nearest multiple of the interval, ties round up (7 with 15 gives 0, 8 gives 15); negative
  // minutes round the same way. Throws ArgumentError ("interval") for an interval of 0 or less.
  static int64_t roundMinutes(int64_t minutes, int interval);
  // The interval when it is 1..60 and divides 60, else 1.
  static int normalize(int interval);
  // Minutes of the day rounded, modulo one day: 23:58 with 5 gives 00:00.
  static TimeOfDay roundTime(TimeOfDay time, int interval);
  static int floorMinute(int minute, int interval);
  static int nextMinute(int minute, int interval);
  static int previousMinute(int minute, int interval);
  static bool isMinuteAligned(int minute, int interval);
  static bool isTimeAligned(TimeOfDay time, int interval);
  static bool isTimeAllowed(TimeOfDay time, int interval, std::optional<TimeOfDay> current = std::nullopt);
  static bool isHoursAligned(double hours, int interval);
  static bool isHoursAllowed(double hours, int interval, std::optional<double> current = std::nullopt);

 private:
  static bool isValidInterval(int interval);
};

}  // namespace velmora
