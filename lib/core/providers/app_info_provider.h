#pragma once

#include <QString>

#include "core/config/app_info.h"
#include "platform/state/providers.h"

namespace velmora {

// "STABLE 1.4.2+37" for the status bar; kept for the life of the provider scope.
inline const auto appVersionLabelProvider =
    platform::FutureProvider<QString>([](platform::Ref&) { return AppInfo::getTrackAndVersionAndBuild(); },
                                      {.name = "appVersionLabelProvider", .keepAlive = true});

}  // namespace velmora
