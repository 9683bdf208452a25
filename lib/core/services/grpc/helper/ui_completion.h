#pragma once

#include <chrono>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/services/grpc/helper/ui_dispatcher.h"

namespace velmora {

// A single result, completed on the UI thread and awaited by one coroutine there.
// The awaiter unregisters itself when its coroutine frame is destroyed while waiting.
template <typename T>
class UiCompletion : public std::enable_shared_from_this<UiCompletion<T>> {
 public:
  static std::shared_ptr<UiCompletion> create() { return std::make_shared<UiCompletion>(); }

  bool done() const { return value_.has_value() || error_ != nullptr; }

  void complete(T value) {
    if (done()) return;
    value_.emplace(std::move(value));
    wake();
  }
  void fail(std::exception_ptr error) {
    if (done()) return;
    error_ = std::move(error);
    wake();
  }

  struct Awaiter {
    std::shared_ptr<UiCompletion> state;
    std::coroutine_handle<> handle{};
    bool await_ready() const noexcept { return state->done(); }
    void await_suspend(std::coroutine_handle<> h) noexcept {
      handle = h;
      state->waiter_ = h;
    }
    T await_resume() {
      handle = {};
      if (state->error_) std::rethrow_exception(state->error_);
      return std::move(*state->value_);
    }
    ~Awaiter() {
      if (state && handle && state->waiter_ == handle) state->waiter_ = {};
    }
  };

  Awaiter operator co_await() { return Awaiter{this->shared_from_this()}; }

 private:
  void wake() {
    if (auto h = std::exchange(waiter_, {})) h.resume();
  }

  std::optional<T> value_;
  std::exception_ptr error_;
  std::coroutine_handle<> waiter_{};
};

// A shared asynchronous result that many coroutines may await at once (single flight).
template <typename T>
class SharedResult {
 public:
  bool done() const { return value_.has_value() || error_ != nullptr; }

  void complete(T value) {
    if (done()) return;
    value_.emplace(std::move(value));
    wakeAll();
  }
  void fail(std::exception_ptr error) {
    if (done()) return;
    error_ = std::move(error);
    wakeAll();
  }

  struct Awaiter {
    std::shared_ptr<SharedResult> state;
    std::coroutine_handle<> handle{};
    bool await_ready() const noexcept { return state->done(); }
    void await_suspend(std::coroutine_handle<> h) {
      handle = h;
      state->waiters_.push_back(h);
    }
    T await_resume() {
      handle = {};
      if (state->error_) std::rethrow_exception(state->error_);
      return *state->value_;
    }
    ~Awaiter() {
      if (!state || !handle) return;
      auto& w = state->waiters_;
      std::erase(w, handle);
    }
  };

  static Awaiter wait(std::shared_ptr<SharedResult> state) { return Awaiter{std::move(state)}; }

 private:
  void wakeAll() {
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto h : waiters) h.resume();
  }

  std::optional<T> value_;
  std::exception_ptr error_;
  std::vector<std::coroutine_handle<>> waiters_;
};

// Items of a stream produced on another thread and consumed by one coroutine on the UI thread.
// The producer pushes under a lock. The UI thread is woken at once for an item that comes after a
// quiet spell; while items keep coming, it collects them once per batching window instead of
// being woken for each (the end of the stream is handed over at once).
//
// Items that are already there are handed over without suspending, but only kItemsPerTurn of
// them in a row: then the consumer is resumed from the event loop. A consumer that reads through
// generators passes each item on by resuming the next coroutine from the one before, and where
// the compiler does not turn that into a jump (no optimisation, sanitizers) every item read
// without suspending adds to the stack; a long answer that has arrived in full would overflow it.
template <typename T>
class UiStreamQueue : public std::enable_shared_from_this<UiStreamQueue<T>> {
 public:
  // Runs a function on the UI thread after the batching window; false when it cannot (then the
  // queue wakes per batch again).
  using Later = std::function<bool(std::function<void()>)>;
  static constexpr std::chrono::milliseconds kBatchWindow{2};
  static constexpr int kItemsPerTurn = 256;

  UiStreamQueue()
      : later_([](std::function<void()> fn) { return UiDispatcher::postAfter(kBatchWindow, std::move(fn)); }) {}
  explicit UiStreamQueue(Later later) : later_(std::move(later)) {}

  // Producer side (any thread).
  void push(T item) {
    bool post = false;
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(item));
      post = !wakePosted_ && !collectPending_;
      if (post) wakePosted_ = true;
    }
    if (post) postWake();
  }
  void finish(std::exception_ptr error) {
    bool post = false;
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
      error_ = std::move(error);
      post = !wakePosted_;
      wakePosted_ = true;
    }
    if (post) postWake();
  }

  // Consumer side (UI thread): co_await queue->next() yields an item, or nullopt at the end;
  // throws the stream's error after its last item.
  struct Awaiter {
    std::shared_ptr<UiStreamQueue> q;
    std::coroutine_handle<> handle{};
    bool await_ready() { return q->readyLocal() && q->handedInTurn_ < kItemsPerTurn; }
    bool await_suspend(std::coroutine_handle<> h) {
      handle = h;
      q->waiter_ = h;
      // Items are waiting, but this turn has handed over its share: the rest from the next turn.
      if (q->readyLocal() && !q->resumeNextTurn()) {
        q->waiter_ = {};
        handle = {};
        q->handedInTurn_ = 0;
        return false;
      }
      return true;
    }
    std::optional<T> await_resume() {
      handle = {};
      ++q->handedInTurn_;
      return q->takeLocal();
    }
    ~Awaiter() {
      if (q && handle && q->waiter_ == handle) q->waiter_ = {};
    }
  };
  Awaiter next() { return Awaiter{this->shared_from_this()}; }

 private:
  std::function<void()> drainLater() {
    std::weak_ptr<UiStreamQueue> weak = this->shared_from_this();
    return [weak] {
      if (auto self = weak.lock()) self->drain();
    };
  }
  void postWake() { postToUiThread(drainLater()); }
  // Resumes the waiting consumer at the next turn of the event loop, on a fresh stack; false when
  // the dispatcher takes nothing any more.
  bool resumeNextTurn() {
    std::weak_ptr<UiStreamQueue> weak = this->shared_from_this();
    return UiDispatcher::post([weak] {
      if (auto self = weak.lock()) self->resumeWaiter();
    });
  }
  // UI thread, from the event loop: a new turn, whose share of items starts afresh.
  void resumeWaiter() {
    handedInTurn_ = 0;
    if (!readyLocal()) return;
    if (auto h = std::exchange(waiter_, {})) h.resume();
  }
  // UI thread: takes what has come. When something came and more is expected, the next items
  // are collected after the batching window rather than announced one by one.
  void drain() {
    bool collectLater = false;
    {
      std::lock_guard lock(mutex_);
      const bool got = !incoming_.empty();
      for (auto& item : incoming_) local_.push_back(std::move(item));
      incoming_.clear();
      if (finished_) localFinished_ = true;
      localError_ = error_;
      wakePosted_ = false;
      collectLater = got && !finished_;
      collectPending_ = collectLater;
    }
    if (collectLater && !later_(drainLater())) {
      // Nothing to collect with: wake per batch again, and now for what came meanwhile.
      bool post = false;
      {
        std::lock_guard lock(mutex_);
        collectPending_ = false;
        post = !incoming_.empty() && !wakePosted_;
        if (post) wakePosted_ = true;
      }
      if (post) postWake();
    }
    // A window that ended without new items leaves the consumer waiting.
    resumeWaiter();
  }
  bool readyLocal() {
    if (!local_.empty() || localFinished_) return true;
    return false;
  }
  std::optional<T> takeLocal() {
    if (!local_.empty()) {
      T item = std::move(local_.front());
      local_.pop_front();
      return item;
    }
    if (localError_) std::rethrow_exception(localError_);
    return std::nullopt;
  }

  Later later_;
  std::mutex mutex_;
  std::vector<T> incoming_;
  bool finished_ = false;
  std::exception_ptr error_;
  bool wakePosted_ = false;
  bool collectPending_ = false;  // a collection after the batching window is due

  std::deque<T> local_;
  bool localFinished_ = false;
  std::exception_ptr localError_;
  std::coroutine_handle<> waiter_{};
  int handedInTurn_ = 0;  // items handed over since the consumer was last resumed from the event loop
};

}  // namespace velmora
