#pragma once

#include <QString>

#include "core/utils/zone_time.h"

namespace velmora {

// One holiday or absence entry as the ranges show it.
struct TimeOffEntry {
  ZoneTime date;
  double workHours = 0.0;
  bool approval = false;
  QString projectArticleName;

  bool operator==(const TimeOffEntry&) const = default;
};

}  // namespace velmora
