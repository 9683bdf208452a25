#pragma once

#include <memory>

#include "communicator.pb.h"
#include "platform/state/providers.h"

namespace velmora {

// Applies the appointment, building and room commands (250, 251, 252) the backend pushes to the
// stores of the tenant named in the command's meta. A command without tenant is dropped; so is a
// room of a building the loaded list no longer has. Never throws on bad input.
class EventsDataDispatcher {
 public:
  void handle(platform::Ref& ref, communicator::ProtoAction action, const communicator::ProtoCommand& command) const;
};

extern const platform::Provider<std::shared_ptr<const EventsDataDispatcher>> eventsEventDispatcherProvider;

}  // namespace velmora
