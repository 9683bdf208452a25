#pragma once

#include <vector>

#include "core/utils/zone_time.h"

namespace velmora {

// The required hours of one day: the full-time hours and the user's employment level.
struct RequiredHoursModel {
  double workTimeInPercent = 0.0;
  ZoneTime date;
  double requiredHours = 0.0;

  bool operator==(const RequiredHoursModel&) const = default;

  // requiredHours x (workTimeInPercent / 100), in this order.
  double effectiveRequiredHours() const { return requiredHours * (workTimeInPercent / 100.0); }
  // What is left of the effective required hours after the hours already booked; never below 0.
  double remainingRequiredHours(double bookedHours) const {
    const double remaining = effectiveRequiredHours() - bookedHours;
    return remaining > 0.0 ? remaining : 0.0;
  }
};

// The sum of the effective required hours of all entries (0 for none).
inline double totalEffectiveRequiredHours(const std::vector<RequiredHoursModel>& entries) {
  double total = 0.0;
  for (const auto& entry : entries) total += entry.effectiveRequiredHours();
  return total;
}

}  // namespace velmora
