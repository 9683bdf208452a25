#pragma once

#include <cstdint>

namespace velmora {

// The magnifier of the search box, its run button and the empty result page.
inline constexpr std::uint32_t kSearchIcon = 0xE567;

}  // namespace velmora
