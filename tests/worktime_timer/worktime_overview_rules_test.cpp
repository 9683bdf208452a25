// The derived work-time views and rights, as tables of stores -> expected values.
#include <gtest/gtest.h>

#include <map>

#include "core/utils/app_time.h"
#include "modules/worktime/domain/worktime_overview_rules.h"

namespace velmora::test {
namespace {

using L = WorktimeAuthorizationLevel;

// With the default hour 0 the helper gives the first instant of that day as AppTime builds it.
ZoneTime overviewDay(int y, int m, int d, int h = 0) {
  return AppTime::dateTime(y, m, d, h);
}

// A startHour of 0 leaves startTime at the model's default, so entries built without a start hour
// have no start time and a start at midnight cannot be set through this helper.
HourModel overviewHour(int64_t id, const ZoneTime& date, double hours, int startHour = 0) {
  HourModel hour;
  hour.id = id;
  hour.date = date;
  hour.workHours = hours;
  if (startHour) hour.startTime = std::chrono::hours(startHour);
  return hour;
}

TEST(WorktimeAuthorizationsTest, LevelsFromThePermissionKeys) {
  const std::map<QString, int> granted = {{QStringLiteral("start/stop"), 2},
                                          {QStringLiteral("mittagessen"), 1},
                                          {QStringLiteral("fahrkosten"), 3},
                                          {QStringLiteral("eingabevonbis"), 0}};
  // Holds the last tenant the lookup was asked about, so the test can check that 102 reaches the
  // lookup.
  int64_t askedTenant = 0;
  const auto a = resolveWorktimeAuthorizations(
      [&](int64_t tenant, const QString& key) {
        askedTenant = tenant;
        const auto it = granted.find(key);
        // Keys the map does not hold answer -1; the expected struct has two write, one read and
        // two none levels for the four granted values and this -1.
        return it == granted.end() ? -1 : it->second;
      },
      102);
  EXPECT_EQ(askedTenant, 102);
  EXPECT_EQ(a, (WorktimeAuthorizations{L::write, L::read, L::write, L::none, L::none}));
}

TEST(WorktimeAuthorizationsTest, WhetherTheFormWorksWithStartEndAndBreak) {
  struct Case {
    L fromTo;
    L hours;
    bool hasTimes;
    bool expected;
  };
  // The table reads as: no from-to right never uses start and end; a from-to right above the hours
  // right always does; equal rights follow whether the entry already has times.
  const Case cases[] = {
      {L::write, L::write, true, true},  {L::write, L::write, false, false}, {L::write, L::read, false, true},
      {L::none, L::write, true, false},  {L::read, L::none, false, true},    {L::none, L::read, true, false},
      {L::read, L::read, true, true},    {L::read, L::read, false, false},   {L::none, L::none, true, false},
  };
  for (const auto& c : cases) {
    WorktimeAuthorizations a;
    a.fromToInput = c.fromTo;
    a.hoursInput = c.hours;
    // Streams the case's levels as ints and its hasTimes flag, so a failing row can be told apart.
    EXPECT_EQ(resolveWorktimeInputUsesFromTo(a, c.hasTimes), c.expected)
        << static_cast<int>(c.fromTo) << static_cast<int>(c.hours) << c.hasTimes;
  }
}

TEST(WorktimeOverviewRulesTest, EntriesAndTotalsOfTheSelectedDayAndWeek) {
  AppTime::initialize();
  const ZoneTime wednesday = overviewDay(2025, 6, 4);
  // Entry 1 is dated 12:00 but starts at 13, entry 2 is dated midnight and starts at 8; entry 3 is
  // on Monday 2 June and entry 4 on the following Monday, 9 June.
  const std::vector<HourModel> hours = {
      overviewHour(1, overviewDay(2025, 6, 4, 12), 0.5, 13), overviewHour(2, overviewDay(2025, 6, 4), 7.25, 8),
      overviewHour(3, overviewDay(2025, 6, 2), 4.0, 8),      overviewHour(4, overviewDay(2025, 6, 9), 4.0, 8),
  };
  const auto day = WorktimeOverviewRules::hoursForDay(wednesday, hours);
  ASSERT_EQ(day.size(), 2u);
  // 8:00 comes before 13:00, so entry 2 leads.
  EXPECT_EQ(day[0].id, 2);  // by start time
  // 7.25 h + 0.5 h = 7.75 h = 465 minutes; Monday's and the next Monday's entries are not part of
  // the day.
  EXPECT_EQ(WorktimeOverviewRules::totals(day).total, std::chrono::minutes(465));
  const auto week = WorktimeOverviewRules::hoursForWeek(wednesday, hours);
  // The week runs Monday 2 to Sunday 8 June, so it holds entries 3, 2 and 1 and leaves out 9 June;
  // Monday's entry 3 comes first.
  ASSERT_EQ(week.size(), 3u);
  EXPECT_EQ(week[0].id, 3);

  // Wednesday has no required hours: its helper is null although hours are booked.
  const std::vector<RequiredHoursModel> required = {{100.0, overviewDay(2025, 6, 2), 8.4},
                                                    {50.0, overviewDay(2025, 6, 3), 8.4}};
  const auto helpers = WorktimeOverviewRules::weekDayHelpers(wednesday, hours, required);
  ASSERT_EQ(helpers.size(), 7u);
  // at(1) holds Monday's 4.0 hours, so the keys count Monday as 1 and at(3) is Wednesday.
  EXPECT_FALSE(helpers.at(3));
  ASSERT_TRUE(helpers.at(1));
  EXPECT_DOUBLE_EQ(helpers.at(1)->totalHours, 4.0);

  const auto overview = WorktimeOverviewRules::workWeekOverview(wednesday, hours, required);
  ASSERT_EQ(overview.days.size(), 7u);
  EXPECT_EQ(overview.days[0].date, overviewDay(2025, 6, 2));
  // 7.25 + 0.5 + 4.0 = 11.75; the 4.0 hours of 9 June fall outside the week.
  EXPECT_DOUBLE_EQ(overview.actualHours, 11.75);
  // 12.6 is 8.4 + 4.2, Tuesday's 8.4 counted at 50 against Monday's 100; the sum is a floating
  // value, hence the tolerance.
  EXPECT_NEAR(overview.requiredHours, 12.6, 1e-9);
}

TEST(WorktimeOverviewRulesTest, TheCurrentYearCountsUpToToday) {
  AppTime::initialize();
  const ZoneTime now = overviewDay(2025, 3, 12, 10);
  std::vector<RequiredHoursModel> required;
  for (int d = 1; d <= 31; ++d) required.push_back({100.0, overviewDay(2025, 3, d), 8.0});
  required.push_back({100.0, overviewDay(2025, 1, 6), 8.0});
  required.push_back({100.0, overviewDay(2025, 4, 1), 8.0});
  const std::vector<HourModel> hours = {overviewHour(1, overviewDay(2025, 3, 3), 6.0),
                                        overviewHour(2, overviewDay(2025, 2, 3), 5.0)};
  // The first argument picks the year and the second is today; both are 12 March 10:00 here.
  const auto months = WorktimeOverviewRules::workMonths(now, now, hours, required, QStringLiteral("de_CH"));
  // Three months, newest first; April has a required day but lies after today and is not listed.
  ASSERT_EQ(months.size(), 3u);
  EXPECT_EQ(months[0].monthName, QStringLiteral("März"));
  EXPECT_EQ(months[2].monthName, QStringLiteral("Januar"));
  // 31 days × 8 h = 248.
  EXPECT_DOUBLE_EQ(months[0].requiredHours, 248.0);
  // 1 to 12 March, today included, is 12 days × 8 h = 96.
  EXPECT_EQ(months[0].requiredHoursToDate, std::optional<double>(96.0));
  // February has no required days and so no to-date value, yet its 5.0 actual hours still count.
  EXPECT_FALSE(months[1].requiredHoursToDate);
  EXPECT_DOUBLE_EQ(months[1].actualHours, 5.0);

  YearBalanceModel balance;
  balance.balanceOvertimeHours = 10.0;
  balance.flexTime = 2.0;
  const auto year = WorktimeOverviewRules::workYearOverview(months, balance);
  // 96 for March, 0 for February and 8 for 6 January; 1 April, after today, adds nothing.
  EXPECT_DOUBLE_EQ(year.requiredHoursToDate, 96.0 + 0.0 + 8.0);
  // 6 hours in March plus 5 in February.
  EXPECT_DOUBLE_EQ(year.actualHours, 11.0);
  // (actual − required to date) + overtime − flexTime = (11 − 104) + 10 − 2 = −85.
  EXPECT_DOUBLE_EQ(year.balance, (11.0 - 104.0) + 10.0 - 2.0);

  // A year with hours but no required hours has no months.
  EXPECT_TRUE(WorktimeOverviewRules::workMonths(overviewDay(2024, 5, 1), now, hours, {}, QStringLiteral("de_CH")).empty());
}

}  // namespace
}  // namespace velmora::test
