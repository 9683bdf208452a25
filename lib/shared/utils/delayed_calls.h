#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

// Runs a callback once after a delay on the UI thread. The seam through which timed behaviour
// (message dismissal and the like) is scheduled, so tests can drive it in virtual time.
class DelayedCalls {
 public:
  virtual ~DelayedCalls() = default;
  virtual void callAfter(std::chrono::milliseconds delay, std::function<void()> callback) = 0;

  // Single-shot Qt timers on the application object.
  static std::shared_ptr<DelayedCalls> qtTimers();
};

}  // namespace velmora
