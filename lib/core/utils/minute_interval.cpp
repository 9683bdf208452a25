/*
 * Rounds minute values to an interval and checks them against it. The rounding uses floorMod, so
 * negative minutes and the wrap at midnight come out in range. floorMinute, nextMinute and
 * previousMinute use an interval of 1 for any interval that does not divide an hour.
 */
#include "core/utils/minute_interval.h"

#include <cmath>

#include "core/utils/app_errors.h"
#include "core/utils/civil_calendar.h"

namespace velmora {

using civil::floorMod;

int64_t MinuteInterval::roundMinutes(int64_t minutes, int interval) {
  if (interval <= 0)
    throw ArgumentError(QStringLiteral("interval"), QStringLiteral("must be greater than zero"));
  const int64_t r = floorMod(minutes, interval);
  // r lies in [0, interval), so 2r < interval rounds down and otherwise up, which sends ties up.
  // For -7 with 15, r = 8 gives 0; for -8, r = 7 gives -15.
  return 2 * r < interval ? minutes - r : minutes + interval - r;
}

bool MinuteInterval::isValidInterval(int interval) {
  return interval >= 1 && interval <= 60 && 60 % interval == 0;
}

int MinuteInterval::normalize(int interval) {
  return isValidInterval(interval) ? interval : 1;
}

TimeOfDay MinuteInterval::roundTime(TimeOfDay time, int interval) {
  const int64_t minutes = floorMod(roundMinutes(int64_t{time.hour} * 60 + time.minute, interval), 24 * 60);
  return {static_cast<int>(minutes / 60), static_cast<int>(minutes % 60)};
}

int MinuteInterval::floorMinute(int minute, int interval) {
  return minute - static_cast<int>(floorMod(minute, normalize(interval)));
}

int MinuteInterval::nextMinute(int minute, int interval) {
  // Always moves forward, even from an aligned minute: 45 and 50 with 15 both give 0.
  return static_cast<int>(floorMod(floorMinute(minute, interval) + normalize(interval), 60));
}

int MinuteInterval::previousMinute(int minute, int interval) {
  const int previous = minute - normalize(interval);
  // Subtracts one interval without aligning first and wraps once: 5 with 15 gives 50.
  return previous < 0 ? previous + 60 : previous;
}

bool MinuteInterval::isMinuteAligned(int minute, int interval) {
  return isValidInterval(interval) && minute >= 0 && minute <= 59 && minute % interval == 0;
}

bool MinuteInterval::isTimeAligned(TimeOfDay time, int interval) {
  return time.hour >= 0 && time.hour <= 23 && isMinuteAligned(time.minute, interval);
}

bool MinuteInterval::isTimeAllowed(TimeOfDay time, int interval, std::optional<TimeOfDay> current) {
  return isTimeAligned(time, interval) || (current && *current == time);
}

bool MinuteInterval::isHoursAligned(double hours, int interval) {
  if (!std::isfinite(hours) || hours < 0 || !isValidInterval(interval)) return false;
  const double minutes = hours * 60.0;
  const double rounded = std::round(minutes);
  // Hours must make whole minutes to within 1e-6, so 0.1 hours (6.000000000000001 minutes) counts
  // as 6. With 15, 1.25 hours is aligned and 1.3 hours (78 minutes) is not.
  if (std::fabs(minutes - rounded) >= 1e-6) return false;
  return std::fmod(rounded, interval) == 0.0;
}

bool MinuteInterval::isHoursAllowed(double hours, int interval, std::optional<double> current) {
  return isHoursAligned(hours, interval) || (current && std::fabs(hours - *current) < 1e-6);
}

}  // namespace velmora
