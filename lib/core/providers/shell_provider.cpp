/*
 * Clamps drawer widths to the controller's range: 100 becomes 180, and 900 becomes 600.
 */
#include "core/providers/shell_provider.h"

#include <algorithm>

namespace velmora {

void ShellController::setDrawerWidth(double width) {
  setState(state().copyWith(std::nullopt, std::clamp(width, kMinDrawerWidth, kMaxDrawerWidth), std::nullopt));
}

}  // namespace velmora
