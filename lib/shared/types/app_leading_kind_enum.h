#pragma once

namespace velmora {

// What a list row shows in front of its title. Values 1 and 2 are reserved and render nothing.
enum class AppLeadingKind { none = 0, reserved1 = 1, reserved2 = 2, icon = 3, custom = 4 };

}  // namespace velmora
