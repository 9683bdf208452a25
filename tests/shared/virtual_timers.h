/*
 * Holds callbacks with virtual due times and runs them only inside advance, earliest due first
 * and, on equal due times, in registration order (seq). Each callback runs with now_ set to its
 * own due time, so any delay it schedules counts from there.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "shared/utils/delayed_calls.h"

namespace velmora::test {

// Delayed calls in virtual time: nothing runs until the test advances the clock.
class VirtualTimers : public DelayedCalls {
 public:
  void callAfter(std::chrono::milliseconds delay, std::function<void()> callback) override {
    pending_.push_back({now_ + delay, seq_++, std::move(callback)});
  }

  void advance(std::chrono::milliseconds by) {
    const auto until = now_ + by;
    while (true) {
      auto it = std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
      });
      if (it == pending_.end() || it->due > until) break;
      // Moved out and erased before the call, since the callback may push_back and invalidate
      // `it`. The search is redone each pass, so callbacks added meanwhile and due by `until` run
      // in this same advance.
      Pending next = std::move(*it);
      pending_.erase(it);
      now_ = next.due;
      next.callback();
    }
    now_ = until;
  }

  std::size_t pendingCount() const { return pending_.size(); }

 private:
  struct Pending {
    std::chrono::milliseconds due;
    int seq;
    std::function<void()> callback;
  };
  std::vector<Pending> pending_;
  std::chrono::milliseconds now_{0};
  int seq_ = 0;
};

}  // namespace velmora::test
