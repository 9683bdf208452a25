#include "core/services/grpc/helper/grpc_completion_pump.h"

namespace velmora::grpcutil {

CompletionPump::CompletionPump() : thread_([this] { run(); }) {}

CompletionPump::~CompletionPump() {
  {
    std::unique_lock lock(mutex_);
    closing_ = true;
    for (auto* context : open_) context->TryCancel();
    // A cancelled call still walks through its last steps; the queue stays open until it has.
    idle_.wait(lock, [this] { return open_.empty(); });
  }
  queue_.Shutdown();
  thread_.join();
}

bool CompletionPump::open(grpc::ClientContext* context) {
  std::lock_guard lock(mutex_);
  if (closing_) return false;
  open_.insert(context);
  return true;
}

void CompletionPump::close(grpc::ClientContext* context) {
  std::lock_guard lock(mutex_);
  open_.erase(context);
  if (open_.empty()) idle_.notify_all();
}

void CompletionPump::cancelOpen() {
  // The lock keeps each context alive while it is cancelled: a call closes before it goes.
  std::lock_guard lock(mutex_);
  for (auto* context : open_) context->TryCancel();
}

void CompletionPump::run() {
  void* tag = nullptr;
  bool ok = false;
  while (queue_.Next(&tag, &ok)) static_cast<Op*>(tag)->proceed(ok);
}

}  // namespace velmora::grpcutil
