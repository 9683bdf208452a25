#pragma once

#include <QString>

namespace velmora::platform {
class MethodMessenger;
}

namespace velmora::host {

class MainWindow;

inline constexpr const char* kUpdaterChannel = "velmora/updater";

// Answers "velmora/updater": "checkForUpdates" and "checkForUpdatesInBackground" reach the
// window's update controller; any other method is not implemented; once the window is gone
// every call gets the error "UNAVAILABLE" / "Updater not available". The window is held weakly.
void installUpdaterChannel(platform::MethodMessenger& messenger, MainWindow* window);

}  // namespace velmora::host
