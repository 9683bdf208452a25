#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "core/utils/zone_time.h"
#include "modules/worktime/domain/timeoff_range.h"
#include "modules/worktime/models/required_hours_model.h"

namespace velmora {

// Turns holiday hours into days, using the required hours of a period.
class HolidayDayCalculator {
 public:
  // The period's entries are the required-hours entries with start <= date < end. Today's
  // percentage comes from the entry nearest to today among all entries.
  static HolidayDayCalculator forPeriod(const ZoneTime& start,
                                        const std::vector<RequiredHoursModel>& requiredHours,
                                        const ZoneTime& end);

  // Calendar date (application zone) -> effective required hours of that date.
  const std::map<QDate, double>& effectiveHoursByDate() const { return effectiveHoursByDate_; }
  // Calendar date -> employment level in percent.
  const std::map<QDate, double>& percentByDate() const { return percentByDate_; }
  // Employment level -> mean effective required hours of the period's working days at that level.
  const std::map<double, double>& averageHoursByPercentage() const { return averageHoursByPercentage_; }
  // Mean full-time hours of the period's working days at today's level; null when unknown.
  std::optional<double> currentAverageDailyHours() const { return currentAverageDailyHours_; }

  // The hours as days of that date; null when the date's day length is unknown.
  std::optional<double> daysForEntry(const ZoneTime& date, double hours) const;
  // The sum over the range's entries; null as soon as one entry is.
  std::optional<double> daysForRange(const TimeOffRange& range) const;
  // Holiday days left: required and balance hours as days, minus taken and planned days.
  std::optional<double> remainingDays(double requiredHolidayHours, double balanceHolidayHours,
                                      std::optional<double> takenDays,
                                      std::optional<double> plannedDays) const;

 private:
  std::map<QDate, double> effectiveHoursByDate_;
  std::map<QDate, double> percentByDate_;
  std::map<double, double> averageHoursByPercentage_;
  std::optional<double> currentAverageDailyHours_;
};

// "1 Tag", "1.5 Tage", "-1 Tag" (pattern "0.##", de_CH); "– Tage" for null.
QString formatHolidayDays(std::optional<double> days);
// The hours with unit, " / ", then the days: "16h 48min / 2 Tage".
QString formatHolidayHoursAndDays(double hours, std::optional<double> days);

}  // namespace velmora
