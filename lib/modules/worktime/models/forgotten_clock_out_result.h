#pragma once

#include <optional>

#include "core/utils/zone_time.h"

namespace velmora {

enum class ForgottenClockOutDecision { clockOut, discard };

// The answer to the question about a recording still running from an earlier day.
struct ForgottenClockOutResult {
  ForgottenClockOutDecision decision = ForgottenClockOutDecision::discard;
  std::optional<ZoneTime> endUtc;  // for clockOut
  bool operator==(const ForgottenClockOutResult&) const = default;
};

}  // namespace velmora
