#pragma once

#include <memory>

namespace velmora::platform {

namespace detail {
class SubscriptionState;
void closeSubscription(const std::shared_ptr<SubscriptionState>& state);
}  // namespace detail

// Keeps an auto-disposed provider alive after its last watcher left, until `close()`.
// Dropping the link does not close it. Obtained from `Ref::keepAlive()`.
class KeepAliveLink {
 public:
  KeepAliveLink() = default;
  explicit KeepAliveLink(std::shared_ptr<detail::SubscriptionState> state) : state_(std::move(state)) {}
  void close() { detail::closeSubscription(state_); }

 private:
  std::shared_ptr<detail::SubscriptionState> state_;
};

}  // namespace velmora::platform
