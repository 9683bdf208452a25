/*
 * Decides the device class from the build platform and the screen size.
 */
#include "core/extensions/context_extensions.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace velmora {

bool ContextExtensions::isDesktopPlatform() {
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN) || defined(Q_OS_LINUX)
  return true;
#else
  return false;
#endif
}

DeviceClass ContextExtensions::deviceClassFor(bool desktopLayout, QSizeF screenSize) {
  if (desktopLayout) return DeviceClass::desktop;
  // For example, a 390×844 screen has 390 as its shortest side and is mobile; 820×1180 gives 820
  // and is tablet.
  return std::min(screenSize.width(), screenSize.height()) < 600 ? DeviceClass::mobile : DeviceClass::tablet;
}

DeviceClass ContextExtensions::deviceClass(const QScreen* screen) {
  if (!screen) screen = QGuiApplication::primaryScreen();
  // With no screen at all the size is empty, so a non-desktop build reports mobile.
  return deviceClassFor(isDesktopLayout(), screen ? QSizeF(screen->size()) : QSizeF());
}

}  // namespace velmora
