#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "modules/worktime/models/hours_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/worktime_overviews.h"

namespace velmora {

// The user's work-time rights from the permission check (2 or more write, 1 read, else none).
WorktimeAuthorizations resolveWorktimeAuthorizations(const std::function<int(int64_t, const QString&)>& checkPermission,
                                                     int64_t tenantId);
// Whether the entry form works with start, end and break.
bool resolveWorktimeInputUsesFromTo(const WorktimeAuthorizations& authorizations, bool hasTimes);

// The derived views of the work-time stores; `now` is the present in the application zone.
class WorktimeOverviewRules {
 public:
  static WorkWeekOverview workWeekOverview(const ZoneTime& now, const std::vector<HourModel>& hours,
                                           const std::vector<RequiredHoursModel>& requiredHours);
  // The months of the date's year up to the current month (latest first); empty when the year has
  // no required hours. `locale` names the month ("de_CH", "en", ...).
  static std::vector<WorkMonthOverview> workMonths(const ZoneTime& date, const ZoneTime& now,
                                                   const std::vector<HourModel>& hours,
                                                   const std::vector<RequiredHoursModel>& requiredHours,
                                                   const QString& locale);
  static WorkYearOverview workYearOverview(std::vector<WorkMonthOverview> months, const YearBalanceModel& balance);

  // The entries of the selected day, by start time (whole seconds, none as 0).
  static std::vector<HourModel> hoursForDay(const ZoneTime& day, const std::vector<HourModel>& hours);
  // The entries of the selected date's week, by date, then start time.
  static std::vector<HourModel> hoursForWeek(const ZoneTime& date, const std::vector<HourModel>& hours);
  static std::vector<RequiredHoursModel> availableWorkDays(const ZoneTime& date,
                                                           const std::vector<RequiredHoursModel>& requiredHours);
  // Weekday 1 (Monday) ... 7 -> the day's entries, or null when the day has no required hours.
  static std::map<int, std::optional<WeekDayHelper>> weekDayHelpers(const ZoneTime& date,
                                                                    const std::vector<HourModel>& hours,
                                                                    const std::vector<RequiredHoursModel>& requiredHours);
  // The entries' hours as a duration of whole minutes (rounded).
  static WorktimeEntryTotals totals(const std::vector<HourModel>& hours);
};

}  // namespace velmora
