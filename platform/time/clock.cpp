/*
 * Supplies two clocks: the real one, backed by QTimer and the current UTC time, and FakeClock,
 * whose timers share one State with it. Each FakeClock::Timer adds itself to State::timers when
 * built and removes itself when destroyed. `advance` repeatedly picks the earliest due active
 * timer from that list, moves virtual time to its deadline, deactivates or reschedules it and then
 * runs its callback. Timers made by `singleShot` are owned by State::oneShots and are freed after
 * a callback once they are no longer active.
 */
#include "platform/time/clock.h"

#include <QTimer>

#include <algorithm>
#include <vector>

namespace velmora::platform {

namespace {

class QtClockTimer final : public ClockTimer {
 public:
  QtClockTimer() {
    // The connection ends with timer_, which is a member, so the captured this is never used after
    // the object is gone.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (callback_) callback_();
    });
  }
  void setCallback(std::function<void()> callback) override { callback_ = std::move(callback); }
  void setSingleShot(bool singleShot) override { timer_.setSingleShot(singleShot); }
  void start(int intervalMs) override { timer_.start(intervalMs); }
  void stop() override { timer_.stop(); }
  bool isActive() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
  std::function<void()> callback_;
};

class SystemClock final : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
  std::unique_ptr<ClockTimer> createTimer() override { return std::make_unique<QtClockTimer>(); }
  // With a context, Qt drops the call if the context is deleted first; without one, the call
  // cannot be cancelled.
  void singleShot(int ms, QObject* context, std::function<void()> fn) override {
    if (context)
      QTimer::singleShot(ms, context, std::move(fn));
    else
      QTimer::singleShot(ms, std::move(fn));
  }
};

}  // namespace

Clock& Clock::system() {
  // A function-local static, so there is one instance for the whole program, built on the first
  // call.
  static SystemClock clock;
  return clock;
}

// ---- FakeClock ----

struct FakeClock::State {
  QDateTime now;
  std::uint64_t nextOrder = 0;
  // Not owning: only live timers are listed, because each Timer removes itself in its destructor.
  std::vector<Timer*> timers;
  std::vector<std::unique_ptr<ClockTimer>> oneShots;  // owned by the clock until they fired
};

class FakeClock::Timer final : public ClockTimer {
 public:
  // The shared State outlives the FakeClock if a timer does, so the destructor below always has a
  // list to erase from.
  explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) { state_->timers.push_back(this); }
  ~Timer() override {
    auto& timers = state_->timers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
  }
  void setCallback(std::function<void()> callback) override { callback_ = std::move(callback); }
  void setSingleShot(bool singleShot) override { singleShot_ = singleShot; }
  void start(int intervalMs) override {
    // A negative interval counts as 0. With now at 1000 ms, start(250) sets the deadline to 1250;
    // each start takes a new order_, so a restarted timer fires after others that have the same
    // deadline.
    interval_ = std::max(0, intervalMs);
    deadline_ = state_->now.toMSecsSinceEpoch() + interval_;
    order_ = state_->nextOrder++;
    active_ = true;
  }
  void stop() override { active_ = false; }
  bool isActive() const override { return active_; }

  std::shared_ptr<State> state_;
  std::function<void()> callback_;
  bool singleShot_ = false;
  bool active_ = false;
  int interval_ = 0;
  std::int64_t deadline_ = 0;
  std::uint64_t order_ = 0;
};

FakeClock::FakeClock(QDateTime start) : state_(std::make_shared<State>()) {
  state_->now = start.toUTC();
}
FakeClock::~FakeClock() = default;

QDateTime FakeClock::now() const {
  return state_->now;
}

std::unique_ptr<ClockTimer> FakeClock::createTimer() {
  return std::make_unique<Timer>(state_);
}

void FakeClock::singleShot(int ms, QObject* context, std::function<void()> fn) {
  auto timer = createTimer();
  timer->setSingleShot(true);
  timer->setCallback(
      [guard = QPointer<QObject>(context), hasContext = context != nullptr, fn = std::move(fn)] {
        if (!hasContext || guard) fn();
      });
  timer->start(ms);
  state_->oneShots.push_back(std::move(timer));
}

void FakeClock::advance(std::int64_t ms) {
  const std::int64_t end = state_->now.toMSecsSinceEpoch() + std::max<std::int64_t>(0, ms);
  for (;;) {
    // The next due timer; callbacks may start, stop or delete timers, so search again each time.
    Timer* next = nullptr;
    for (Timer* t : state_->timers) {
      // With A due at 1250 with order 3 and B due at 1250 with order 1, B is picked first; timers
      // due after `end` wait for a later advance.
      if (!t->active_ || t->deadline_ > end) continue;
      if (!next || t->deadline_ < next->deadline_ ||
          (t->deadline_ == next->deadline_ && t->order_ < next->order_))
        next = t;
    }
    if (!next) break;
    // Time moves before the callback, so the callback sees now() equal to its own deadline.
    state_->now = QDateTime::fromMSecsSinceEpoch(next->deadline_, Qt::UTC);
    if (next->singleShot_) {
      next->active_ = false;
    } else {
      next->deadline_ += std::max(1, next->interval_);  // a zero interval must not spin forever
      next->order_ = state_->nextOrder++;
    }
    auto callback = next->callback_;  // the timer may be deleted by its own callback
    if (callback) callback();
    // Fired one-shots are freed only after their callback has returned.
    auto& shots = state_->oneShots;
    shots.erase(std::remove_if(shots.begin(), shots.end(), [](const auto& t) { return !t->isActive(); }),
                shots.end());
  }
  // Time always ends at `end`, even when no timer fired.
  state_->now = QDateTime::fromMSecsSinceEpoch(end, Qt::UTC);
}

void FakeClock::setNow(QDateTime now) {
  state_->now = now.toUTC();
}

int FakeClock::activeTimers() const {
  // Counts pending one-shots as well as ordinary timers.
  return int(
      std::count_if(state_->timers.begin(), state_->timers.end(), [](Timer* t) { return t->active_; }));
}

}  // namespace velmora::platform
