#pragma once

#include <qcoro/qcorotask.h>

namespace velmora::platform {
class MethodMessenger;
}

namespace velmora {

// Asks the host for a user-visible update check over "velmora/updater".
class MacUpdater {
 public:
  static inline const char* kChannel = "velmora/updater";

  // The messenger the host handed over at start; the process-wide one until then.
  static void setMessenger(platform::MethodMessenger* messenger);
  static platform::MethodMessenger& messenger();

  // Invokes "checkForUpdates" and waits for the answer; the host's error is thrown
  // (PlatformException, MissingPluginException).
  static QCoro::Task<void> checkForUpdates();
};

}  // namespace velmora
