#pragma once
// Calls that must reach the server one after another, in a fixed order, without the UI thread
// between them. Free of gRPC types.

#include <functional>
#include <memory>
#include <mutex>

namespace velmora {

// The turn of one call in a line of calls. Unary calls are separate streams that the server may
// take in any order, so a call whose place matters (an upload ticket gives the new document its
// place in its folder) goes out only once the call before it has its answer. That answer starts
// the next call on the thread that received it, at once, instead of being handed to the UI thread
// first. A turn ends once: when its call has its answer, or when the call sends nothing.
class GrpcCallTurn {
 public:
  // Any thread; ending twice does nothing.
  void end() {
    std::function<void()> next;
    {
      std::lock_guard lock(mutex_);
      if (ended_) return;
      ended_ = true;
      next = std::move(next_);
      next_ = nullptr;
    }
    if (next) next();
  }
  bool ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  // Runs `next` when the turn ends: at once (on this thread) when it has, else on the thread that
  // ends it. One follower per turn.
  void then(std::function<void()> next) {
    {
      std::lock_guard lock(mutex_);
      if (!ended_) {
        next_ = std::move(next);
        return;
      }
    }
    next();
  }

 private:
  mutable std::mutex mutex_;
  bool ended_ = false;
  std::function<void()> next_;
};

class GrpcTurnSlot;

// Where a call stands in its line: after the turn before it (none: it may go at once), and with a
// turn of its own that the call ends. Handed on by moving; one that is dropped without being
// given to a call (the caller sends nothing after all) passes its turn on behind the turn before
// it, so the line never stalls.
class GrpcCallOrder {
 public:
  GrpcCallOrder() = default;
  GrpcCallOrder(std::shared_ptr<GrpcCallTurn> after, std::shared_ptr<GrpcCallTurn> turn)
      : after_(std::move(after)), turn_(std::move(turn)) {}
  GrpcCallOrder(GrpcCallOrder&& other) noexcept
      : after_(std::move(other.after_)), turn_(std::move(other.turn_)) {}
  GrpcCallOrder& operator=(GrpcCallOrder&& other) noexcept {
    if (this != &other) {
      passOn();
      after_ = std::move(other.after_);
      turn_ = std::move(other.turn_);
    }
    return *this;
  }
  GrpcCallOrder(const GrpcCallOrder&) = delete;
  GrpcCallOrder& operator=(const GrpcCallOrder&) = delete;
  ~GrpcCallOrder() { passOn(); }

  bool inLine() const { return turn_ != nullptr; }
  const std::shared_ptr<GrpcCallTurn>& turn() const { return turn_; }

 private:
  friend class GrpcTurnSlot;
  inline void passOn();

  std::shared_ptr<GrpcCallTurn> after_;
  std::shared_ptr<GrpcCallTurn> turn_;
};

// One call's place between the turn before it and its own, held by the caller while it awaits
// the call. `arm` gives the start of the call (once its options are ready); it runs when the turn
// before has ended, on whichever thread ends it. However the caller is done (answer, failure,
// retries over, or its coroutine destroyed), the slot closes: its own turn then ends right away
// when the call has gone out, or once the turn before has ended when it has not, so the calls
// behind it never overtake it and never wait for it forever.
class GrpcTurnSlot {
 public:
  // Out of line (no turn), the slot does nothing.
  explicit GrpcTurnSlot(GrpcCallOrder order) {
    std::shared_ptr<GrpcCallTurn> after = std::move(order.after_);
    if (!order.turn_) return;
    state_ = std::make_shared<State>();
    state_->turn = std::move(order.turn_);
    if (!after) {
      state_->due = true;
      return;
    }
    after->then([state = state_] { state->fire(); });
  }
  ~GrpcTurnSlot() { close(); }
  GrpcTurnSlot(const GrpcTurnSlot&) = delete;
  GrpcTurnSlot& operator=(const GrpcTurnSlot&) = delete;

  bool inLine() const { return state_ != nullptr; }
  // In line only.
  const std::shared_ptr<GrpcCallTurn>& turn() const { return state_->turn; }

  // In line only: the call's start; runs now when the turn before has ended, else when it ends.
  // Only while the slot is open: once closed, `start` is dropped unrun.
  void arm(std::function<void()> start) {
    std::unique_lock lock(state_->mutex);
    if (state_->closed) return;
    if (state_->due) {
      lock.unlock();
      start();
      return;
    }
    state_->start = std::move(start);
  }

  void close() {
    if (!state_) return;
    std::shared_ptr<GrpcCallTurn> endNow;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->closed) return;
      state_->closed = true;
      state_->start = nullptr;
      // Not due yet: the turn before ends this one when it ends (fire()).
      if (state_->due) endNow = state_->turn;
    }
    if (endNow) endNow->end();
  }

 private:
  struct State {
    std::mutex mutex;
    std::shared_ptr<GrpcCallTurn> turn;
    std::function<void()> start;
    bool due = false;     // the turn before has ended
    bool closed = false;  // the caller is done with the call

    // The turn before has ended. The start runs under the lock, so a caller that closes meanwhile
    // waits until the call has gone out (whatever it uses stays alive until then).
    void fire() {
      std::unique_lock lock(mutex);
      due = true;
      if (closed) {
        lock.unlock();
        turn->end();
        return;
      }
      if (!start) return;  // armed later: arm() starts it
      auto run = std::move(start);
      start = nullptr;
      run();
    }
  };
  std::shared_ptr<State> state_;
};

void GrpcCallOrder::passOn() {
  if (!turn_) return;
  GrpcTurnSlot unused(std::move(*this));
}

}  // namespace velmora
