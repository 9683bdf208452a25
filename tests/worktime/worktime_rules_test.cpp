/*
 * Tests the static worktime rules of WorktimeService, HolidayDayCalculator and the holiday-day
 * formatters with plain in-memory data. Small helpers build dates in the application zone, hour
 * entries, periods, required-hours rows and articles, so each case lists only the values it
 * varies. The fixture installs a FakeClock into AppTime for every test and removes it afterwards;
 * tests of the edit window and of the holiday calculator set "now" on that clock before calling.
 * The cases cover article classification, day and week sums and limits, suggested periods,
 * remaining required hours, the last entry, the edit window, time-off ranges, holiday days and
 * their text, and rounding across both daylight-saving changes.
 */
#include "modules/worktime/domain/worktime_service.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/utils/app_errors.h"
#include "core/utils/app_time.h"
#include "modules/worktime/models/holiday_day_calculator.h"
#include "platform/time/clock.h"

namespace velmora::test {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// Hour and minute default to midnight, so rulesDay(2025, 3, 24) is the start of that calendar day
// in the application zone.
ZoneTime rulesDay(int year, int month, int day, int hour = 0, int minute = 0) {
  return AppTime::dateTime(year, month, day, hour, minute);
}

// The default article 1001 carries no kind of its own; each rule classifies it through the article
// list it is given.
HourModel rulesHour(int64_t id, const ZoneTime& date, double workHours, int64_t articleId = 1001) {
  HourModel hour;
  hour.id = id;
  hour.date = date;
  hour.workHours = workHours;
  hour.projectArticleId = articleId;
  return hour;
}

HourModel rulesPeriod(int64_t id, const ZoneTime& date, Duration start, Duration end) {
  // workHours is derived from the period in fractional hours; for example 05:00 to 10:15 gives
  // 5.25.
  HourModel hour = rulesHour(id, date, std::chrono::duration<double, std::ratio<3600>>(end - start).count());
  hour.startTime = start;
  hour.endTime = end;
  return hour;
}

// Aggregate order is percent, date, hours, so rulesRequired(d, 8.4, 50.0) stands for 8.4 hours at
// 50 percent.
RequiredHoursModel rulesRequired(const ZoneTime& date, double hours, double percent = 100.0) {
  return {percent, date, hours};
}

ProjectArticleModel rulesArticle(int64_t id, const char* name, const char* productiv, const char* worktype) {
  // The two fixed numbers 11 and 111 play no part in any rule tested here; only id, name and the
  // two codes vary.
  return {id, QString::fromUtf8(name), 11, 111, QString::fromUtf8(productiv), QString::fromUtf8(worktype)};
}

// Every "now" of these rules comes from the application clock; the tests set it.
class WorktimeRulesTest : public ::testing::Test {
 protected:
  // The clock is a member, so AppTime must be reset to nullptr in TearDown before the fixture and
  // its clock are destroyed.
  void SetUp() override { AppTime::setClock(&clock); }
  void TearDown() override { AppTime::setClock(nullptr); }
  // The fake clock holds UTC, so a zone-local "now" is converted before it is set.
  void setNow(const ZoneTime& now) { clock.setNow(now.toUtc()); }
  platform::FakeClock clock;
};

TEST_F(WorktimeRulesTest, ArticlesClassifyByTheirExactCodes) {
  struct Case {
    const char* productiv;
    const char* worktype;
    std::optional<WorktimeEntryKind> kind;
  };
  // "absenz" needs worktype "ferien" or "einzeln" to get a kind. "produktiv" and "unproduktiv"
  // ignore the worktype. Codes are compared case-sensitively, so "Produktiv" gets no kind.
  const std::vector<Case> cases{
      {"absenz", "ferien", WorktimeEntryKind::holiday},
      {"absenz", "einzeln", WorktimeEntryKind::absence},
      {"absenz", "andere", std::nullopt},
      {"produktiv", "", WorktimeEntryKind::productiveWork},
      {"produktiv", "ferien", WorktimeEntryKind::productiveWork},
      {"unproduktiv", "x", WorktimeEntryKind::unproductiveWork},
      {"Produktiv", "", std::nullopt},  // case-sensitive
      {"Absenz", "ferien", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WorktimeService::classifyArticle(rulesArticle(1, "A", c.productiv, c.worktype)), c.kind)
        << c.productiv << "/" << c.worktype;
  }
  const std::vector<ProjectArticleModel> articles{rulesArticle(7, "Ferien", "absenz", "ferien")};
  // classifyEntry looks up the article by projectArticleId; id 8 is not in the list, so the result
  // is no kind, not a default.
  EXPECT_EQ(WorktimeService::classifyEntry(rulesHour(1, rulesDay(2025, 3, 24), 1, 7), articles),
            WorktimeEntryKind::holiday);
  EXPECT_EQ(WorktimeService::classifyEntry(rulesHour(1, rulesDay(2025, 3, 24), 1, 8), articles),
            std::nullopt);
}

TEST_F(WorktimeRulesTest, RegisteredHoursOfDayAndWeekCountEveryKindAndLeaveOutOneEntry) {
  // Week of Monday 24 March 2025; Sunday 30 March is the spring change (23 hours long).
  const std::vector<HourModel> hours{
      rulesHour(1, rulesDay(2025, 3, 24), 4.0),
      rulesHour(2, rulesDay(2025, 3, 24, 13), 2.5, 2001),  // holiday counts as well
      rulesHour(3, rulesDay(2025, 3, 30, 23, 30), 1.0),    // late on the short Sunday: same week
      rulesHour(4, rulesDay(2025, 3, 31), 8.0),            // next Monday
      rulesHour(5, rulesDay(2025, 3, 23, 23, 59), 3.0),    // previous Sunday
  };
  // The 24th sums entries 1 and 2, 4.0 + 2.5 = 6.5, whatever the time of day or the article.
  EXPECT_DOUBLE_EQ(
      WorktimeService::getRegisteredWorkHoursForDay(rulesDay(2025, 3, 24, 18), std::nullopt, hours), 6.5);
  // Leaving out id 2 on the 24th leaves 4.0.
  EXPECT_DOUBLE_EQ(WorktimeService::getRegisteredWorkHoursForDay(rulesDay(2025, 3, 24), 2, hours), 4.0);
  EXPECT_DOUBLE_EQ(WorktimeService::getRegisteredWorkHoursForDay(rulesDay(2025, 3, 25), std::nullopt, hours),
                   0.0);
  // The week of Thursday 27 March runs Monday 24 to Sunday 30: 4.0 + 2.5 + 1.0 = 7.5. The entries
  // on 23 and 31 March fall outside.
  EXPECT_DOUBLE_EQ(WorktimeService::getRegisteredWorkHoursForWeek(rulesDay(2025, 3, 27), std::nullopt, hours),
                   7.5);
  // Asked from Sunday noon with id 3 left out, the same week gives 4.0 + 2.5 = 6.5.
  EXPECT_DOUBLE_EQ(WorktimeService::getRegisteredWorkHoursForWeek(rulesDay(2025, 3, 30, 12), 3, hours), 6.5);
}

TEST_F(WorktimeRulesTest, DayAndWeekLimitsAllowSumsWithinTheTolerance) {
  struct Case {
    const char* name;
    std::vector<double> booked;
    double added;
    double limit;
    bool week;
    bool exceeds;
  };
  // "week exactly full" is 38.5 + 1.5 = 40.0, allowed. "week over by 0.01" is 40.01, which
  // exceeds, so the tolerance is smaller than a hundredth of an hour.
  const std::vector<Case> cases{
      {"week exactly full", {8.0, 8.0, 8.0, 8.0, 6.5}, 1.5, 40.0, true, false},
      {"week over by 0.01", {8.0, 8.0, 8.0, 8.0, 6.5}, 1.51, 40.0, true, true},
      {"day exactly full", {4.0, 4.0}, 2.0, 10.0, false, false},
      // 2.7 + 2.7 + 2.7 + 1.9 is 10.000000000000002 in binary: that is 10 h, not more.
      {"day full up to rounding", {2.7, 2.7, 2.7}, 1.9, 10.0, false, false},
      {"day over", {2.7, 2.7, 2.7}, 1.91, 10.0, false, true},
      {"day empty", {}, 10.0, 10.0, false, false},
      {"day limit below booked", {6.0}, 0.5, 6.0, false, true},
  };
  for (const auto& c : cases) {
    std::vector<HourModel> hours;
    for (std::size_t i = 0; i < c.booked.size(); ++i) {
      // Day cases book on one day; week cases on the weekdays of one week.
      const ZoneTime date =
          c.week ? rulesDay(2025, 3, 24 + static_cast<int>(i), 8) : rulesDay(2025, 3, 26, 8);
      hours.push_back(rulesHour(static_cast<int64_t>(i + 1), date, c.booked[i]));
    }
    // Wednesday 26 March 15:00 lies in the booked week and on the booked day of the day cases.
    const ZoneTime day = rulesDay(2025, 3, 26, 15);
    const bool exceeds = c.week ? WorktimeService::wouldExceedMaxHoursForWeek(day, c.added, c.limit, hours)
                                : WorktimeService::wouldExceedMaxHoursForDay(day, c.added, c.limit, hours);
    EXPECT_EQ(exceeds, c.exceeds) << c.name;
  }
  // The edited entry is left out of its own check.
  const std::vector<HourModel> edited{rulesHour(9, rulesDay(2025, 3, 26), 9.0)};
  // With id 9 counted, 9.0 + 9.5 = 18.5 exceeds 10. With id 9 passed as the entry being edited,
  // only 9.5 is checked.
  EXPECT_TRUE(WorktimeService::wouldExceedMaxHoursForDay(rulesDay(2025, 3, 26), 9.5, 10.0, edited));
  EXPECT_FALSE(WorktimeService::wouldExceedMaxHoursForDay(rulesDay(2025, 3, 26), 9.5, 10.0, edited, 9));
  // With the edited entry left out, 40 new hours against a 40-hour limit is exactly full and
  // allowed.
  EXPECT_FALSE(WorktimeService::wouldExceedMaxHoursForWeek(rulesDay(2025, 3, 26), 40.0, 40.0, edited, 9));
}

TEST_F(WorktimeRulesTest, SuggestedPeriodFollowsTheLatestEndOfTheDay) {
  const ZoneTime day = rulesDay(2025, 3, 26);
  struct Case {
    std::optional<Duration> lastEnd;
    Duration start;
    Duration end;
  };
  // Without an earlier end the suggestion is 08:00 to 12:00. An end before 08:00 changes nothing.
  // An end at noon moves the start to 13:30. Ends at or after 17:00 give a zero-length period at
  // 17:00, so 18:00 is held at 17:00.
  const std::vector<Case> cases{
      {std::nullopt, hours(8), hours(12)},
      {hours(7) + minutes(30), hours(8), hours(12)},
      {hours(10) + minutes(15), hours(10) + minutes(15), hours(12)},
      {hours(12), hours(13) + minutes(30), hours(17)},
      {hours(15), hours(15), hours(17)},
      {hours(17), hours(17), hours(17)},
      {hours(18), hours(17), hours(17)},
  };
  for (const auto& c : cases) {
    std::vector<HourModel> hours{
        rulesHour(1, rulesDay(2025, 3, 25), 9.0),  // another day, no period: ignored
        rulesPeriod(2, rulesDay(2025, 3, 27), std::chrono::hours(8), std::chrono::hours(20)),  // another day
    };
    if (c.lastEnd) {
      hours.push_back(rulesPeriod(3, day, std::chrono::hours(5), *c.lastEnd));
      // Id 4 ends at 05:00, earlier than id 3, so only the latest end on the day decides the
      // start.
      hours.push_back(rulesPeriod(4, day, std::chrono::hours(4), std::chrono::hours(5)));  // an earlier end
    }
    HourModel noEnd = rulesHour(5, day, 2.0);
    noEnd.startTime = std::chrono::hours(19);  // a start without end does not count
    hours.push_back(noEnd);
    const SuggestedWorkPeriod period = WorktimeService::getSuggestedWorkPeriodForDay(day, hours);
    const auto label = c.lastEnd ? HourModel::formatTimeOfDay(c.lastEnd)->toStdString() : std::string("none");
    EXPECT_EQ(period.start, c.start) << label;
    EXPECT_EQ(period.end, c.end) << label;
    // The suggested break is zero in every case, so length is simply end minus start.
    EXPECT_EQ(period.breakTime, Duration(0)) << label;
    EXPECT_EQ(period.length, c.end - c.start) << label;
  }
}

TEST_F(WorktimeRulesTest, RemainingRequiredHoursOfADay) {
  const std::vector<RequiredHoursModel> required{rulesRequired(rulesDay(2025, 3, 24), 8.4, 50.0),
                                                 rulesRequired(rulesDay(2025, 3, 25), 8.4)};
  const std::vector<HourModel> hours{rulesHour(1, rulesDay(2025, 3, 24), 1.2),
                                     rulesHour(2, rulesDay(2025, 3, 25), 9.0)};
  // On the 24th, 8.4 hours at 50 % is 4.2 required, and 4.2 − 1.2 booked leaves 3.0.
  EXPECT_NEAR(WorktimeService::getRemainingRequiredHoursForDay(rulesDay(2025, 3, 24, 12), hours, required),
              3.0, 1e-9);
  // On the 25th, 9.0 booked exceeds 8.4, and the remainder stays at 0 rather than going negative.
  EXPECT_DOUBLE_EQ(WorktimeService::getRemainingRequiredHoursForDay(rulesDay(2025, 3, 25), hours, required),
                   0.0);
  // The 26th has no required-hours row, which yields 0.
  EXPECT_DOUBLE_EQ(WorktimeService::getRemainingRequiredHoursForDay(rulesDay(2025, 3, 26), hours, required),
                   0.0);
}

TEST_F(WorktimeRulesTest, LastProductiveEntryAndProjectOfAStructure) {
  const std::vector<ProjectArticleModel> articles{
      rulesArticle(1001, "Gottesdienst", "produktiv", "arbeit"),
      rulesArticle(1002, "Weiterbildung", "unproduktiv", "arbeit")};
  const std::vector<HourModel> hours{
      rulesHour(5, rulesDay(2025, 3, 24), 1, 1001), rulesHour(9, rulesDay(2025, 3, 20), 1, 1002),
      rulesHour(12, rulesDay(2025, 3, 21), 1, 4242),  // unknown article: skipped
      rulesHour(7, rulesDay(2025, 3, 1), 1, 1001)};
  // Among entries whose article is productive (ids 5 and 7), the highest id wins. Unproductive id
  // 9 and id 12 with an unknown article are skipped.
  const auto last = WorktimeService::getLastEntry(hours, articles);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->id, 7);  // the highest id, not the latest date
  // Only an unproductive entry and one with an unknown article remain, so there is no last entry.
  EXPECT_FALSE(WorktimeService::getLastEntry({hours[1], hours[2]}, articles));

  const std::vector<ProjectStructureModel> structures{{11, "A", 1}, {21, "B", 2}, {21, "B2", 3}};
  // Two structures share id 21, and the first match, project 2, is returned.
  EXPECT_EQ(WorktimeService::getProjectIdFromProjectStructureId(21, structures), 2);
  // An unknown structure id yields 0, not an empty optional.
  EXPECT_EQ(WorktimeService::getProjectIdFromProjectStructureId(99, structures), 0);
}

TEST_F(WorktimeRulesTest, EditWindowCountsCalendarDaysBackFromToday) {
  // "Now" is 00:05 on Thursday 27 March, so counting starts from that calendar day.
  setNow(rulesDay(2025, 3, 27, 0, 5));  // just after midnight: still a whole calendar day each
  // The second field is the number of days back that stay editable; it is 3 here.
  const WorktimeConfigModel three{15, 3, 10.0, 50};
  struct Case {
    ZoneTime date;
    std::optional<WorktimeConfigModel> config;
    bool editable;
  };
  // With three days, the 24th is editable and the 23rd is not even at 23:59, so whole calendar
  // days count, not 24-hour spans. Future dates are always editable. Without a configuration only
  // today and later are editable.
  const std::vector<Case> cases{
      {rulesDay(2025, 3, 27, 23, 59), three, true},   // today
      {rulesDay(2025, 3, 24), three, true},           // three days back
      {rulesDay(2025, 3, 23, 23, 59), three, false},  // four days back, however late
      {rulesDay(2025, 4, 30), three, true},           // future
      {rulesDay(2025, 3, 27), std::nullopt, true},    // no configuration: today
      {rulesDay(2025, 3, 26, 23, 59), std::nullopt, false},
      {rulesDay(2025, 3, 28), std::nullopt, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WorktimeService::checkIsHourEditable(c.date, c.config), c.editable)
        << c.date << (c.config ? " with config" : " without config");
  }
  // Across the spring change: Sunday 30 March has 23 hours, still one calendar day.
  setNow(rulesDay(2025, 3, 31, 0, 30));
  const WorktimeConfigModel one{15, 1, 10.0, 50};
  EXPECT_TRUE(WorktimeService::checkIsHourEditable(rulesDay(2025, 3, 30), one));
  EXPECT_FALSE(WorktimeService::checkIsHourEditable(rulesDay(2025, 3, 29, 23, 59), one));
}

TEST_F(WorktimeRulesTest, TimeOffRangesJoinOneArticleOnConsecutiveDays) {
  const std::vector<ProjectArticleModel> holidays{rulesArticle(2001, "Ferien", "absenz", "ferien"),
                                                  rulesArticle(2003, "Bildungsurlaub", "absenz", "ferien")};
  std::vector<RequiredHoursModel> required;
  for (int d = 1; d <= 31; ++d) required.push_back(rulesRequired(rulesDay(2025, 3, d), 8.4));
  const ZoneTime from = rulesDay(2025, 1, 1);
  const ZoneTime to = rulesDay(2025, 12, 31);

  HourModel approved = rulesHour(4, rulesDay(2025, 3, 8), 8.4, 2001);  // Saturday
  approved.approval = true;
  const std::vector<HourModel> hours{
      rulesHour(1, rulesDay(2025, 3, 10), 8.4, 2001),  // Monday: three days after Friday
      rulesHour(2, rulesDay(2025, 3, 7), 8.4, 2001),   // Friday
      approved,
      rulesHour(5, rulesDay(2025, 3, 11), 4.2, 2003),   // next day but another article name
      rulesHour(6, rulesDay(2025, 3, 11), 4.0, 1001),   // work: not in the list
      rulesHour(7, rulesDay(2024, 12, 31), 8.4, 2001),  // before the period
  };
  // Three ranges result. Friday 7 and Saturday 8 join. Monday 10 stands alone because Sunday 9 has
  // no entry. The 11th starts a new range because its article name differs. Entry 6 is not a
  // holiday article, and entry 7 lies before the period.
  const auto ranges = WorktimeService::getTimeOffRanges(from, to, holidays, hours, required);
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[0].start, rulesDay(2025, 3, 7));
  EXPECT_EQ(ranges[0].end, rulesDay(2025, 3, 8));
  ASSERT_EQ(ranges[0].entries.size(), 2u);
  EXPECT_FALSE(ranges[0].entries[0].approval);
  // Entries within a range are ordered by date, and each keeps its own approval flag.
  EXPECT_TRUE(ranges[0].entries[1].approval);
  // 8.4 + 8.4 = 16.8 absence hours for the Friday–Saturday range.
  EXPECT_DOUBLE_EQ(ranges[0].totalAbsenceHours, 16.8);
  EXPECT_EQ(ranges[0].entries[0].projectArticleName, "Ferien");
  EXPECT_EQ(ranges[1].start, rulesDay(2025, 3, 10));
  EXPECT_EQ(ranges[1].end, rulesDay(2025, 3, 10));
  EXPECT_EQ(ranges[2].entries[0].projectArticleName, "Bildungsurlaub");
  EXPECT_DOUBLE_EQ(ranges[2].totalAbsenceHours, 4.2);

  // Two entries of one day stay in one range.
  const auto sameDay = WorktimeService::getTimeOffRanges(
      from, to, holidays,
      {rulesHour(1, rulesDay(2025, 3, 12), 4.0, 2001), rulesHour(2, rulesDay(2025, 3, 12), 4.4, 2001)},
      required);
  ASSERT_EQ(sameDay.size(), 1u);
  // Two entries on the 12th with the same article stay in one range: 4.0 + 4.4 = 8.4.
  EXPECT_DOUBLE_EQ(sameDay[0].totalAbsenceHours, 8.4);

  // One entry on a day without required hours empties the whole answer.
  std::vector<HourModel> withGap = hours;
  // 2 April has no required-hours row. One such entry makes the whole result empty, not just that
  // range.
  withGap.push_back(rulesHour(8, rulesDay(2025, 4, 2), 8.4, 2001));
  EXPECT_TRUE(WorktimeService::getTimeOffRanges(from, to, holidays, withGap, required).empty());
}

TEST_F(WorktimeRulesTest, HolidayHoursBecomeDaysOfTheDatesRequiredHours) {
  setNow(rulesDay(2025, 3, 26, 9));
  const std::vector<RequiredHoursModel> required{
      rulesRequired(rulesDay(2025, 3, 24), 8.4, 50.0),  // effective 4.2
      rulesRequired(rulesDay(2025, 3, 25), 8.4, 50.0),
      rulesRequired(rulesDay(2025, 3, 26), 8.0, 50.0),   // today: 50 %
      rulesRequired(rulesDay(2025, 3, 29), 0.0, 50.0),   // Saturday: no hours of its own
      rulesRequired(rulesDay(2025, 3, 31), 8.4, 100.0),  // outside the period
  };
  // The row on 31 March, the end date, is not taken into the calculator, which leaves four dated
  // rows.
  const auto calculator =
      HolidayDayCalculator::forPeriod(rulesDay(2025, 3, 24), required, rulesDay(2025, 3, 31));
  EXPECT_EQ(calculator.effectiveHoursByDate().size(), 4u);
  // 4.2 booked against the 24th's effective 4.2 hours is exactly one day.
  EXPECT_NEAR(calculator.daysForEntry(rulesDay(2025, 3, 24), 4.2).value(), 1.0, 1e-9);
  // The 26th has 8.0 at 50 % = 4.0 effective, so 2.0 hours is half a day; the 15:00 time is
  // ignored.
  EXPECT_NEAR(calculator.daysForEntry(rulesDay(2025, 3, 26, 15), 2.0).value(), 0.5, 1e-9);
  // The Saturday falls back on the mean of its percentage: (4.2 + 4.2 + 4.0) / 3.
  EXPECT_NEAR(calculator.daysForEntry(rulesDay(2025, 3, 29), 12.4 / 3).value(), 1.0, 1e-9);
  EXPECT_FALSE(calculator.daysForEntry(rulesDay(2025, 3, 31), 8.4));  // not in the period
  ASSERT_TRUE(calculator.currentAverageDailyHours());
  // The average uses the three days with hours of their own at 50 %: 24.8 / 3 × 0.5 ≈ 4.133.
  EXPECT_NEAR(*calculator.currentAverageDailyHours(), (8.4 + 8.4 + 8.0) / 3 * 0.5, 1e-9);

  TimeOffRange range{
      rulesDay(2025, 3, 24),
      rulesDay(2025, 3, 25),
      {{rulesDay(2025, 3, 24), 4.2, false, "Ferien"}, {rulesDay(2025, 3, 25), 2.1, false, "Ferien"}},
      6.3};
  // 4.2 / 4.2 + 2.1 / 4.2 = 1.5 days for the range.
  EXPECT_NEAR(calculator.daysForRange(range).value(), 1.5, 1e-9);
  range.entries.push_back({rulesDay(2025, 3, 31), 1.0, false, "Ferien"});
  // One entry outside the period makes the whole range's day count empty, not partial.
  EXPECT_FALSE(calculator.daysForRange(range));

  const double average = *calculator.currentAverageDailyHours();
  EXPECT_NEAR(calculator.remainingDays(10 * average, 2 * average, 3.0, 1.5).value(), 7.5, 1e-9);
  // A missing third argument yields no result.
  EXPECT_FALSE(calculator.remainingDays(10, 2, std::nullopt, 1.0));
  // With no required-hours rows there is no average, so remainingDays yields nothing even with
  // every argument given.
  EXPECT_FALSE(HolidayDayCalculator::forPeriod(rulesDay(2025, 3, 24), {}, rulesDay(2025, 3, 31))
                   .remainingDays(10, 2, 1.0, 1.0));
}

TEST_F(WorktimeRulesTest, HolidayDaysFormatWithSwissDecimalsAndSingular) {
  struct Case {
    std::optional<double> days;
    const char* text;
  };
  // "Tag" is used only when the value shows as ±1 after rounding to two decimals, so 1.0000000001
  // reads "1 Tag". 1/3 shows as 0.33, and 12.125 shows as 12.12. A missing value shows a dash.
  const std::vector<Case> cases{
      {1.0, "1 Tag"},          {-1.0, "-1 Tag"},       {1.5, "1.5 Tage"},
      {2.0, "2 Tage"},         {0.0, "0 Tage"},        {1.0 / 3, "0.33 Tage"},
      {1.0000000001, "1 Tag"}, {12.125, "12.12 Tage"}, {std::nullopt, "– Tage"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatHolidayDays(c.days), QString::fromUtf8(c.text)) << c.text;
  }
  // 16.8 hours is written as 16 h 48 min, since 0.8 × 60 = 48.
  EXPECT_EQ(formatHolidayHoursAndDays(16.8, 2.0), QStringLiteral("16h 48min / 2 Tage"));
}

TEST_F(WorktimeRulesTest, RoundingToTheMinuteGridOnBothDaylightSavingSundays) {
  // Zurich: 30 March 2025 02:00 CET jumps to 03:00 CEST; 26 October 2025 03:00 CEST falls back
  // to 02:00 CET, so 02:00-02:59 occur twice.
  const auto utc = [](int month, int day, int hour, int minute, int second = 0) {
    return AppTime::inAppZone(QDateTime(QDate(2025, month, day), QTime(hour, minute, second), Qt::UTC));
  };
  struct Case {
    const char* name;
    ZoneTime instant;
    int interval;
    ZoneTime expected;
    int wallHour;
    int wallMinute;
  };
  // The grid is applied to the instant. For example, 00:53 UTC is 01:53 CET, and rounding up by 7
  // minutes lands on 01:00 UTC, which reads 03:00 CEST because 02:00 does not exist that night. In
  // autumn the same instant-based rounding keeps the first and second 02:00 apart.
  const std::vector<Case> cases{
      {"spring, before the gap, down", utc(3, 30, 0, 52), 15, utc(3, 30, 0, 45), 1, 45},
      {"spring, into the gap, up", utc(3, 30, 0, 53), 15, utc(3, 30, 1, 0), 3, 0},
      {"spring, after the gap, down", utc(3, 30, 1, 7), 15, utc(3, 30, 1, 0), 3, 0},
      {"autumn, first 02:53, up to the second 02:00", utc(10, 26, 0, 53), 15, utc(10, 26, 1, 0), 2, 0},
      {"autumn, second 02:07, down to the second 02:00", utc(10, 26, 1, 7), 15, utc(10, 26, 1, 0), 2, 0},
      {"autumn, first 02:07, down to the first 02:00", utc(10, 26, 0, 7), 15, utc(10, 26, 0, 0), 2, 0},
      {"autumn, second 02:58, up to 03:00", utc(10, 26, 1, 58), 15, utc(10, 26, 2, 0), 3, 0},
      {"seconds are dropped before rounding", utc(6, 2, 8, 7, 59), 15, utc(6, 2, 8, 0), 10, 0},
      {"ties go up", utc(6, 2, 8, 5), 10, utc(6, 2, 8, 10), 10, 10},
      {"interval 1 drops seconds", utc(6, 2, 8, 5, 59), 1, utc(6, 2, 8, 5), 10, 5},
      {"hour interval", utc(6, 2, 8, 30), 60, utc(6, 2, 9, 0), 11, 0},
      {"midnight rolls into the next day", utc(12, 31, 22, 53), 15, utc(12, 31, 23, 0), 0, 0},
  };
  for (const auto& c : cases) {
    const ZoneTime rounded = WorktimeService::roundToMinuteGrid(c.instant, c.interval);
    EXPECT_EQ(rounded, c.expected) << c.name << ": " << rounded;
    EXPECT_EQ(rounded.hour(), c.wallHour) << c.name;
    EXPECT_EQ(rounded.minute(), c.wallMinute) << c.name;
    // Every rounded result also has zero seconds.
    EXPECT_EQ(rounded.second(), 0) << c.name;
  }
  // Each listed interval is rejected with ArgumentError, while 1, 10, 15 and 60 pass in the cases
  // above.
  for (int interval : {0, 7, 45, 61, -15}) {
    EXPECT_THROW(WorktimeService::roundToMinuteGrid(utc(6, 2, 8, 0), interval), ArgumentError) << interval;
  }
}

}  // namespace
}  // namespace velmora::test
