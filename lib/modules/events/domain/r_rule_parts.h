#pragma once

#include <QString>
#include <optional>
#include <set>

#include "core/utils/zone_time.h"

namespace velmora {

// The parts of a recurrence rule text ("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE") that the
// occurrence list of the dashboard reads. Parsing never fails: unknown keys are ignored and
// unreadable values fall back as documented per field.
struct RRuleParts {
  std::optional<QString> freq;  // upper-cased; none without FREQ
  int interval = 1;             // 1 when missing or not an integer; 0 and negatives kept
  std::optional<int> count;     // none when missing or not an integer
  std::optional<ZoneTime> until;
  std::set<QString> byDay;  // trimmed, upper-cased codes

  static RRuleParts parse(const QString& rule);

  bool operator==(const RRuleParts&) const = default;
};

}  // namespace velmora
