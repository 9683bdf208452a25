#pragma once

#include <functional>

namespace velmora::fake {

// Runs the Qt event loop of the calling thread until `condition` holds or `timeoutMs` has
// passed (stretched by the machine's load: the budget is an idle machine's); whether the
// condition held. Tests use it to wait for what the fake records while
// the client's completions are delivered on the UI thread.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

}  // namespace velmora::fake
