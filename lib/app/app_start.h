#pragma once

#include <qcoro/qcorotask.h>

class QMainWindow;

namespace velmora::platform {
struct HostContext;
class MethodMessenger;
}  // namespace velmora::platform

namespace velmora {

class AppRoot;

// The window options applied before the root is mounted.
struct WindowOptions {
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 820;
  static constexpr int kMinWidth = 1050;
  static constexpr int kMinHeight = 600;
  static constexpr int kShowFocusPauseMs = 80;
  static inline const char* kTitle = "Velmora Duza";
};

// The start of the application library in the host's window: the host's messenger for the
// plug-in channels, the desktop's file dialogs, time zones, locale data, the endpoint
// configuration, the window options; then shows the window (show, pause, focus) without waiting
// for it and mounts the root into the window at once. Returns the mounted root.
// Failures of the configuration or of the window control end the start (they are thrown).
QCoro::Task<AppRoot*> startApplication(QMainWindow* window, platform::MethodMessenger* messenger);

// Checks the host's context and starts; 0 when the start began, else an error code.
int startFromHost(const platform::HostContext* context);

}  // namespace velmora
