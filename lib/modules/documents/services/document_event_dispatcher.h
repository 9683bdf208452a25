#pragma once

#include "communicator.pb.h"

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// Applies the folder and folder-right commands the backend pushes (151-154) to the stores of
// the tenant named in the command's meta: a deleted folder leaves that tenant's folder list with
// everything below it; any other folder change and every right change make the list load
// afresh. Commands without a tenant and other actions are ignored.
class DocumentEventDispatcher {
 public:
  explicit DocumentEventDispatcher(platform::ProviderContainer& container) : container_(container) {}

  void handle(communicator::ProtoAction action, const communicator::ProtoCommand& command);

 private:
  platform::ProviderContainer& container_;
};

}  // namespace velmora
