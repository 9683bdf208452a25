#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "modules/worktime/domain/timeoff_range.h"
#include "modules/worktime/models/holiday_day_calculator.h"
#include "modules/worktime/models/worktime_overviews.h"
#include "modules/worktime/models/year_balance_model.h"

namespace velmora {

// What the work, holiday and absence tabs show, computed from the overviews, balances and ranges:
// sums, signs and the limits of the charts. Colours are ARGB values.
namespace WorktimeTabFigures {

inline constexpr uint32_t kTakenColor = 0xFF0D74FF;    // taken holidays, first absence kind
inline constexpr uint32_t kPlannedColor = 0xFF0664C2;  // planned holidays, second absence kind
inline constexpr uint32_t kThirdColor = 0xFF0DA8FF;    // third absence kind

// "+7h 5min" for 0 and more, "-1h 30min" below 0 (with or without the unit).
QString signedHours(double hours, bool withUnit = true);

// The week chart's value axis: the largest day (at least 0) + 2, within 6 … 14.
double weekChartMaximum(const std::vector<double>& dayHours);

// One month card: the target (required to date in the current month, else the whole month), the
// whole month only in the current month, the booked hours and the gauge ratio (0 … 1).
struct MonthFigures {
  double target = 0.0;
  std::optional<double> wholeMonth;
  double booked = 0.0;
  double balance = 0.0;
  double ratio = 0.0;
};
MonthFigures monthFigures(const WorkMonthOverview& month);

// The year doughnut: booked, and what is left of the required hours to date (never below 0).
struct YearFigures {
  double actual = 0.0;
  double required = 0.0;
  double rest = 0.0;
  double balance = 0.0;
  double previousYearBalance = 0.0;
};
YearFigures yearFigures(const WorkYearOverview& overview);

enum class SegmentKind { taken, planned, toPlan, toPlanEmpty, absenceKind, noAbsence };

// One doughnut segment; `color` is set for the fixed colours, else the theme chooses by kind.
struct ChartSegment {
  SegmentKind kind = SegmentKind::toPlan;
  QString label;
  double value = 0.0;
  std::optional<uint32_t> color;
  bool operator==(const ChartSegment&) const = default;
};

struct HolidaySummary {
  double entitled = 0.0;
  double takenHours = 0.0;
  double plannedHours = 0.0;
  std::optional<double> takenDays;
  std::optional<double> plannedDays;
  double remainingHours = 0.0;
  std::optional<double> remainingDays;
  bool hasData = false;
  std::vector<ChartSegment> segments;
  std::optional<double> requiredDays;  // the entitlement in days
  std::optional<double> carryOverDays;
};
HolidaySummary holidaySummary(const YearBalanceModel& balance, const std::vector<TimeOffRange>& ranges,
                              const HolidayDayCalculator& calculator);

struct AbsenceKind {
  QString name;
  double hours = 0.0;
  uint32_t color = kTakenColor;
};
struct AbsenceSummary {
  double total = 0.0;
  double centreTotal = 0.0;  // the total, 0 below 0.05
  std::vector<AbsenceKind> kinds;
  bool hasData = false;
};
AbsenceSummary absenceSummary(const std::vector<TimeOffRange>& ranges);
// The colour of the absence kind at `index`: the three fixed colours in turn.
uint32_t absenceKindColor(size_t index);

}  // namespace WorktimeTabFigures

}  // namespace velmora
