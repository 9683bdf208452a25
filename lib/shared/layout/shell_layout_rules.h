#pragma once

#include <optional>

namespace velmora {

enum class ResponsiveSize { small = 0, medium = 1, large = 2 };

// The numbers of the module page frame, as pure functions so they can be checked without widgets.
struct ShellLayoutRules {
  static constexpr double kDrawerMinWidth = 180;
  static constexpr double kDrawerMaxWidth = 600;
  static constexpr double kDrawerShownMin = 100;
  static constexpr double kDrawerShownMax = 360;
  static constexpr double kCollapseOverDrag = 60;
  static constexpr double kSplitterThickness = 10;
  static constexpr double kCommandBarStrip = 58;
  static constexpr double kResultViewMinWidth = 320;
  static constexpr double kMainViewMinWidth = 300;
  static constexpr double kResultViewGap = 10 + 5;
  static constexpr double kDebugConsoleReserve = 430;
  static constexpr double kDebugConsoleMinWidth = 80;
  static constexpr double kMainViewMinHeight = 500;
  static constexpr int kDrawerAnimationMs = 160;

  // What a drawer-edge drag does. `proposed` is the drawer width the pointer asks for, measured from
  // where the drag started; `current` is the drawer's stored width.
  struct DrawerResize {
    enum class Action { resize, collapse } action = Action::resize;
    double width = 0;     // for resize: the width to store
    double overDrag = 0;  // how far the pointer is below the minimum (0 or negative)
  };
  static DrawerResize resolveDrawerResize(double proposed);

  static double clampDrawerWidth(double width);
  // The drawer column shows the stored width within 100..360.
  static double shownDrawerWidth(double storedWidth);
  // The result view keeps at least 320 and leaves the main view 300 (plus splitter and margin).
  static double resultViewWidth(double storedWidth, double availableWidth);
  // The debug console gives way first: at most available - 430, never below 80.
  static double debugConsoleWidth(double storedWidth, double availableWidth);
  // Width limit of a ResponsiveBox; none on windows narrower than 600.
  static std::optional<double> responsiveMaxWidth(ResponsiveSize size, double windowWidth);
};

}  // namespace velmora
