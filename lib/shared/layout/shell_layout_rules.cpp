/*
 * Pure width arithmetic for the page frame, built from the header's constants: drawer drags and
 * clamps, the result view and debug console against the space available, and the width caps by
 * size class.
 */
#include "shared/layout/shell_layout_rules.h"

#include <algorithm>

namespace velmora {

ShellLayoutRules::DrawerResize ShellLayoutRules::resolveDrawerResize(double proposed) {
  // Example: proposed 250 stores 250; proposed 700 is clamped to 600.
  if (proposed >= kDrawerMinWidth) return {DrawerResize::Action::resize, clampDrawerWidth(proposed), 0};
  // Below the minimum the drawer rests at its minimum; pulled far enough past it, it collapses.
  const double overDrag = proposed - kDrawerMinWidth;
  // Example: proposed 150 gives overDrag -30, so the drawer rests at 180 and reports -30; proposed
  // 120 gives -60 and collapses.
  if (overDrag <= -kCollapseOverDrag) return {DrawerResize::Action::collapse, kDrawerMinWidth, 0};
  return {DrawerResize::Action::resize, kDrawerMinWidth, overDrag};
}

double ShellLayoutRules::clampDrawerWidth(double width) {
  return std::clamp(width, kDrawerMinWidth, kDrawerMaxWidth);
}

double ShellLayoutRules::shownDrawerWidth(double storedWidth) {
  return std::clamp(storedWidth, kDrawerShownMin, kDrawerShownMax);
}

double ShellLayoutRules::resultViewWidth(double storedWidth, double availableWidth) {
  // Example: available 1000 gives a maximum of 1000 - 300 - 15 = 685, so a stored 800 shows 685.
  // On narrow pages the maximum floors at 320, and the main view then gets less than 300.
  const double maxWidth = std::max(kResultViewMinWidth, availableWidth - kMainViewMinWidth - kResultViewGap);
  return std::clamp(storedWidth, kResultViewMinWidth, maxWidth);
}

double ShellLayoutRules::debugConsoleWidth(double storedWidth, double availableWidth) {
  // Only an upper bound: a stored width under 80 is kept. Example: available 500 gives 70, raised
  // to 80.
  const double limit = std::max(kDebugConsoleMinWidth, availableWidth - kDebugConsoleReserve);
  return std::min(storedWidth, limit);
}

std::optional<double> ShellLayoutRules::responsiveMaxWidth(ResponsiveSize size, double windowWidth) {
  if (windowWidth < 600) return std::nullopt;
  switch (size) {
    case ResponsiveSize::small:
      return 320;
    case ResponsiveSize::medium:
      return 480;
    case ResponsiveSize::large:
      return 720;
  }
  // Reached only for a value outside the three enumerators.
  return std::nullopt;
}

}  // namespace velmora
