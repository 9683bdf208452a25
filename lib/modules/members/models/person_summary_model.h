#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "core/utils/zone_time.h"

namespace velmora {

// One person of a group list. `birthDate` is absent when the backend sent none; a birth date at
// the epoch is a real date (1 January 1970).
struct PersonSummaryModel {
  int64_t bwId = 0;
  QString firstName;
  QString lastName;
  std::optional<ZoneTime> birthDate;

  bool operator==(const PersonSummaryModel&) const = default;
};

}  // namespace velmora
