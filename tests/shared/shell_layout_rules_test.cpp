/*
 * Pins the pure layout rules with table-driven cases and no widgets. It covers how a drawer edge
 * drag resolves into a resize or a collapse, how the result view, debug console and drawer widths
 * are clamped, and the maximum widths per responsive size. Each case calls a static
 * ShellLayoutRules function and compares the result.
 */
#include "shared/layout/shell_layout_rules.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Action = ShellLayoutRules::DrawerResize::Action;

TEST(ShellLayoutRules, DrawerResizeByDragDistance) {
  struct Case {
    double proposed;
    Action action;
    double width;
    double overDrag;
  };
  // An open drawer's width is clamped between 180 and 600. Below the minimum, overDrag is proposed
  // minus 180, so 121 gives -59. A proposal 60 or more below the minimum, such as 120 or -40,
  // collapses with width 180 and no overDrag.
  const Case cases[] = {
      {250, Action::resize, 250, 0},   {700, Action::resize, 600, 0},
      {180, Action::resize, 180, 0},   {121, Action::resize, 180, -59},  // 59 below the minimum: stays open
      {120, Action::collapse, 180, 0},                                   // 60 below: collapses
      {-40, Action::collapse, 180, 0},
  };
  for (const auto& tc : cases) {
    const auto r = ShellLayoutRules::resolveDrawerResize(tc.proposed);
    EXPECT_EQ(r.action, tc.action) << tc.proposed;
    EXPECT_DOUBLE_EQ(r.width, tc.width) << tc.proposed;
    EXPECT_DOUBLE_EQ(r.overDrag, tc.overDrag) << tc.proposed;
  }
  // A slow drag reports many positions below the minimum; none of them may add up to a collapse.
  for (double p = 179; p > 120; p -= 1)
    EXPECT_EQ(ShellLayoutRules::resolveDrawerResize(p).action, Action::resize) << p;
}

TEST(ShellLayoutRules, WidthClamps) {
  struct Case {
    const char* what;
    double got;
    double expected;
  };
  // At window width 700 the result view is held between 320 and 385, and 320 is kept even at
  // window width 400. The console is cut from 400 to 270 at width 700, is raised to 80 at width
  // 450, and keeps 200 at width 1200. A shown drawer is capped at 360, while a stored drawer width
  // is raised to 180.
  const Case cases[] = {
      {"result max at 700", ShellLayoutRules::resultViewWidth(1000, 700), 385},
      {"result min at 700", ShellLayoutRules::resultViewWidth(100, 700), 320},
      {"result stored", ShellLayoutRules::resultViewWidth(350, 700), 350},
      {"result narrow window keeps 320", ShellLayoutRules::resultViewWidth(500, 400), 320},
      {"console reduced", ShellLayoutRules::debugConsoleWidth(400, 700), 270},
      {"console at least 80", ShellLayoutRules::debugConsoleWidth(200, 450), 80},
      {"console smaller stays", ShellLayoutRules::debugConsoleWidth(200, 1200), 200},
      {"drawer shown max", ShellLayoutRules::shownDrawerWidth(600), 360},
      {"drawer shown", ShellLayoutRules::shownDrawerWidth(250), 250},
      {"drawer stored min", ShellLayoutRules::clampDrawerWidth(20), 180},
  };
  for (const auto& tc : cases) EXPECT_DOUBLE_EQ(tc.got, tc.expected) << tc.what;
}

TEST(ShellLayoutRules, ResponsiveLimits) {
  // At 599 the large size returns no limit. At 600 and 900 the limit follows the size class: 320
  // for small, 480 for medium and 720 for large.
  EXPECT_FALSE(ShellLayoutRules::responsiveMaxWidth(ResponsiveSize::large, 599).has_value());
  EXPECT_EQ(ShellLayoutRules::responsiveMaxWidth(ResponsiveSize::small, 600), 320);
  EXPECT_EQ(ShellLayoutRules::responsiveMaxWidth(ResponsiveSize::medium, 900), 480);
  EXPECT_EQ(ShellLayoutRules::responsiveMaxWidth(ResponsiveSize::large, 900), 720);
}

}  // namespace
}  // namespace velmora
