#pragma once

#include "core/utils/zone_time.h"

namespace velmora {

// How a rollover at a day boundary ended: the recording runs on from the boundary; it stopped
// for good (a rule refused the booking and the user was told, or there is no running recording
// to roll over any more); or it failed (the backend or the live state could not be reached) and
// is worth another try.
enum class RolloverOutcome { rolledOver, stopped, failed };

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
