/*
 * Checks the minute-interval helpers: rounding a minute count to a multiple of an interval,
 * deciding which intervals are valid, stepping and rounding times within the hour and the day, and
 * checking the alignment of minutes, times and fractional hours.
 */
#include "core/utils/minute_interval.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/utils/app_errors.h"

namespace velmora {
namespace {

TEST(MinuteInterval, RoundMinutesTiesRoundUpAlsoForNegativeMinutes) {
  struct Case {
    int64_t minutes;
    int interval;
    int64_t expected;
  };
  // Rounds to the nearest multiple: 22/15 is 1.47 steps, giving 15, and 23/15 is 1.53, giving 30.
  // An exact half such as 30/60 goes up. -7/15 (-0.47) goes to 0, -8/15 (-0.53) to -15, and 100/7
  // (14.3 steps) to 98.
  const Case cases[] = {{22, 15, 15}, {23, 15, 30},  {7, 15, 0},     {8, 15, 15}, {30, 60, 60}, {29, 60, 0},
                        {-7, 15, 0},  {-8, 15, -15}, {-15, 15, -15}, {0, 15, 0},  {59, 1, 59},  {100, 7, 98}};
  for (const auto& c : cases) {
    EXPECT_EQ(MinuteInterval::roundMinutes(c.minutes, c.interval), c.expected)
        << c.minutes << " / " << c.interval;
  }
  // Intervals of zero or less throw an ArgumentError that names the parameter.
  for (const int interval : {0, -1}) {
    try {
      MinuteInterval::roundMinutes(10, interval);
      ADD_FAILURE() << "no error for " << interval;
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.name(), "interval");
      EXPECT_EQ(e.message(), "must be greater than zero");
    }
  }
}

TEST(MinuteInterval, NormalizeAcceptsOnlyDivisorsOfSixty) {
  // Sweeps past both ends of the valid range: only divisors of 60 are kept, and anything else
  // becomes 1.
  for (int interval = -5; interval <= 130; ++interval) {
    const bool divisor = interval >= 1 && interval <= 60 && 60 % interval == 0;
    EXPECT_EQ(MinuteInterval::normalize(interval), divisor ? interval : 1) << interval;
  }
}

TEST(MinuteInterval, StepsThroughTheHour) {
  struct Case {
    int minute;
    int interval;
    int floor;
    int next;
    int previous;
  };
  // floor goes down to a multiple. next is floor plus the interval, and previous is the minute
  // minus the interval, both wrapped into 0..59. So 7/15 gives next 15 and previous 52, and 52/15
  // gives next 0.
  const Case cases[] = {
      {0, 15, 0, 15, 45}, {7, 15, 0, 15, 52},  {52, 15, 45, 0, 37},
      {59, 5, 55, 0, 54}, {20, 7, 20, 21, 19},  // 7 is no valid interval: steps of one minute
      {30, 60, 0, 0, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minute << " / " << c.interval);
    EXPECT_EQ(MinuteInterval::floorMinute(c.minute, c.interval), c.floor);
    EXPECT_EQ(MinuteInterval::nextMinute(c.minute, c.interval), c.next);
    EXPECT_EQ(MinuteInterval::previousMinute(c.minute, c.interval), c.previous);
  }
}

TEST(MinuteInterval, RoundTimeWrapsAroundMidnight) {
  // 23:58 rounds up past the last step of the day and wraps to 00:00; 10:53 carries into the next
  // hour.
  EXPECT_EQ(MinuteInterval::roundTime({23, 58}, 5), (TimeOfDay{0, 0}));
  EXPECT_EQ(MinuteInterval::roundTime({10, 7}, 15), (TimeOfDay{10, 0}));
  EXPECT_EQ(MinuteInterval::roundTime({10, 53}, 15), (TimeOfDay{11, 0}));
  EXPECT_EQ(MinuteInterval::roundTime({0, 2}, 5), (TimeOfDay{0, 0}));
  EXPECT_THROW(MinuteInterval::roundTime({1, 0}, 0), ArgumentError);
}

TEST(MinuteInterval, AlignmentAndAllowedValues) {
  EXPECT_TRUE(MinuteInterval::isMinuteAligned(45, 15));
  EXPECT_FALSE(MinuteInterval::isMinuteAligned(15, 7));  // invalid interval
  // Minutes must lie in 0..59, so 60 fails even though it is a multiple of 15.
  EXPECT_FALSE(MinuteInterval::isMinuteAligned(60, 15));
  EXPECT_FALSE(MinuteInterval::isMinuteAligned(-15, 15));
  EXPECT_FALSE(MinuteInterval::isMinuteAligned(10, 0));

  EXPECT_TRUE(MinuteInterval::isTimeAligned({23, 45}, 15));
  EXPECT_FALSE(MinuteInterval::isTimeAligned({24, 0}, 15));
  EXPECT_FALSE(MinuteInterval::isTimeAllowed({9, 7}, 15));
  // The optional third value lets an unaligned time pass only when it equals that value exactly.
  EXPECT_TRUE(MinuteInterval::isTimeAllowed({9, 7}, 15, TimeOfDay{9, 7}));
  EXPECT_FALSE(MinuteInterval::isTimeAllowed({9, 7}, 15, TimeOfDay{9, 8}));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double hours;
    int interval;
    bool aligned;
  };
  // 0.3 h is 18 min, a multiple of 6 but not of 15. A deviation of 1e-9 h is tolerated, but 1e-4 h
  // (0.36 s) is not. NaN, negative hours and invalid intervals are never aligned.
  const Case cases[] = {{0.25, 15, true},        {0.3, 15, false},         {1.0, 60, true},  {1.5, 60, false},
                        {0.3, 6, true},          {-0.25, 15, false},       {nan, 15, false}, {0.25, 7, false},
                        {0.25 + 1e-9, 15, true}, {0.25 + 1e-4, 15, false}, {0.0, 15, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(MinuteInterval::isHoursAligned(c.hours, c.interval), c.aligned)
        << c.hours << " / " << c.interval;
  }
  EXPECT_FALSE(MinuteInterval::isHoursAllowed(0.3, 15));
  EXPECT_TRUE(MinuteInterval::isHoursAllowed(0.3, 15, 0.3));
  EXPECT_FALSE(MinuteInterval::isHoursAllowed(0.3, 15, 0.31));
}

}  // namespace
}  // namespace velmora
