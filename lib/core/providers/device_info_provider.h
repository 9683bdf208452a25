#pragma once

#include "platform/state/providers.h"

namespace velmora {

enum class DeviceType { mobile, tablet, desktop };

// The kind of device the application runs on: always a desktop here.
inline const auto deviceTypeProvider = platform::Provider<DeviceType>(
    [](platform::Ref&) { return DeviceType::desktop; }, {.name = "deviceTypeProvider"});

}  // namespace velmora
