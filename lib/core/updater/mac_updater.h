#pragma once

#include <qcoro/qcorotask.h>

namespace velmora {

// Asks the host for a user-visible update check over "velmora/updater" on the host's messenger
// (HostMessenger).
class MacUpdater {
 public:
  static inline const char* kChannel = "velmora/updater";

  // Invokes "checkForUpdates" and waits for the answer; the host's error is thrown
  // (PlatformException, MissingPluginException).
  static QCoro::Task<void> checkForUpdates();
};

}  // namespace velmora
