/*
 * Implements `DelayedCalls` with single-shot Qt timers, handed out as one shared instance for the
 * whole process.
 */
#include "shared/utils/delayed_calls.h"

#include <QCoreApplication>
#include <QTimer>

namespace velmora {

namespace {
class QtDelayedCalls final : public DelayedCalls {
 public:
  void callAfter(std::chrono::milliseconds delay, std::function<void()> callback) override {
    // With the application object as context, the timer is dropped if that object is destroyed
    // before it fires. A callback that is empty does nothing.
    QTimer::singleShot(delay, QCoreApplication::instance(), [callback = std::move(callback)] {
      if (callback) callback();
    });
  }
};
}  // namespace

std::shared_ptr<DelayedCalls> DelayedCalls::qtTimers() {
  // Created once, on first call; every caller shares the same object.
  static const std::shared_ptr<DelayedCalls> timers = std::make_shared<QtDelayedCalls>();
  return timers;
}

}  // namespace velmora
