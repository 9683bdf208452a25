/*
 * Tests the time picker from its wheel data up to the dialog. SuperTimeWheels builds 401-entry
 * wheels, centred at index 200, that wrap around the clock. SuperTimePickerState steps and drags
 * through those wheels and reports the selected time, and SuperTimePicker puts that state in a
 * widget with a confirm button. showCustomTimePicker opens the picker in an AppDialog, and the
 * dialog's static responder lets the test confirm or reject without user input.
 */
#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <qcorotask.h>

#include "shared/controls/super_time_picker/super_time_helper.h"
#include "shared/controls/super_time_picker/super_time_picker.h"
#include "shared/dialogs/app_dialog.h"

using namespace velmora;

namespace {

// Collects the values from before entries ahead of startIndex to after entries past it. at() needs
// valid indexes, so on a centred 401-entry wheel before and after may be at most 200.
QList<int> valuesAround(const WheelEntries& e, int before, int after) {
  QList<int> out;
  for (int i = e.startIndex - before; i <= e.startIndex + after; ++i) out << e.validTimes.at(i).value;
  return out;
}

TEST(SuperTimeWheelsTest, HourWheelWrapsAroundTheClock) {
  // With initial hour 0 the entry at index 200 is 0, so 22 and 23 come before it.
  const WheelEntries h = SuperTimeWheels::getValidHourForInterval(0);
  ASSERT_EQ(h.validTimes.size(), 401);
  EXPECT_EQ(h.startIndex, 200);
  EXPECT_TRUE(h.validTimes.at(200).initial);
  EXPECT_EQ(std::count_if(h.validTimes.begin(), h.validTimes.end(), [](auto& e) { return e.initial; }), 1);
  EXPECT_EQ(valuesAround(h, 2, 2), (QList<int>{22, 23, 0, 1, 2}));
}

struct MinuteCase {
  int initial;
  int interval;
  QList<int> around;  // two before, the initial, two after
};

TEST(SuperTimeWheelsTest, MinuteWheelFollowsTheIntervalGrid) {
  // For minute 7 at interval 15 the grid is 0, 15, 30, 45, and 7 is placed between 0 and 15 rather
  // than replacing either. For 0 at interval 30 the wheel simply alternates 0 and 30.
  const MinuteCase cases[] = {
      {7, 15, {45, 0, 7, 15, 30}},   // off-grid minute kept; the grid minute below comes first
      {30, 15, {0, 15, 30, 45, 0}},  // aligned
      {58, 5, {50, 55, 58, 0, 5}},   // wraps at 60
      {0, 30, {0, 30, 0, 30, 0}},
      {13, 1, {11, 12, 13, 14, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.initial << " every " << c.interval);
    const WheelEntries m = SuperTimeWheels::getValidMinutesForInterval(c.initial, c.interval);
    ASSERT_EQ(m.validTimes.size(), 401);
    EXPECT_EQ(valuesAround(m, 2, 2), c.around);
  }
}

TEST(SuperTimePickerStateTest, IntervalIsNormalisedAndSteppingMovesTheSelection) {
  // Interval 7 is stored as 1, while 15 and 5 are kept as given.
  SuperTimePickerState s(7, TimeOfDay{10, 7});
  EXPECT_EQ(s.interval(), 1);

  SuperTimePickerState q(15, TimeOfDay{10, 7});
  // From the off-grid 10:07, one step back lands on the grid minute 0 and the next wraps to 45
  // without changing the hour. An hour step keeps the minute.
  EXPECT_TRUE(q.scrollMinuteBy(-1));
  EXPECT_EQ(q.selectedTime(), (TimeOfDay{10, 0}));
  EXPECT_TRUE(q.scrollMinuteBy(-1));
  EXPECT_EQ(q.selectedTime(), (TimeOfDay{10, 45}));
  EXPECT_TRUE(q.scrollHourBy(1));
  EXPECT_EQ(q.selectedTime(), (TimeOfDay{11, 45}));

  SuperTimePickerState midnight(5, TimeOfDay{0, 0});
  // Stepping back from hour 0 wraps to 23.
  midnight.scrollHourBy(-1);
  EXPECT_EQ(midnight.selectedTime().hour, 23);
}

TEST(SuperTimePickerStateTest, WheelsStopAtTheirEnds) {
  SuperTimePickerState s(5, TimeOfDay{8, 0});
  // From the centre, 200 forward steps reach the last index, 400, and each step succeeds. The next
  // step returns false and changes neither the index nor the time.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(s.scrollHourBy(1));
  EXPECT_EQ(s.currentHourIndex(), 400);
  const TimeOfDay atEnd = s.selectedTime();
  EXPECT_FALSE(s.scrollHourBy(1));
  EXPECT_EQ(s.currentHourIndex(), 400);
  EXPECT_EQ(s.selectedTime(), atEnd);
}

// The accumulator holds the drag distance with its sign flipped, so up counts as positive. -70
// adds 70, one 50 step leaves 20; -50 brings it back to 70, and another step leaves 20.
// startMinuteDrag clears it. 110 down gives -110, which is two steps back and leaves -10.
TEST(SuperTimePickerStateTest, DraggingStepsEveryFiftyPixels) {
  SuperTimePickerState s(1, TimeOfDay{10, 30});
  s.startMinuteDrag();
  s.dragMinute(-70);  // up by 70: one forward, 20 left
  s.dragMinute(-50);  // 70 more accumulated: one forward, 20 left
  EXPECT_EQ(s.selectedTime(), (TimeOfDay{10, 32}));
  EXPECT_DOUBLE_EQ(s.minuteDragAccumulator(), 20);
  s.startMinuteDrag();
  EXPECT_DOUBLE_EQ(s.minuteDragAccumulator(), 0);
  s.dragMinute(110);  // down: two back
  EXPECT_EQ(s.selectedTime(), (TimeOfDay{10, 30}));
  EXPECT_DOUBLE_EQ(s.minuteDragAccumulator(), -10);
}

TEST(SuperTimePickerWidgetTest, ConfirmReportsTheTimeUnderTheWheels) {
  std::optional<TimeOfDay> confirmed;
  SuperTimePicker picker(15, TimeOfDay{9, 0}, [&](TimeOfDay t) { confirmed = t; }, QStringLiteral("Beginn"));
  picker.show();
  EXPECT_EQ(picker.hourWheel()->objectName(), "hours-wheel");
  EXPECT_EQ(picker.minuteWheel()->objectName(), "minutes-wheel");
  // At interval 15 from 9:00, one minute step gives 9:15 and one hour step back gives 8:15, the
  // time confirm reports.
  picker.scrollMinuteBy(1);
  picker.scrollHourBy(-1);
  picker.confirmButton()->click();
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(*confirmed, (TimeOfDay{8, 15}));
}

TEST(ShowCustomTimePickerTest, CallbackRunsOnlyOnConfirm) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  for (bool confirm : {true, false}) {
    SCOPED_TRACE(confirm);
    // The responder answers the dialog instead of a user. The confirm pass steps the hour from 17
    // to 18 and clicks confirm; the other pass rejects.
    AppDialog::setResponder([confirm](AppDialog* dialog) {
      if (!confirm) {
        dialog->reject();
        return;
      }
      auto* picker = dialog->findChild<SuperTimePicker*>();
      picker->scrollHourBy(1);
      picker->confirmButton()->click();
    });
    std::optional<TimeOfDay> got;
    // waitFor runs the coroutine to its end, so the dialog is closed on either path before got is
    // checked.
    QCoro::waitFor(showCustomTimePicker(&window, QStringLiteral("Ende"), 5, TimeOfDay{17, 0},
                                        [&](TimeOfDay t) { got = t; }));
    if (confirm) {
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, (TimeOfDay{18, 0}));
    } else {
      EXPECT_FALSE(got);
    }
  }
  // The responder is static, so it is cleared to keep this lambda from answering later dialogs in
  // the process.
  AppDialog::setResponder(nullptr);
}

}  // namespace
