#pragma once

#include <functional>
#include <optional>

#include "communicator.pb.h"
#include "platform/state/notifier.h"

namespace velmora {

// The modules that take pushed commands.
enum class PushModule { documents, events, worktime };

// Forwards every command the backend pushes on the live stream to the module that owns the
// data: folders and folder rights (151-154) to documents, appointments, addresses and rooms
// (250-252) to events, hour entries and the live timer (450, 451) to work time. Every other
// action is dropped.
//
// Modules plug in once at start:
//   GlobalEventDispatcher::registerModuleDispatcher(PushModule::events,
//       [](platform::Ref& ref, communicator::ProtoAction action, const communicator::ProtoCommand& command) {
//         ref.read(eventsEventDispatcherProvider)->handle(action, command);
//       });
// The function runs inside the dispatcher's provider, so it reads the current scope's providers.
class GlobalEventDispatcher : public platform::Notifier<int> {
 public:
  using ModuleDispatch =
      std::function<void(platform::Ref&, communicator::ProtoAction, const communicator::ProtoCommand&)>;

  int build() override { return 0; }

  // Forwards synchronously; the module's handler is not awaited. Never throws.
  void handleMessage(communicator::ProtoAction action, const communicator::ProtoCommand& command);

  // The module an action is forwarded to, if any.
  static std::optional<PushModule> targetFor(int action);

  // Process-wide registry of the module dispatchers (replaces an earlier registration).
  static void registerModuleDispatcher(PushModule module, ModuleDispatch dispatch);
  static void unregisterModuleDispatcher(PushModule module);
};

}  // namespace velmora
