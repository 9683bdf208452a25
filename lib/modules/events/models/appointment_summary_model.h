#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/utils/zone_time.h"

namespace velmora {

// An appointment as a search hit.
struct AppointmentSummaryModel {
  int64_t id = 0;
  QString title;
  ZoneTime startDate;  // the epoch when the backend sent none
  std::optional<ZoneTime> endDate;

  bool operator==(const AppointmentSummaryModel&) const = default;
};

}  // namespace velmora
