#pragma once

#include "core/services/grpc/services/global_event_dispatcher.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The push dispatcher of the application scope; the gateway's message callback calls it.
inline const platform::NotifierProvider<GlobalEventDispatcher> globalEventDispatcherProvider(
    platform::ProviderOptions{.name = "globalEventDispatcherProvider", .keepAlive = true});

}  // namespace velmora
