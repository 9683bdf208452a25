/*
 * Derives the work-time views from the hour and required-hours lists: the user's rights from a
 * numeric permission check, whether the entry form uses from/to times, the current week's totals,
 * per-month and per-year balances, and sorted day and week entry lists. Each function computes
 * only from the vectors passed in and keeps nothing between calls. workMonths feeds
 * workYearOverview, which sums each month's requiredHoursToDate when set and its full
 * requiredHours otherwise, so only the current month is cut at today. What counts as a day or a
 * week is decided by AppDate's isSameDay, isWithinDateRange and getMondayAndSunday.
 */
#include "modules/worktime/domain/worktime_overview_rules.h"

#include <algorithm>
#include <cmath>

#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "core/utils/icu_date_format.h"

namespace velmora {

namespace {

// Maps the check's integer to a level: 3 and 2 give write, 1 gives read, and 0 or a negative value
// gives none.
WorktimeAuthorizationLevel overviewLevel(int permission) {
  if (permission >= 2) return WorktimeAuthorizationLevel::write;
  if (permission == 1) return WorktimeAuthorizationLevel::read;
  return WorktimeAuthorizationLevel::none;
}

// Sort key for entries is the start time in whole seconds, truncated by duration_cast. An entry
// without a start time sorts as 0, before every timed entry.
int64_t overviewStartSeconds(const HourModel& hour) {
  return hour.startTime ? std::chrono::duration_cast<std::chrono::seconds>(*hour.startTime).count() : 0;
}

// Plain sum of workHours, which is 0.0 for an empty list.
double overviewSum(const std::vector<HourModel>& hours) {
  double sum = 0.0;
  for (const auto& hour : hours) sum += hour.workHours;
  return sum;
}

}  // namespace

// Queries five permission keys for one tenant, each mapped through overviewLevel.
WorktimeAuthorizations resolveWorktimeAuthorizations(const std::function<int(int64_t, const QString&)>& checkPermission,
                                                     int64_t tenantId) {
  WorktimeAuthorizations a;
  a.startStop = overviewLevel(checkPermission(tenantId, QStringLiteral("start/stop")));
  a.lunch = overviewLevel(checkPermission(tenantId, QStringLiteral("mittagessen")));
  a.travelCosts = overviewLevel(checkPermission(tenantId, QStringLiteral("fahrkosten")));
  a.fromToInput = overviewLevel(checkPermission(tenantId, QStringLiteral("eingabevonbis")));
  a.hoursInput = overviewLevel(checkPermission(tenantId, QStringLiteral("eingabestunden")));
  return a;
}

bool resolveWorktimeInputUsesFromTo(const WorktimeAuthorizations& a, bool hasTimes) {
  using L = WorktimeAuthorizationLevel;
  const bool fromToWrite = a.fromToInput == L::write;
  const bool hoursWrite = a.hoursInput == L::write;
  // With write on both inputs, the entry's own times decide. With write on only one input, that
  // input is chosen.
  if (fromToWrite && hoursWrite) return hasTimes;
  if (fromToWrite) return true;
  if (hoursWrite) return false;
  // Without any write right, a none on either side means from/to is used exactly when fromToInput
  // is not none. For example, fromTo read with hours none gives true, fromTo none with hours read
  // gives false, and both none gives false. With read on both, hasTimes decides again.
  if (a.fromToInput == L::none || a.hoursInput == L::none) return a.fromToInput != L::none;
  return hasTimes;
}

WorkWeekOverview WorktimeOverviewRules::workWeekOverview(const ZoneTime& now, const std::vector<HourModel>& hours,
                                                         const std::vector<RequiredHoursModel>& requiredHours) {
  // The week comes from `now`, so this overview always shows the current week.
  const auto [monday, sunday] = AppDate::getMondayAndSunday(now);
  WorkWeekOverview overview;
  // Builds all seven days Monday to Sunday, including days without entries (total 0). actualHours
  // is the sum of the seven day totals.
  for (int i = 0; i < 7; ++i) {
    WeekDayHelper day;
    day.date = AppDate::dateOnly(AppDate::addDays(monday, i));
    for (const auto& hour : hours)
      if (AppDate::isSameDay(hour.date, day.date)) day.hours.push_back(hour);
    day.totalHours = overviewSum(day.hours);
    overview.actualHours += day.totalHours;
    overview.days.push_back(std::move(day));
  }
  for (const auto& required : requiredHours)
    if (!(required.date < monday) && !(required.date > sunday)) overview.requiredHours += required.effectiveRequiredHours();
  return overview;
}

std::vector<WorkMonthOverview> WorktimeOverviewRules::workMonths(const ZoneTime& date, const ZoneTime& now,
                                                                 const std::vector<HourModel>& hours,
                                                                 const std::vector<RequiredHoursModel>& requiredHours,
                                                                 const QString& locale) {
  // Both lists are first cut to the calendar year of `date`, so the month numbers below never mix
  // years.
  const ZoneTime start = AppDate::startOfYear(date);
  const ZoneTime end = AppDate::endOfYear(date);
  std::vector<HourModel> yearHours;
  for (const auto& hour : hours)
    if (AppDate::isWithinDateRange(hour.date, start, end)) yearHours.push_back(hour);
  std::vector<RequiredHoursModel> yearRequired;
  for (const auto& required : requiredHours)
    if (AppDate::isWithinDateRange(required.date, start, end)) yearRequired.push_back(required);
  std::vector<WorkMonthOverview> months;
  // A year without required hours gives no months, even when hours were booked.
  if (yearRequired.empty()) return months;
  const bool currentYear = start.year() == now.year();
  const ZoneTime today = AppDate::dateOnly(now);
  for (int month = 1; month <= 12; ++month) {
    // In the current year, months after now's month are skipped. A past year yields all twelve
    // months.
    if (currentYear && month > now.month()) break;
    WorkMonthOverview overview;
    for (const auto& hour : yearHours)
      if (AppTime::inAppZone(hour.date).month() == month) overview.actualHours += hour.workHours;
    double toDate = 0.0;
    for (const auto& required : yearRequired) {
      if (required.date.month() != month) continue;
      overview.requiredHours += required.effectiveRequiredHours();
      // toDate counts required days up to and including today. For example, 30 days of 8 effective
      // hours with today the 10th gives 80 h to date against 240 h for the month.
      if (!(AppDate::dateOnly(required.date) > today)) toDate += required.effectiveRequiredHours();
    }
    // Only the current month gets requiredHoursToDate. Other months leave it unset, which
    // workYearOverview reads as the full month.
    if (currentYear && month == now.month()) overview.requiredHoursToDate = toDate;
    overview.monthName = formatZoneTime(AppTime::dateTime(start.year(), month, 1), QStringLiteral("MMMM"), locale);
    months.push_back(std::move(overview));
  }
  // Months are built from January upward, then reversed so the latest comes first.
  std::reverse(months.begin(), months.end());
  return months;
}

WorkYearOverview WorktimeOverviewRules::workYearOverview(std::vector<WorkMonthOverview> months,
                                                         const YearBalanceModel& balance) {
  WorkYearOverview overview;
  for (const auto& month : months) {
    // For example, January requires 160 h and the current February requires 150 h, of which 60 h
    // are due to date, giving 220 h.
    overview.requiredHoursToDate += month.requiredHoursToDate.value_or(month.requiredHours);
    overview.actualHours += month.actualHours;
  }
  // The balance is actual minus required-to-date, plus carried overtime, minus flexTime. For
  // example, 230 - 220 + 5 - 2 gives 13.
  overview.balance =
      (overview.actualHours - overview.requiredHoursToDate) + balance.balanceOvertimeHours - balance.flexTime;
  overview.yearBalance = balance;
  overview.months = std::move(months);
  return overview;
}

std::vector<HourModel> WorktimeOverviewRules::hoursForDay(const ZoneTime& day, const std::vector<HourModel>& hours) {
  std::vector<HourModel> result;
  for (const auto& hour : hours)
    if (AppDate::isSameDay(hour.date, day)) result.push_back(hour);
  // stable_sort keeps input order for equal start seconds, including all entries without a start
  // time.
  std::stable_sort(result.begin(), result.end(), [](const HourModel& a, const HourModel& b) {
    return overviewStartSeconds(a) < overviewStartSeconds(b);
  });
  return result;
}

std::vector<HourModel> WorktimeOverviewRules::hoursForWeek(const ZoneTime& date, const std::vector<HourModel>& hours) {
  const auto [monday, sunday] = AppDate::getMondayAndSunday(date);
  std::vector<HourModel> result;
  for (const auto& hour : hours)
    if (AppDate::isWithinDateRange(hour.date, monday, sunday)) result.push_back(hour);
  std::stable_sort(result.begin(), result.end(), [](const HourModel& a, const HourModel& b) {
    // Dates are compared as full instants; only identical dates fall back to the start seconds.
    if (a.date != b.date) return a.date < b.date;
    return overviewStartSeconds(a) < overviewStartSeconds(b);
  });
  return result;
}

std::vector<RequiredHoursModel> WorktimeOverviewRules::availableWorkDays(
    const ZoneTime& date, const std::vector<RequiredHoursModel>& requiredHours) {
  const auto [monday, sunday] = AppDate::getMondayAndSunday(date);
  std::vector<RequiredHoursModel> result;
  for (const auto& required : requiredHours)
    if (AppDate::isWithinDateRange(required.date, monday, sunday)) result.push_back(required);
  // Equal dates keep their input order.
  std::stable_sort(result.begin(), result.end(),
                   [](const RequiredHoursModel& a, const RequiredHoursModel& b) { return a.date < b.date; });
  return result;
}

std::map<int, std::optional<WeekDayHelper>> WorktimeOverviewRules::weekDayHelpers(
    const ZoneTime& date, const std::vector<HourModel>& hours, const std::vector<RequiredHoursModel>& requiredHours) {
  const ZoneTime monday = AppDate::getMondayAndSunday(date).first;
  std::map<int, std::optional<WeekDayHelper>> result;
  for (int i = 0; i < 7; ++i) {
    const ZoneTime day = AppDate::dateOnly(AppDate::addDays(monday, i));
    // A day gets a helper only when some required-hours row falls on it. Keys 1 to 7 are always
    // present, with nullopt for days without such a row.
    const bool required = std::any_of(requiredHours.begin(), requiredHours.end(),
                                      [&](const RequiredHoursModel& r) { return AppDate::isSameDay(r.date, day); });
    if (!required) {
      result[i + 1] = std::nullopt;
      continue;
    }
    WeekDayHelper helper;
    helper.date = day;
    for (const auto& hour : hours)
      if (AppDate::isSameDay(hour.date, day)) helper.hours.push_back(hour);
    helper.totalHours = overviewSum(helper.hours);
    result[i + 1] = helper;
  }
  return result;
}

WorktimeEntryTotals WorktimeOverviewRules::totals(const std::vector<HourModel>& hours) {
  // Hours become minutes rounded half away from zero by llround: 7.51 h is 450.6 min, which rounds
  // to 451 min.
  return WorktimeEntryTotals{std::chrono::minutes(std::llround(overviewSum(hours) * 60.0))};
}

}  // namespace velmora
