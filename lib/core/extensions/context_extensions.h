#pragma once

#include <QSizeF>

class QScreen;

namespace velmora {

enum class DeviceClass { mobile = 0, tablet = 1, desktop = 2 };

// Layout facts about where the application runs. The text tables of the current language are
// held by the application root, not here.
class ContextExtensions {
 public:
  // macOS, Windows or Linux.
  static bool isDesktopPlatform();
  // The same as isDesktopPlatform (no width test).
  static bool isDesktopLayout() { return isDesktopPlatform(); }
  // desktop on a desktop layout; otherwise mobile when the screen's shortest side is below 600
  // logical pixels, else tablet.
  static DeviceClass deviceClass(const QScreen* screen = nullptr);
  static DeviceClass deviceClassFor(bool desktopLayout, QSizeF screenSize);
};

}  // namespace velmora
