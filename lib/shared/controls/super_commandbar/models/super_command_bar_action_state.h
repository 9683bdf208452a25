#pragma once

#include "shared/controls/super_commandbar/models/super_commandbar_action.h"

#include <optional>

namespace velmora {

// A patch for one action: a value left out leaves the action as it is; an explicit empty badge
// count removes the badge.
struct SuperCommandBarActionState {
  std::optional<bool> isEnabled{};
  BadgeCountPatch badgeCount{};
};

}  // namespace velmora
