#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

#include "host/update_controller.h"

namespace velmora::platform {
class MethodMessenger;
}

namespace velmora::host {

// The one main window. The library fills its central widget and applies its own window
// options; the host only gives it a first frame, the plug-ins and the updater channel.
class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  using UpdaterFactory = std::function<std::unique_ptr<UpdateController>(MainWindow*)>;

  MainWindow(platform::MethodMessenger& messenger, UpdaterFactory updaterFactory);
  ~MainWindow() override;

  // None until the window has been set up.
  UpdateController* updaterController() const { return updaterController_.get(); }

  // Frame, title, plug-ins, updater (created, not started) and the updater channel.
  void setUp();

 private:
  platform::MethodMessenger& messenger_;
  UpdaterFactory updaterFactory_;
  std::unique_ptr<UpdateController> updaterController_;
};

}  // namespace velmora::host
