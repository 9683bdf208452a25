/*
 * Builds lookups from a period's required-hours entries that turn holiday hours into days, and
 * formats day counts for display. forPeriod fills per-date maps of effective hours and employment
 * level, a per-level mean over working days, and a current average day length. daysForEntry uses
 * the date's own hours first and falls back to the mean for its level. remainingDays converts the
 * year's holiday hours with the current average. The formatters use an ICU de-CH number format and
 * fall back to a plain number when ICU setup fails.
 */
#include "modules/worktime/models/holiday_day_calculator.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/utils/app_date.h"
#include "core/utils/app_time.h"

namespace velmora {

HolidayDayCalculator HolidayDayCalculator::forPeriod(const ZoneTime& start,
                                                     const std::vector<RequiredHoursModel>& requiredHours,
                                                     const ZoneTime& end) {
  HolidayDayCalculator calculator;
  std::map<double, std::pair<double, int>> sumsByPercentage;  // percentage -> (sum, count)
  double requiredSum = 0.0;
  int requiredCount = 0;
  for (const auto& entry : requiredHours) {
    // Only entries in [start, end) enter the maps. When two entries share a calendar day, the
    // later one's values replace the earlier.
    if (entry.date < start || !(entry.date < end)) continue;
    const QDate day = entry.date.date();
    const double effective = entry.effectiveRequiredHours();
    calculator.effectiveHoursByDate_[day] = effective;
    calculator.percentByDate_[day] = entry.workTimeInPercent;
    // Days with zero effective hours stay in the date maps but are left out of the per-level mean.
    if (effective > 0.0) {
      auto& [sum, count] = sumsByPercentage[entry.workTimeInPercent];
      sum += effective;
      ++count;
    }
    // The current average is built from raw requiredHours, not effective hours, and pools every
    // level together.
    if (entry.requiredHours > 0.0) {
      requiredSum += entry.requiredHours;
      ++requiredCount;
    }
  }
  for (const auto& [percentage, sumAndCount] : sumsByPercentage) {
    // The count is never zero, since only positive days create an entry. Example: at 80 %, days of
    // 6.72, 6.72 and 0 give 13.44 / 2 = 6.72.
    calculator.averageHoursByPercentage_[percentage] = sumAndCount.first / sumAndCount.second;
  }

  // Today's level: the entry nearest to today by whole days, the first one found at that distance.
  std::optional<double> todaysPercentage;
  const ZoneTime today = AppTime::now();
  int64_t nearest = 0;
  for (const auto& entry : requiredHours) {
    const int64_t distance = std::llabs(AppDate::calendarDayDifference(entry.date, today));
    if (!todaysPercentage || distance < nearest) {
      todaysPercentage = entry.workTimeInPercent;
      nearest = distance;
      if (distance == 0) break;
    }
  }
  if (todaysPercentage && requiredCount > 0) {
    // Example: a mean requirement of 8.4 hours and today's level of 50 give 8.4 × 0.5 = 4.2 hours
    // a day.
    calculator.currentAverageDailyHours_ = (requiredSum / requiredCount) * (*todaysPercentage / 100.0);
  }
  return calculator;
}

std::optional<double> HolidayDayCalculator::daysForEntry(const ZoneTime& date, double hours) const {
  const QDate day = date.date();
  double dayHours = 0.0;
  if (const auto it = effectiveHoursByDate_.find(day);
      it != effectiveHoursByDate_.end() && it->second > 0.0) {
    dayHours = it->second;
  } else if (const auto percent = percentByDate_.find(day); percent != percentByDate_.end()) {
    if (const auto average = averageHoursByPercentage_.find(percent->second);
        average != averageHoursByPercentage_.end()) {
      dayHours = average->second;
    }
  }
  // The negated test also rejects NaN. Example: 16.8 hours on a day of 8.4 hours gives 2 days.
  if (!(dayHours > 0.0)) return std::nullopt;
  return hours / dayHours;
}

std::optional<double> HolidayDayCalculator::daysForRange(const TimeOffRange& range) const {
  double sum = 0.0;
  for (const auto& entry : range.entries) {
    const auto days = daysForEntry(entry.date, entry.workHours);
    if (!days) return std::nullopt;
    sum += *days;
  }
  return sum;
}

std::optional<double> HolidayDayCalculator::remainingDays(double requiredHolidayHours,
                                                          double balanceHolidayHours,
                                                          std::optional<double> takenDays,
                                                          std::optional<double> plannedDays) const {
  // A missing or non-positive average, or either missing day total, gives null instead of dividing
  // by zero.
  if (!currentAverageDailyHours_ || !(*currentAverageDailyHours_ > 0.0) || !takenDays || !plannedDays) {
    return std::nullopt;
  }
  const double average = *currentAverageDailyHours_;
  // Example: 168 required and 16.8 balance hours at 8.4 a day give 20 + 2, minus 5 taken and 3
  // planned, which is 14 days left.
  return requiredHolidayHours / average + balanceHolidayHours / average - *takenDays - *plannedDays;
}

QString formatHolidayDays(std::optional<double> days) {
  if (!days) return QStringLiteral("– Tage");
  UErrorCode status = U_ZERO_ERROR;
  // The symbols are released to the DecimalFormat constructor, which adopts them. The unique_ptr
  // only owns them until that call.
  auto symbols = std::make_unique<icu::DecimalFormatSymbols>(icu::Locale("de", "CH"), status);
  icu::DecimalFormat format(icu::UnicodeString::fromUTF8("0.##"), symbols.release(), status);
  QString number;
  if (U_SUCCESS(status)) {
    icu::UnicodeString text;
    format.format(*days, text);
    std::string utf8;
    text.toUTF8String(utf8);
    number = QString::fromStdString(utf8);
  } else {
    // The fallback prints up to 15 significant digits without locale symbols.
    number = QString::number(*days, 'g', 15);
  }
  // Values within 1e-6 of 1 or -1 take the singular. Example: 0.9999995 prints as "1" and reads "1
  // Tag".
  const bool one = std::fabs(std::fabs(*days) - 1.0) < 0.000001;
  return number + QLatin1Char(' ') + (one ? QStringLiteral("Tag") : QStringLiteral("Tage"));
}

QString formatHolidayHoursAndDays(double hours, std::optional<double> days) {
  return AppTime::doubleHoursToFormatted(hours, true) + QStringLiteral(" / ") + formatHolidayDays(days);
}

}  // namespace velmora
