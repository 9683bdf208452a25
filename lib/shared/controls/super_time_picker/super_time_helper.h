#pragma once

#include <QList>

#include "core/utils/time_of_day.h"

namespace velmora {

// One wheel entry: an hour (0..23) or a minute (0..59); `initial` marks the entry of the initial time.
struct SuperTimeHelper {
  int value = 0;
  bool initial = false;
  bool operator==(const SuperTimeHelper&) const = default;
};

struct WheelEntries {
  QList<SuperTimeHelper> validTimes;
  int startIndex = 0;
};

// The wheels' logic, apart from any widget.
class SuperTimeWheels {
 public:
  // Entries generated on each side of the initial entry.
  static constexpr int kScrollPuffer = 200;
  // Drag distance (logical pixels) per wheel step.
  static constexpr double kDragStep = 50.0;

  static WheelEntries getValidHourForInterval(int initialHour);
  // `interval` must be normalised already.
  static WheelEntries getValidMinutesForInterval(int initialMinute, int interval);

  // Index after moving by `delta`, clamped to the list; the same index when nothing moves.
  static int stepIndex(int current, int delta, int count);

  // A drag: the accumulator takes the negated vertical delta and yields whole steps of 50
  // (positive = forward); the remainder stays in the accumulator.
  static int dragSteps(double& accumulator, double deltaY);
};

// The picker's state: interval, selected time, the two wheels and their positions.
class SuperTimePickerState {
 public:
  SuperTimePickerState(int interval, TimeOfDay initial);

  int interval() const { return interval_; }
  TimeOfDay selectedTime() const { return selected_; }
  const WheelEntries& hours() const { return hours_; }
  const WheelEntries& minutes() const { return minutes_; }
  int currentHourIndex() const { return hourIndex_; }
  int currentMinuteIndex() const { return minuteIndex_; }

  // Moves a wheel by ±1; false when it is at its end already.
  bool scrollHourBy(int delta);
  bool scrollMinuteBy(int delta);
  // A wheel reports a new selected index.
  void selectHourIndex(int index);
  void selectMinuteIndex(int index);

  // Drags on a wheel: start clears the accumulator; each update may move the wheel.
  void startHourDrag() { hourDrag_ = 0; }
  void startMinuteDrag() { minuteDrag_ = 0; }
  void dragHour(double deltaY);
  void dragMinute(double deltaY);
  double hourDragAccumulator() const { return hourDrag_; }
  double minuteDragAccumulator() const { return minuteDrag_; }

 private:
  int interval_;
  TimeOfDay selected_;
  WheelEntries hours_;
  WheelEntries minutes_;
  int hourIndex_;
  int minuteIndex_;
  double hourDrag_ = 0;
  double minuteDrag_ = 0;
};

}  // namespace velmora
