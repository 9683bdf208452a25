// The figures of the work, holiday and absence tabs as tables: the week chart's limit, the month
// cards' ratio and sign, the year doughnut's rest, the holiday summary and the absence kinds.
#include <gtest/gtest.h>

#include "core/utils/app_time.h"
#include "modules/worktime/domain/worktime_tab_figures.h"

namespace velmora {
namespace {

namespace F = WorktimeTabFigures;

// Turns ISO-style date-time text into a ZoneTime through AppTime::parse, so the tables can state
// days as strings.
ZoneTime day(const char* text) {
  return AppTime::parse(QString::fromLatin1(text));
}

// The maximum is the largest day plus two hours, kept within 6 to 14. For example {} and {3, 1} (3
// + 2 = 5) give 6, {11.5} gives 13.5, {13} gives 15 and is capped at 14, and {2, 8.4, 4} gives
// 10.4.
TEST(WorktimeTabFigures, TheWeekChartReachesTwoHoursAboveItsLargestDayWithinSixToFourteen) {
  const struct {
    std::vector<double> days;
    double maximum;
  } cases[] = {
      {{}, 6.0},      {{3.0, 1.0}, 6.0},  {{11.5}, 13.5},
      {{13.0}, 14.0}, {{-4.0, 0.0}, 6.0}, {{2.0, 8.4, 4.0}, 10.4},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(F::weekChartMaximum(c.days), c.maximum) << c.days.size();
}

// Each month row holds the name, the required hours, an optional due-to-date figure and the booked
// hours.
TEST(WorktimeTabFigures, AMonthCardComparesTheBookedHoursWithItsTarget) {
  const struct {
    WorkMonthOverview month;
    double target;
    std::optional<double> wholeMonth;
    double ratio;
    QString balance;
  } cases[] = {
      {{QStringLiteral("Januar"), 0.0, std::nullopt, 0.0}, 0.0, std::nullopt, 0.0, QStringLiteral("+0min")},
      {{QStringLiteral("Januar"), 0.0, std::nullopt, 3.0}, 0.0, std::nullopt, 0.0, QStringLiteral("+3h")},
      {{QStringLiteral("Februar"), 8.0, std::nullopt, 10.0}, 8.0, std::nullopt, 1.0, QStringLiteral("+2h")},
      {{QStringLiteral("Februar"), 160.0, std::nullopt, 80.0},
       160.0,
       std::nullopt,
       0.5,
       QStringLiteral("-80h")},
      // The current month is measured against what is due to date.
      {{QStringLiteral("März"), 168.0, 40.0, 30.0}, 40.0, 168.0, 0.75, QStringLiteral("-10h")},
  };
  for (const auto& c : cases) {
    // Names the month and booked hours in every failure, since all cases run in one test.
    SCOPED_TRACE(c.month.monthName.toStdString() + " " + std::to_string(c.month.actualHours));
    const F::MonthFigures figures = F::monthFigures(c.month);
    EXPECT_DOUBLE_EQ(figures.target, c.target);
    EXPECT_EQ(figures.wholeMonth, c.wholeMonth);
    EXPECT_DOUBLE_EQ(figures.ratio, c.ratio);
    EXPECT_EQ(F::signedHours(figures.balance), c.balance);
  }
}

// The rest is required minus actual, floored at zero: 120 - 100 gives 20, and 100 - 120 gives 0.
TEST(WorktimeTabFigures, TheYearRestIsWhatIsStillDueAndNeverNegative) {
  const struct {
    double required, actual, rest;
  } cases[] = {{100.0, 120.0, 0.0}, {120.0, 100.0, 20.0}, {0.0, 0.0, 0.0}};
  for (const auto& c : cases) {
    WorkYearOverview overview;
    overview.requiredHoursToDate = c.required;
    overview.actualHours = c.actual;
    // The previous year's overtime balance is carried into the figures unchanged, whatever the
    // hours are.
    overview.yearBalance.balanceOvertimeHours = -1.5;
    const F::YearFigures figures = F::yearFigures(overview);
    EXPECT_DOUBLE_EQ(figures.rest, c.rest) << c.required << " " << c.actual;
    EXPECT_DOUBLE_EQ(figures.previousYearBalance, -1.5);
  }
}

// Builds a year balance from the required holiday hours and a carried balance; the summary cases
// add the two, for example 160 + 8 = 168 hours available.
YearBalanceModel balance(double required, double carried) {
  YearBalanceModel model;
  model.requiredHolidayHours = required;
  model.balanceHolidayHours = carried;
  return model;
}

// A week of required hours (8 h a day at 100 %), 2025.
std::vector<RequiredHoursModel> requiredWeek() {
  // Monday 24 to Friday 28 March 2025, each at 100 % and 8 hours; Saturday 29 March has no
  // required hours.
  std::vector<RequiredHoursModel> days;
  for (const char* d : {"2025-03-24T00:00:00", "2025-03-25T00:00:00", "2025-03-26T00:00:00",
                        "2025-03-27T00:00:00", "2025-03-28T00:00:00"})
    days.push_back({100.0, day(d), 8.0});
  return days;
}

// Each date becomes an 8-hour "Ferien" entry with its approved flag. The range spans its first and
// last entries, so at least one entry is needed because front() and back() are read.
TimeOffRange holidayRange(std::vector<std::pair<const char*, bool>> entries, double hours = 8.0) {
  TimeOffRange range;
  for (const auto& [date, approved] : entries) {
    range.entries.push_back({day(date), hours, approved, QStringLiteral("Ferien")});
    range.totalAbsenceHours += hours;
  }
  range.start = range.entries.front().date;
  range.end = range.entries.back().date;
  return range;
}

// The calculator turns holiday hours into days using the required hours of the week, over the year
// 2025.
TEST(WorktimeTabFigures, TheHolidaySummarySplitsTakenPlannedAndWhatIsLeftToPlan) {
  const auto calculator =
      HolidayDayCalculator::forPeriod(day("2025-01-01T00:00:00"), requiredWeek(), day("2026-01-01T00:00:00"));
  using K = F::SegmentKind;
  // Each case sets the segment kinds and values expected in order, plus the days left (hours to
  // plan divided by 8).
  const struct {
    const char* name;
    YearBalanceModel balance;
    std::vector<TimeOffRange> ranges;
    std::vector<std::pair<K, double>> segments;
    std::optional<double> remainingDays;
  } cases[] = {
      {"nothing booked, nothing due", balance(0.0, 0.0), {}, {{K::toPlanEmpty, 1.0}}, 0.0},
      {"nothing booked", balance(160.0, 0.0), {}, {{K::toPlan, 160.0}}, 20.0},
      {"approved counts as taken, the rest as planned",
       balance(160.0, 8.0),
       {holidayRange({{"2025-03-24T00:00:00", true}, {"2025-03-25T00:00:00", false}}),
        holidayRange({{"2025-03-27T00:00:00", false}})},
       {{K::taken, 8.0}, {K::planned, 16.0}, {K::toPlan, 144.0}},
       18.0},
      {"all used up",
       balance(16.0, 0.0),
       {holidayRange({{"2025-03-24T00:00:00", true}, {"2025-03-25T00:00:00", true}})},
       {{K::taken, 16.0}},
       0.0},
      {"overdrawn",
       balance(8.0, 0.0),
       {holidayRange({{"2025-03-24T00:00:00", false}, {"2025-03-25T00:00:00", false}})},
       {{K::planned, 16.0}, {K::toPlan, -8.0}},
       -1.0},
      // A day without required hours has no day value: the planned days and the days left are missing.
      {"a day without a day length",
       balance(160.0, 0.0),
       {holidayRange({{"2025-03-29T00:00:00", false}})},
       {{K::planned, 8.0}, {K::toPlan, 152.0}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const F::HolidaySummary summary = F::holidaySummary(c.balance, c.ranges, calculator);
    std::vector<std::pair<K, double>> segments;
    for (const F::ChartSegment& s : summary.segments) segments.emplace_back(s.kind, s.value);
    EXPECT_EQ(segments, c.segments);
    EXPECT_EQ(summary.remainingDays.has_value(), c.remainingDays.has_value());
    if (summary.remainingDays && c.remainingDays) {
      EXPECT_NEAR(*summary.remainingDays, *c.remainingDays, 1e-9);
    }
  }
  // A single planned day against 160 h gives 1 planned day, 0 taken days and 160 / 8 = 20 required
  // days, and the first segment takes the planned colour.
  const F::HolidaySummary planned =
      F::holidaySummary(balance(160.0, 0.0), {holidayRange({{"2025-03-24T00:00:00", false}})}, calculator);
  EXPECT_EQ(planned.segments.front().color, F::kPlannedColor);
  EXPECT_EQ(planned.plannedDays, 1.0);
  EXPECT_EQ(planned.takenDays, 0.0);
  EXPECT_EQ(planned.requiredDays, 20.0);
}

TEST(WorktimeTabFigures, AbsenceKindsKeepTheirFirstOrderAndTakeTheThreeColoursInTurn) {
  std::vector<TimeOffRange> ranges(2);
  const std::pair<const char*, double> entries[] = {
      {"Arztbesuch", 1.0}, {"Krankheit", 8.0}, {"Arztbesuch", 2.0}, {"Militär", 4.0}, {"Weiterbildung", 3.0}};
  // The entries alternate between two ranges by index. Range 0 receives Arztbesuch 1 h, Arztbesuch
  // 2 h and Weiterbildung 3 h, and range 1 receives Krankheit 8 h and Militär 4 h, so the kinds
  // appear in that first-seen order.
  for (size_t i = 0; i < std::size(entries); ++i) {
    TimeOffRange& range = ranges[i % 2];
    range.entries.push_back(
        {day("2025-03-24T00:00:00"), entries[i].second, false, QString::fromUtf8(entries[i].first)});
    range.totalAbsenceHours += entries[i].second;
  }
  const F::AbsenceSummary summary = F::absenceSummary(ranges);
  std::vector<std::tuple<QString, double, uint32_t>> kinds;
  for (const F::AbsenceKind& kind : summary.kinds) kinds.emplace_back(kind.name, kind.hours, kind.color);
  // Kinds in the order the ranges' entries bring them.
  const std::vector<std::tuple<QString, double, uint32_t>> expected = {
      {QStringLiteral("Arztbesuch"), 3.0, 0xFF0D74FF},
      {QStringLiteral("Weiterbildung"), 3.0, 0xFF0664C2},
      {QStringLiteral("Krankheit"), 8.0, 0xFF0DA8FF},
      {QString::fromUtf8("Militär"), 4.0, 0xFF0D74FF},
  };
  EXPECT_EQ(kinds, expected);
  // The total is the sum of all entries: 1 + 8 + 2 + 4 + 3 = 18 hours.
  EXPECT_DOUBLE_EQ(summary.total, 18.0);
  EXPECT_TRUE(summary.hasData);

  const struct {
    double hours;
    double centre;
    bool hasData;
  } totals[] = {{0.04, 0.0, true}, {0.05, 0.05, true}, {0.0, 0.0, false}};
  for (const auto& t : totals) {
    TimeOffRange range;
    range.entries.push_back({day("2025-03-24T00:00:00"), t.hours, false, QStringLiteral("Arztbesuch")});
    range.totalAbsenceHours = t.hours;
    const F::AbsenceSummary small = F::absenceSummary({range});
    EXPECT_DOUBLE_EQ(small.centreTotal, t.centre) << t.hours;
    EXPECT_EQ(small.hasData, t.hasData) << t.hours;
  }
  // An empty list of ranges has no data either.
  EXPECT_FALSE(F::absenceSummary({}).hasData);
}

}  // namespace
}  // namespace velmora
