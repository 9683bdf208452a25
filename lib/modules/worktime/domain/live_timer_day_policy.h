#pragma once

#include "core/utils/zone_time.h"

namespace velmora {

// The calendar rules of the live timer, all in the application zone.
class LiveTimerDayPolicy {
 public:
  // Recordings shorter than this are not worth keeping.
  static constexpr Duration kMinimumWork = std::chrono::minutes(5);

  // 00:00 of the calendar day after the instant's day (23 or 25 hours away on a daylight-saving
  // Sunday).
  static ZoneTime nextLocalMidnight(const ZoneTime& instant);
  // More than nothing, but less than five minutes.
  static bool isBelowMinimum(Duration work) { return work > Duration::zero() && work < kMinimumWork; }
  static bool hasNoWork(Duration work) { return work <= Duration::zero(); }
  // (end - start) - pauses.
  static Duration workDuration(Duration pauseSum, const ZoneTime& end, const ZoneTime& start) {
    return (end - start) - pauseSum;
  }
  // The instant's calendar day is before today's.
  static bool isFromPreviousLocalDay(const ZoneTime& instant);
};

}  // namespace velmora
