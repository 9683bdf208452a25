#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace velmora {

// A wait that one coroutine suspends on and whoever ends it resumes straight away (from the call to
// `finish`, not from a later turn of the event loop), with an optional failure rethrown in the waiter.
// Only the first `finish` counts.
struct DirectWait {
  std::coroutine_handle<> handle;
  bool done = false;
  std::exception_ptr error;

  void finish(std::exception_ptr failure = nullptr) {
    if (done) return;
    done = true;
    error = std::move(failure);
    if (auto h = std::exchange(handle, {})) h.resume();
  }
};

// Holds a plain pointer: the waiting frame owns the state.
struct DirectWaitAwaiter {
  DirectWait* wait;
  bool await_ready() const noexcept { return wait->done; }
  void await_suspend(std::coroutine_handle<> h) noexcept { wait->handle = h; }
  void await_resume() const {
    if (wait->error) std::rethrow_exception(wait->error);
  }
};

}  // namespace velmora
