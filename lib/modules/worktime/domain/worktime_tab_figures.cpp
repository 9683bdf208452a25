/*
 * Turns the work-time overviews, the year balance and the time-off ranges into the plain numbers
 * and doughnut segments that the work, holiday and absence tabs draw. Every function is free and
 * keeps no state between calls. Only holidaySummary relies on a HolidayDayCalculator, which turns
 * entry hours into days and gives the average day length. Day totals stay optional, so one unknown
 * day length shows up as a missing value and not as a wrong sum.
 */
#include "modules/worktime/domain/worktime_tab_figures.h"

#include <algorithm>

#include "core/utils/app_time.h"

namespace velmora::WorktimeTabFigures {

QString signedHours(double hours, bool withUnit) {
  const QString text = AppTime::doubleHoursToFormatted(hours, withUnit);
  // Zero counts as positive, so 0 gets the "+" prefix. Negative values get no prefix here and keep
  // whatever the formatted text shows.
  return hours >= 0.0 ? QStringLiteral("+") + text : text;
}

double weekChartMaximum(const std::vector<double>& dayHours) {
  double largest = 0.0;
  for (double hours : dayHours) largest = std::max(largest, hours);
  // largest starts at 0, so negative days are ignored. Example: days {3.5, 8, 9} give 9 + 2 = 11.
  // An empty list gives 2, raised to 6. A 13-hour day gives 15, lowered to 14.
  return std::clamp(largest + 2.0, 6.0, 14.0);
}

MonthFigures monthFigures(const WorkMonthOverview& month) {
  MonthFigures figures;
  figures.target = month.requiredHoursToDate.value_or(month.requiredHours);
  if (month.requiredHoursToDate) figures.wholeMonth = month.requiredHours;
  figures.booked = month.actualHours;
  figures.balance = figures.booked - figures.target;
  // A zero target gives ratio 0 and avoids the division. Example: 30 booked of a 24 target is
  // 1.25, clamped to 1 so the gauge never overfills, while balance still shows +6.
  figures.ratio = figures.target == 0.0 ? 0.0 : std::clamp(figures.booked / figures.target, 0.0, 1.0);
  return figures;
}

YearFigures yearFigures(const WorkYearOverview& overview) {
  YearFigures figures;
  figures.actual = overview.actualHours;
  figures.required = overview.requiredHoursToDate;
  // Example: 120 required and 130 actual give rest 0, not -10, so the doughnut never gets a
  // negative slice.
  figures.rest = std::max(0.0, figures.required - figures.actual);
  figures.balance = overview.balance;
  figures.previousYearBalance = overview.yearBalance.balanceOvertimeHours;
  return figures;
}

HolidaySummary holidaySummary(const YearBalanceModel& balance, const std::vector<TimeOffRange>& ranges,
                              const HolidayDayCalculator& calculator) {
  HolidaySummary summary;
  // The entitlement is this year's holiday hours plus the carried-over balance.
  summary.entitled = balance.requiredHolidayHours + balance.balanceHolidayHours;
  // Both day totals start at 0, not null, so an empty range list yields 0 days instead of a
  // missing value.
  std::optional<double> takenDays = 0.0;
  std::optional<double> plannedDays = 0.0;
  for (const TimeOffRange& range : ranges) {
    for (const TimeOffEntry& entry : range.entries) {
      const std::optional<double> days = calculator.daysForEntry(entry.date, entry.workHours);
      // Approved entries count as taken and the rest as planned. The reference picks which day
      // total this entry updates.
      std::optional<double>& kindDays = entry.approval ? takenDays : plannedDays;
      (entry.approval ? summary.takenHours : summary.plannedHours) += entry.workHours;
      // One entry without a day value leaves the kind's day total missing.
      kindDays = kindDays && days ? std::optional<double>(*kindDays + *days) : std::nullopt;
    }
  }
  summary.takenDays = takenDays;
  summary.plannedDays = plannedDays;
  summary.remainingHours = summary.entitled - summary.takenHours - summary.plannedHours;
  // Remaining days are only asked for when both day totals are known. Otherwise they stay null.
  summary.remainingDays = takenDays && plannedDays
                              ? calculator.remainingDays(balance.requiredHolidayHours,
                                                         balance.balanceHolidayHours, takenDays, plannedDays)
                              : std::nullopt;
  summary.hasData = summary.takenHours > 0.0 || summary.plannedHours > 0.0 || summary.remainingHours != 0.0;
  if (summary.takenHours > 0.0)
    summary.segments.push_back({SegmentKind::taken, {}, summary.takenHours, kTakenColor});
  if (summary.plannedHours > 0.0)
    summary.segments.push_back({SegmentKind::planned, {}, summary.plannedHours, kPlannedColor});
  // A negative remainder, when taken and planned hours exceed the entitlement, still gets a
  // segment here.
  if (summary.remainingHours != 0.0)
    summary.segments.push_back({SegmentKind::toPlan, {}, summary.remainingHours, std::nullopt});
  // With nothing taken, planned or left, one placeholder segment of value 1 keeps the doughnut
  // from being empty.
  if (!summary.hasData) summary.segments.push_back({SegmentKind::toPlanEmpty, {}, 1.0, std::nullopt});
  const std::optional<double> average = calculator.currentAverageDailyHours();
  // The guard avoids dividing by a zero or unknown day length. In that case both day figures stay
  // null.
  if (average && *average > 0.0) {
    summary.requiredDays = balance.requiredHolidayHours / *average;
    summary.carryOverDays = balance.balanceHolidayHours / *average;
  }
  return summary;
}

uint32_t absenceKindColor(size_t index) {
  static constexpr uint32_t kColors[] = {kTakenColor, kPlannedColor, kThirdColor};
  // The colours repeat in a cycle: index 3 gives kTakenColor again, index 4 gives kPlannedColor.
  return kColors[index % 3];
}

AbsenceSummary absenceSummary(const std::vector<TimeOffRange>& ranges) {
  AbsenceSummary summary;
  for (const TimeOffRange& range : ranges) {
    // The total comes from each range's own totalAbsenceHours, not from its entries, so it can
    // differ from the sum of the kinds.
    summary.total += range.totalAbsenceHours;
    for (const TimeOffEntry& entry : range.entries) {
      // Kinds are matched by article name with a linear search. They keep the order of first
      // appearance, and each new kind takes the next colour in the cycle.
      auto kind = std::find_if(summary.kinds.begin(), summary.kinds.end(),
                               [&](const AbsenceKind& k) { return k.name == entry.projectArticleName; });
      if (kind == summary.kinds.end()) {
        summary.kinds.push_back({entry.projectArticleName, 0.0, absenceKindColor(summary.kinds.size())});
        // push_back may have reallocated the vector, so the iterator is taken again from the new
        // end.
        kind = summary.kinds.end() - 1;
      }
      kind->hours += entry.workHours;
    }
  }
  // A negative total is also below 0.05 and shows as 0.
  summary.centreTotal = summary.total < 0.05 ? 0.0 : summary.total;
  // The tab needs both a positive total and at least one named kind.
  summary.hasData = summary.total > 0.0 && !summary.kinds.empty();
  return summary;
}

}  // namespace velmora::WorktimeTabFigures
