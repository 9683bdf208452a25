/*
 * Holds the time picker's wheel logic, separate from any widget. SuperTimeWheels builds finite
 * lists of hour and minute entries around an initial value, clamps index steps, and turns pixel
 * drags into whole steps. SuperTimePickerState keeps one such list per wheel with its current
 * index, and keeps the selected time in step with both. Minute spacing and rounding come from
 * MinuteInterval.
 */
#include "shared/controls/super_time_picker/super_time_helper.h"

#include <algorithm>
#include <cmath>

#include "core/utils/minute_interval.h"

namespace velmora {

WheelEntries SuperTimeWheels::getValidHourForInterval(int initialHour) {
  WheelEntries out;
  out.validTimes.reserve(2 * kScrollPuffer + 1);
  QList<SuperTimeHelper> before;
  int hour = initialHour;
  // Hours wrap mod 24, and adding 24 keeps the remainder non-negative: from 0 the step back gives
  // (-1 % 24 + 24) % 24 = 23. With kScrollPuffer 200 the list holds 401 entries, with the initial
  // hour at index 200.
  for (int i = 0; i < kScrollPuffer; ++i) {
    hour = ((hour - 1) % 24 + 24) % 24;
    before.append({hour, false});
  }
  std::reverse(before.begin(), before.end());
  out.validTimes = before;
  out.validTimes.append({initialHour, true});
  hour = initialHour;
  for (int i = 0; i < kScrollPuffer; ++i) {
    hour = (hour + 1) % 24;
    out.validTimes.append({hour, false});
  }
  out.startIndex = kScrollPuffer;
  return out;
}

WheelEntries SuperTimeWheels::getValidMinutesForInterval(int initialMinute, int interval) {
  WheelEntries out;
  const int m = initialMinute;
  const bool aligned = MinuteInterval::isMinuteAligned(m, interval);
  const int base = aligned ? m : MinuteInterval::floorMinute(m, interval);
  QList<SuperTimeHelper> before;
  int value = m;
  for (int i = 0; i < kScrollPuffer; ++i) {
    // When the initial minute is off the interval's grid, the first earlier entry is floorMinute
    // of it, and the entries before that step back from there; the initial minute itself is still
    // listed as it is.
    value = (i == 0 && !aligned) ? base : MinuteInterval::previousMinute(value, interval);
    before.append({value, false});
  }
  std::reverse(before.begin(), before.end());
  out.validTimes = before;
  out.validTimes.append({m, true});
  value = m;
  for (int i = 0; i < kScrollPuffer; ++i) {
    value = MinuteInterval::nextMinute(value, interval);
    out.validTimes.append({value, false});
  }
  out.startIndex = kScrollPuffer;
  return out;
}

int SuperTimeWheels::stepIndex(int current, int delta, int count) {
  // An empty list returns the index unchanged; otherwise the index is clamped, so at the last of
  // 401 entries, 400 + 1 stays 400.
  if (count <= 0) return current;
  return std::clamp(current + delta, 0, count - 1);
}

int SuperTimeWheels::dragSteps(double& accumulator, double deltaY) {
  // The delta is subtracted, so dragging upward (negative deltaY) counts forward. From 0, a deltaY
  // of -120 gives 120, which is two steps with 20 left over; a later +30 leaves -10 and no step.
  accumulator -= deltaY;
  int steps = 0;
  while (std::abs(accumulator) >= kDragStep) {
    if (accumulator > 0) {
      ++steps;
      accumulator -= kDragStep;
    } else {
      --steps;
      accumulator += kDragStep;
    }
  }
  return steps;
}

SuperTimePickerState::SuperTimePickerState(int interval, TimeOfDay initial)
    : interval_(MinuteInterval::normalize(interval)),
      selected_(initial),
      hours_(SuperTimeWheels::getValidHourForInterval(initial.hour)),
      minutes_(SuperTimeWheels::getValidMinutesForInterval(initial.minute, interval_)),
      hourIndex_(hours_.startIndex),
      minuteIndex_(minutes_.startIndex) {}

bool SuperTimePickerState::scrollHourBy(int delta) {
  const int target = SuperTimeWheels::stepIndex(hourIndex_, delta, static_cast<int>(hours_.validTimes.size()));
  // Returning false at the list end lets callers skip the wheel animation.
  if (target == hourIndex_) return false;
  selectHourIndex(target);
  return true;
}

bool SuperTimePickerState::scrollMinuteBy(int delta) {
  const int target = SuperTimeWheels::stepIndex(minuteIndex_, delta, static_cast<int>(minutes_.validTimes.size()));
  if (target == minuteIndex_) return false;
  selectMinuteIndex(target);
  return true;
}

void SuperTimePickerState::selectHourIndex(int index) {
  if (index < 0 || index >= hours_.validTimes.size()) return;
  hourIndex_ = index;
  // Only the hour changes; the minute of the selected time is kept.
  selected_ = TimeOfDay{hours_.validTimes.at(index).value, selected_.minute};
}

void SuperTimePickerState::selectMinuteIndex(int index) {
  if (index < 0 || index >= minutes_.validTimes.size()) return;
  minuteIndex_ = index;
  selected_ = TimeOfDay{selected_.hour, minutes_.validTimes.at(index).value};
}

void SuperTimePickerState::dragHour(double deltaY) {
  const int steps = SuperTimeWheels::dragSteps(hourDrag_, deltaY);
  // Steps are applied one at a time; at a list end the extra steps do nothing, but the accumulator
  // has already spent them.
  for (int i = 0; i < std::abs(steps); ++i) scrollHourBy(steps > 0 ? 1 : -1);
}

void SuperTimePickerState::dragMinute(double deltaY) {
  const int steps = SuperTimeWheels::dragSteps(minuteDrag_, deltaY);
  for (int i = 0; i < std::abs(steps); ++i) scrollMinuteBy(steps > 0 ? 1 : -1);
}

}  // namespace velmora
