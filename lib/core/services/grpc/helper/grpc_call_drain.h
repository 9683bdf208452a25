#pragma once
// Free of gRPC types: a channel's owner and the calls it starts share it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora {

// The calls of one channel that still run on gRPC's threads. The channel's owner lets go of the
// channel only after every call has taken its last step there: a gRPC thread that drops the last
// reference to a channel at the end of a call tears down the completion queue it is still using.
//
// A call enters before it starts, with a way to cancel it. In its last step on the gRPC thread it
// first disarms (its cancel is not used any more), then lets go of its context and its channel
// reference, and leaves as its very last statement.
class GrpcCallDrain {
 public:
  using Id = std::uint64_t;

  // Any thread. No id once the owner has closed the drain: the call must not start.
  std::optional<Id> enter(std::function<void()> cancel) {
    std::lock_guard lock(mutex_);
    if (closed_) return std::nullopt;
    const Id id = nextId_++;
    calls_.emplace(id, Call{std::move(cancel), true});
    return id;
  }

  // The call's cancel is not used any more; its context may go.
  void disarm(Id id) {
    std::function<void()> cancel;
    std::lock_guard lock(mutex_);
    auto it = calls_.find(id);
    if (it == calls_.end()) return;
    cancel = std::move(it->second.cancel);
    it->second.armed = false;
  }

  // The call has nothing left on the gRPC side.
  void leave(Id id) {
    std::lock_guard lock(mutex_);
    calls_.erase(id);
    if (calls_.empty()) idle_.notify_all();
  }

  // The owner, before it lets go of the channel: no new calls, the running ones cancelled, and
  // back once each has left. The lock keeps a call's context alive while it is cancelled, since
  // the call disarms before its context goes; a call that ends inside its own cancel re-enters
  // the lock on the same thread.
  void closeAndWait() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    std::vector<Id> ids;
    ids.reserve(calls_.size());
    for (const auto& [id, call] : calls_) ids.push_back(id);
    for (const Id id : ids) {
      auto it = calls_.find(id);
      if (it == calls_.end() || !it->second.armed || !it->second.cancel) continue;
      const std::function<void()> cancel = it->second.cancel;  // the call may disarm meanwhile
      cancel();
    }
    idle_.wait(lock, [this] { return calls_.empty(); });
  }

  bool isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  int running() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(calls_.size());
  }

 private:
  struct Call {
    std::function<void()> cancel;
    bool armed = false;
  };

  mutable std::recursive_mutex mutex_;
  std::condition_variable_any idle_;
  std::map<Id, Call> calls_;
  Id nextId_ = 1;
  bool closed_ = false;
};

}  // namespace velmora
