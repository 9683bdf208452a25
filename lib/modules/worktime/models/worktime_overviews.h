#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "core/utils/zone_time.h"
#include "modules/worktime/models/hours_model.h"
#include "modules/worktime/models/year_balance_model.h"

namespace velmora {

enum class WorktimeAuthorizationLevel { none, read, write };

// The user's five work-time rights for a tenant.
struct WorktimeAuthorizations {
  WorktimeAuthorizationLevel startStop = WorktimeAuthorizationLevel::none;    // "start/stop"
  WorktimeAuthorizationLevel lunch = WorktimeAuthorizationLevel::none;        // "mittagessen"
  WorktimeAuthorizationLevel travelCosts = WorktimeAuthorizationLevel::none;  // "fahrkosten"
  WorktimeAuthorizationLevel fromToInput = WorktimeAuthorizationLevel::none;  // "eingabevonbis"
  WorktimeAuthorizationLevel hoursInput = WorktimeAuthorizationLevel::none;   // "eingabestunden"
  bool operator==(const WorktimeAuthorizations&) const = default;
};

// One day of a week view: 00:00 of the day, its entries and their hours.
struct WeekDayHelper {
  ZoneTime date;
  std::vector<HourModel> hours;
  double totalHours = 0.0;
  bool operator==(const WeekDayHelper&) const = default;
};

struct WorkWeekOverview {
  double requiredHours = 0.0;
  double actualHours = 0.0;
  std::vector<WeekDayHelper> days;  // Monday first
  bool operator==(const WorkWeekOverview&) const = default;
};

struct WorkMonthOverview {
  QString monthName;
  double requiredHours = 0.0;
  std::optional<double> requiredHoursToDate;  // the current month of the current year only
  double actualHours = 0.0;
  bool operator==(const WorkMonthOverview&) const = default;
};

struct WorkYearOverview {
  double requiredHoursToDate = 0.0;
  double actualHours = 0.0;
  double balance = 0.0;
  YearBalanceModel yearBalance;
  std::vector<WorkMonthOverview> months;  // latest month first
  bool operator==(const WorkYearOverview&) const = default;
};

struct WorktimeEntryTotals {
  Duration total{0};  // whole minutes
  bool operator==(const WorktimeEntryTotals&) const = default;
};

enum class WorktimeEntryViewModeType { day, week };

}  // namespace velmora
