#pragma once

// The text styles' device class has the same values as the core one (mobile 0, tablet 1,
// desktop 2), so both share the one enumeration.
#include "core/extensions/context_extensions.h"

class QWidget;

namespace velmora {

struct DeviceClassX {
  // This client runs on desktops only: the text styles always use the desktop column.
  static DeviceClass deviceClass(const QWidget* context = nullptr) {
    (void)context;
    return DeviceClass::desktop;
  }
};

}  // namespace velmora
