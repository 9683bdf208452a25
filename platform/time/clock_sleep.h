#pragma once

#include <QTimer>
#include <coroutine>
#include <memory>

#include "platform/time/clock.h"

namespace velmora::platform {

// `co_await ClockSleep(clock, ms)`: resumes the coroutine once `ms` have passed on `clock` (a
// QTimer on the system clock, virtual time on a FakeClock). Destroying the suspended coroutine
// stops the timer.
class ClockSleep {
 public:
  ClockSleep(Clock& clock, int ms) : clock_(clock), ms_(ms) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    timer_ = std::shared_ptr<ClockTimer>(clock_.createTimer());
    timer_->setSingleShot(true);
    timer_->setCallback([this, waiting] {
      // A timer must not be destroyed inside its own tick: the event loop lets it go afterwards.
      QTimer::singleShot(0, [timer = std::move(timer_)] {});
      waiting.resume();
    });
    timer_->start(ms_ > 0 ? ms_ : 0);
  }
  void await_resume() const noexcept {}

 private:
  Clock& clock_;
  int ms_;
  std::shared_ptr<ClockTimer> timer_;
};

}  // namespace velmora::platform
