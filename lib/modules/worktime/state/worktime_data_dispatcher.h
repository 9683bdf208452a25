#pragma once

#include "communicator.pb.h"
#include "platform/state/provider_container.h"

namespace velmora {

// Applies the hour entries (450) and live timers (451) the backend pushes to the stores of the
// tenant named in the command's meta. Every other action is ignored. Never throws.
class WorktimeDataDispatcher {
 public:
  explicit WorktimeDataDispatcher(platform::ProviderContainer& container) : container_(container) {}

  void handle(communicator::ProtoAction action, const communicator::ProtoCommand& command);

 private:
  platform::ProviderContainer& container_;
};

}  // namespace velmora
