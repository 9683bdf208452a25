#pragma once

#include "platform/state/keep_alive_link.h"

#include <memory>
#include <utility>

namespace velmora::platform {

// A listener on a provider from outside a build. Closing it (or destroying it) removes the
// listener; a provider whose last listener left is disposed at the end of the event-loop turn
// unless something subscribes again before that.
class ProviderSubscription {
 public:
  ProviderSubscription() = default;
  explicit ProviderSubscription(std::shared_ptr<detail::SubscriptionState> state)
      : state_(std::move(state)) {}
  ProviderSubscription(ProviderSubscription&&) noexcept = default;
  ProviderSubscription& operator=(ProviderSubscription&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ProviderSubscription(const ProviderSubscription&) = delete;
  ProviderSubscription& operator=(const ProviderSubscription&) = delete;
  ~ProviderSubscription() { close(); }

  void close() {
    if (state_) detail::closeSubscription(std::exchange(state_, nullptr));
  }
  bool isOpen() const { return state_ != nullptr; }

 private:
  std::shared_ptr<detail::SubscriptionState> state_;
};

}  // namespace velmora::platform
