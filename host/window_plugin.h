#pragma once

namespace velmora::platform {
class MethodMessenger;
}

class QMainWindow;

namespace velmora::host {

inline constexpr const char* kWindowChannel = "velmora/window_manager";

// The window-control plug-in: the library sizes, titles, shows and moves the host's window
// through "velmora/window_manager" (see the handler for the methods and their arguments).
// Calls after the window is gone get the error "UNAVAILABLE".
void registerWindowPlugin(platform::MethodMessenger& messenger, QMainWindow* window);

}  // namespace velmora::host
