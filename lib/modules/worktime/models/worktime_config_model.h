#pragma once

namespace velmora {

// The tenant's work-time configuration.
struct WorktimeConfigModel {
  int timeMinuteIntervalInput = 0;  // the minute grid of time input
  int returnBookingDuration = 0;    // how many days back entries may be edited
  double maxHoursDayLimit = 0.0;    // hours per day
  int maxHoursWeekLimit = 0;        // hours per week

  bool operator==(const WorktimeConfigModel&) const = default;
};

}  // namespace velmora
