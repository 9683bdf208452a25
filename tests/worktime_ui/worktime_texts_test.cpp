// How the work-time screens write dates and durations, and what the day's rings show.
#include <gtest/gtest.h>

#include "core/utils/app_time.h"
#include "modules/worktime/domain/worktime_date_labels.h"
#include "modules/worktime/presentation/widgets/timer_monitor_card.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// Parses the ISO strings below through AppTime, so AppTime must be set up before a test calls this
// helper.
ZoneTime labelsAt(const char* iso) {
  return AppTime::parse(QString::fromLatin1(iso));
}

TEST(WorktimeTexts, DurationsAndBalances) {
  struct Case {
    Duration duration;
    QString clock, hours, balance, card, cardSeconds;
  };
  // Each row gives the five texts for one duration. A negative value shows as 00:00:00 on the
  // clock but keeps its size in hours, zero gets ± instead of a sign, and 59.999 s is cut to 0:00,
  // not rounded. Past 99 hours the hour field grows.
  const std::vector<Case> cases = {
      {1h + 5min + 9s, "01:05:09", "1:05 Stunden", "+1:05 Stunden", "01:05", "01:05:09"},
      {7h + 5min, "07:05:00", "7:05 Stunden", "+7:05 Stunden", "07:05", "07:05:00"},
      {-30min, "00:00:00", "0:30 Stunden", "-0:30 Stunden", "00:00", "00:00:00"},
      {0s, "00:00:00", "0:00 Stunden", "\u00b10:00 Stunden", "00:00", "00:00:00"},
      {59s + 999ms, "00:00:59", "0:00 Stunden", "+0:00 Stunden", "00:00", "00:00:59"},
      {123h + 4min, "123:04:00", "123:04 Stunden", "+123:04 Stunden", "123:04", "123:04:00"},
  };
  for (const auto& c : cases) {
    // Tags each failure with the duration's tick count so the failing row can be found.
    const std::string at = std::to_string(c.duration.count());
    EXPECT_EQ(WorktimeDurationText::clock(c.duration), c.clock) << at;
    EXPECT_EQ(WorktimeDurationText::hours(c.duration), c.hours) << at;
    EXPECT_EQ(WorktimeDurationText::balance(c.duration), c.balance) << at;
    // false leaves out seconds and true keeps them, as the card and cardSeconds columns show.
    EXPECT_EQ(WorktimeDurationText::card(c.duration, false), c.card) << at;
    EXPECT_EQ(WorktimeDurationText::card(c.duration, true), c.cardSeconds) << at;
  }
}

TEST(WorktimeTexts, NavigatorLabels) {
  // Runs before the first labelsAt call in this test.
  AppTime::initialize();
  // Wednesday, 3 December 2025. Its Monday-to-Sunday week runs from 1 to 7 December, and the year
  // is written only once.
  const ZoneTime wednesday = labelsAt("2025-12-03T00:00:00");
  EXPECT_EQ(WorktimeDateLabels::weekLabel(wednesday, QStringLiteral("Woche")),
            QStringLiteral("Woche 01.12 - 07.12.2025"));
  // Sunday belongs to the week that began on Monday before it.
  EXPECT_EQ(WorktimeDateLabels::weekLabel(labelsAt("2025-12-07T23:00:00"), QStringLiteral("Week")),
            QStringLiteral("Week 01.12 - 07.12.2025"));
  // The second date is "now". On the same day the given word for today replaces the weekday and
  // the date stays short.
  EXPECT_EQ(WorktimeDateLabels::dayLabel(wednesday, labelsAt("2025-12-03T18:00:00"), QStringLiteral("Heute"),
                                         "de_CH"),
            QStringLiteral("Heute, 3.12.2025"));
  // A day later the weekday and month are written out, in the locale's order: de_CH puts the day
  // first.
  EXPECT_EQ(WorktimeDateLabels::dayLabel(wednesday, labelsAt("2025-12-04T08:00:00"), QStringLiteral("Heute"),
                                         "de_CH"),
            QStringLiteral("Mittwoch, 3. Dezember 2025"));
  EXPECT_EQ(
      WorktimeDateLabels::dayLabel(wednesday, labelsAt("2025-12-04T08:00:00"), QStringLiteral("Today"), "en"),
      QStringLiteral("Wednesday, December 3, 2025"));
}

TEST(WorktimeRings, ProgressBalanceAndLabels) {
  struct Case {
    Duration actual, target;
    double progress, balanceProgress;
    QString balanceText, label;
  };
  // With an 8 h target, progress is actual over target, capped at 1. The balance ring is the share
  // short or over: 4 h short gives 0.5, 2 h over gives 0.25, and 12 h over is capped at 1.
  const std::vector<Case> cases = {
      // Without a target the rings stay empty; any recorded time is a plus.
      {2h, 0s, 0.0, 0.0, "+2:00 Stunden", "Plus-Stunden"},
      {0s, 0s, 0.0, 0.0, "\u00b10:00 Stunden", "Plus-/Minus-Stunden"},
      {4h, 8h, 0.5, 0.5, "-4:00 Stunden", "Minus-Stunden"},
      {8h, 8h, 1.0, 0.0, "\u00b10:00 Stunden", "Plus-/Minus-Stunden"},
      {10h, 8h, 1.0, 0.25, "+2:00 Stunden", "Plus-Stunden"},
      {20h, 8h, 1.0, 1.0, "+12:00 Stunden", "Plus-Stunden"},
  };
  // One rings object serves every row, so each setValues must replace the values of the row
  // before.
  WorktimeProgressRings rings;
  for (const auto& c : cases) {
    rings.setValues(c.actual, c.target);
    EXPECT_DOUBLE_EQ(rings.progress(), c.progress);
    EXPECT_DOUBLE_EQ(rings.balanceProgress(), c.balanceProgress);
    EXPECT_EQ(rings.balanceText(), c.balanceText);
    EXPECT_EQ(rings.balanceLabel(), c.label);
  }
}

}  // namespace
}  // namespace velmora::test
