#pragma once

namespace velmora::host {

// What the updater channel asks of the software updater.
class UpdateController {
 public:
  virtual ~UpdateController() = default;
  // A check the user asked for: the outcome is always shown.
  virtual void checkForUpdates() = 0;
  // A quiet check: only a newer version is shown.
  virtual void checkForUpdatesInBackground() = 0;
};

}  // namespace velmora::host
