#pragma once

#include <functional>
#include <memory>

#include "core/services/grpc/helper/ui_completion.h"

namespace velmora {

// The UI-side end of one running server stream: its item queue, and a cancel that is sent when
// the handle goes away before the stream ended (the listener stopped early).
template <typename T>
class GrpcStreamHandle {
 public:
  GrpcStreamHandle() = default;
  GrpcStreamHandle(std::shared_ptr<UiStreamQueue<T>> queue, std::function<void()> cancel)
      : queue_(std::move(queue)), cancel_(std::move(cancel)) {}
  GrpcStreamHandle(GrpcStreamHandle&&) noexcept = default;
  GrpcStreamHandle& operator=(GrpcStreamHandle&& other) noexcept {
    if (this != &other) {
      release();
      queue_ = std::move(other.queue_);
      cancel_ = std::move(other.cancel_);
    }
    return *this;
  }
  GrpcStreamHandle(const GrpcStreamHandle&) = delete;
  GrpcStreamHandle& operator=(const GrpcStreamHandle&) = delete;
  ~GrpcStreamHandle() { release(); }

  auto next() { return queue_->next(); }

 private:
  void release() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    queue_.reset();
  }
  std::shared_ptr<UiStreamQueue<T>> queue_;
  std::function<void()> cancel_;
};

}  // namespace velmora
