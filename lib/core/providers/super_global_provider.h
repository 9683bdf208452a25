#pragma once

#include "core/providers/error_bus.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// The error bus of the application scope: ErrorBus::show publishes a user-visible error.
inline const platform::NotifierProvider<ErrorBus> errorBusProvider(
    platform::ProviderOptions{.name = "errorBusProvider", .keepAlive = true});

// The last 200 published errors (filled by the main shell from the bus).
inline const platform::NotifierProvider<ErrorLogNotifier> errorLogProvider(
    platform::ProviderOptions{.name = "errorLogProvider", .keepAlive = true});

// Whether the debug console is shown; false at start.
inline const platform::StateProvider<bool> debugConsoleVisibleProvider(
    [](platform::Ref&) { return false; },
    platform::ProviderOptions{.name = "debugConsoleVisibleProvider", .keepAlive = true});

}  // namespace velmora
