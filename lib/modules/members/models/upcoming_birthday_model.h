#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "core/utils/zone_time.h"

namespace velmora {

// One upcoming birthday of the dashboard; each optional field is absent when the backend left it
// unset (an age of 0 is a real age).
struct UpcomingBirthdayModel {
  int64_t bwId = 0;
  QString fullName;
  std::optional<ZoneTime> birthDate;
  std::optional<ZoneTime> nextBirthday;
  std::optional<int> turningAge;

  bool operator==(const UpcomingBirthdayModel&) const = default;
};

}  // namespace velmora
