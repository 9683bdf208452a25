#pragma once

#include <coroutine>
#include <deque>
#include <memory>

namespace velmora {

// Lets the live-timer operations of one tenant run one at a time: each operation holds a turn
// from its first to its last step, so a clock-out just before midnight and the midnight rollover
// never both book the same minutes (the later one sees what the earlier one left). Turns are
// handed on in the order they were asked for, after the current event-loop turn. The saves of the
// hour entry form take their turns from a queue of their own.
class LiveTimerActionQueue : public std::enable_shared_from_this<LiveTimerActionQueue> {
 public:
  // Ends the turn when destroyed.
  class Turn {
   public:
    Turn() = default;
    explicit Turn(std::shared_ptr<LiveTimerActionQueue> queue) : queue_(std::move(queue)) {}
    Turn(Turn&& other) noexcept = default;
    Turn& operator=(Turn&& other) noexcept {
      release();
      queue_ = std::move(other.queue_);
      return *this;
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() { release(); }

   private:
    void release() {
      if (auto queue = std::move(queue_)) queue->handOn();
    }
    std::shared_ptr<LiveTimerActionQueue> queue_;
  };

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<LiveTimerActionQueue> queue) : queue_(std::move(queue)) {}
    bool await_ready() noexcept {
      if (queue_->busy_) return false;
      queue_->busy_ = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> waiting) { queue_->waiting_.push_back(waiting); }
    Turn await_resume() { return Turn(queue_); }

   private:
    std::shared_ptr<LiveTimerActionQueue> queue_;
  };

  // co_await queue->turn(): waits until no other operation of the tenant runs.
  Awaiter turn() { return Awaiter(shared_from_this()); }
  bool isBusy() const { return busy_; }
  std::size_t waiting() const { return waiting_.size(); }

 private:
  void handOn();

  bool busy_ = false;
  std::deque<std::coroutine_handle<>> waiting_;
};

}  // namespace velmora
