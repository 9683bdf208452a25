#pragma once

#include <cstdint>
#include <optional>

#include "modules/worktime/models/live_timer_model.h"
#include "platform/state/providers.h"

namespace velmora {

// The user's live timer as the backend has it, or null when there is none (an answer without
// data, a timer with id 0, or DATA_NOT_FOUND). Any other failure fails with the error's message,
// or "Fehler beim Laden des Timers." when it has none.
extern const platform::FutureProviderFamily<std::optional<LiveTimerModel>, int64_t> liveTimerQueryProvider;

}  // namespace velmora
