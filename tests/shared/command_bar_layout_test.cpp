#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"

#include <gtest/gtest.h>

#include "shared/qt_printers.h"

#include <QStringList>

namespace velmora {
namespace {

// A compact description of one action for the table: key, order, importance, priority, measured
// width (0: never measured), group, collapsible, visible.
struct ActionCase {
  int key;
  int order;
  double importance;
  std::optional<CommandBarPriority> priority{};  // none: sometimesOverflow
  double width = 0;
  QString group{};
  bool collapsible = true;
  bool visible = true;
};

CommandBarActionPtr makeAction(const ActionCase& s) {
  SuperCommandbarAction a;
  a.key = CommandBarKey(s.key);
  a.label = QStringLiteral("Action %1").arg(s.key);
  a.icon = 0xe145;
  a.order = s.order;
  a.importance = s.importance;
  a.priority = s.priority.value_or(CommandBarPriority::sometimesOverflow);
  a.isCollapsible = s.collapsible;
  a.isVisible = s.visible;
  if (!s.group.isEmpty()) a.groupId = s.group;
  return makeCommandBarAction(a);
}

// "1 2- | 3" : keys in the bar in published order ("-" marks icon only), then the overflow menu.
QString describe(const SuperCommandBarController& c) {
  QStringList bar;
  QStringList menu;
  for (const auto& a : c.actions()) {
    const QString k = QString::number(a->key.value());
    if (a->isInOverflowMenu)
      menu << k;
    else
      bar << (a->showTextOnCommandbar ? k : k + "-");
  }
  return bar.join(' ') + " | " + menu.join(' ');
}

void setUp(SuperCommandBarController& c, const QList<ActionCase>& cases) {
  QList<CommandBarActionPtr> actions;
  for (const auto& s : cases) actions << makeAction(s);
  c.setActions(actions);
  for (const auto& s : cases)
    if (s.width > 0) c.updateMeasuredWidth(CommandBarKey(s.key), s.width);
}

constexpr auto kNever = CommandBarPriority::neverOverflow;
constexpr auto kAlways = CommandBarPriority::alwaysOverflow;

struct LayoutCase {
  const char* name;
  QList<ActionCase> actions;
  double maxWidth;
  const char* expected;
  double spacing;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class CommandBarLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CommandBarLayoutTable, PlacesActions) {
  const auto& tc = GetParam();
  SuperCommandBarController c;
  setUp(c, tc.actions);
  c.layoutActions(0, tc.maxWidth);
  EXPECT_EQ(describe(c), QString::fromUtf8(tc.expected));
  EXPECT_NEAR(c.itemSpacing(), tc.spacing, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandBarLayoutTable,
    ::testing::Values(
        // 3 x 80 + 2 x 6 = 252 fits into 400 - 32.
        LayoutCase{"all_fit_sorted_by_order",
                   {{3, 30, 1, {}, 80}, {1, 10, 1, {}, 80}, {2, 20, 1, {}, 80}},
                   400,
                   "1 2 3 | ",
                   6},
        // Unmeasured actions count 100: 300 + 12 = 312 > 340 - 32; spacing 6 - 4/3 leaves 309.3, so the
        // least important caption goes, but 309.3 is within the expansion budget (318): it comes back.
        LayoutCase{"spacing_shrinks_collapse_within_hysteresis_undone",
                   {{1, 1, 400}, {2, 2, 200}, {3, 3, 1000}},
                   340,
                   "1 2 3 | ",
                   6 - 4.0 / 3},
        // At 320 the spacing bottoms out at 2 (304 > 288) and the least important caption stays off.
        LayoutCase{"spacing_then_collapse_least_important",
                   {{1, 1, 400}, {2, 2, 200}, {3, 3, 1000}},
                   320,
                   "1 2- 3 | ",
                   2},
        // Only never-overflow actions: however narrow, nothing moves, spacing bottoms out at 2.
        LayoutCase{"never_overflow_only_collapses",
                   {{1, 1, 1, kNever, 120}, {2, 2, 2, kNever, 120}},
                   60,
                   "1- 2- | ",
                   2},
        // Not collapsible: whole actions go to the menu, least important first, in that order.
        LayoutCase{"overflow_by_importance",
                   {{1, 1, 1000, {}, 100, {}, false},
                    {2, 2, 200, {}, 100, {}, false},
                    {3, 3, 400, {}, 100, {}, false}},
                   250,
                   "1 | 2 3",
                   2},
        // Never-overflow actions are listed before sometimes-overflow ones.
        LayoutCase{"never_overflow_first", {{1, 1, 1, {}, 50}, {2, 2, 1, kNever, 50}}, 400, "2 1 | ", 6},
        // Always-overflow sits in the menu and its button (42) counts against the bar.
        LayoutCase{"always_overflow_in_menu", {{1, 1, 1, kAlways, 50}, {2, 2, 1, {}, 50}}, 400, "2 | 1", 6},
        // A group moves as one: the low-importance pair leaves together although one of them alone
        // would have been enough.
        LayoutCase{"group_moves_together",
                   {{1, 1, 100, {}, 100, "g", false},
                    {2, 2, 900, {}, 100, "g", false},
                    {3, 3, 500, {}, 100, {}, false}},
                   300,
                   "3 | 1 2",
                   2},
        // Group members stay adjacent in the bar, in their own order, at the position of the first.
        LayoutCase{"group_kept_together_in_bar",
                   {{1, 1, 1, {}, 50, "g"}, {2, 2, 1, {}, 50}, {3, 3, 1, {}, 50, "g"}},
                   500,
                   "1 3 2 | ",
                   6},
        // A hidden action takes no space: 2 x 150 + 6 = 306 fits into 340 - 32.
        LayoutCase{"hidden_takes_no_space",
                   {{1, 1, 1, {}, 150}, {2, 2, 1, {}, 400, {}, true, false}, {3, 3, 1, {}, 150}},
                   340,
                   "1 2 3 | ",
                   6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandBarLayout, CollapsedCaptionsComeBackWhenTheBarWidens) {
  SuperCommandBarController c;
  setUp(c, {{1, 1, 400, {}, 120}, {2, 2, 200, {}, 120}, {3, 3, 1000, {}, 120}});
  c.layoutActions(0, 260);
  EXPECT_TRUE(c.isCollapsed(CommandBarKey(2)));
  // 120 + 44 + 44 + 2 x 6 = 220 with two collapsed. At 330 the expansion budget is 308: one caption
  // (saving 76) fits back (296), the second would not (372).
  c.layoutActions(0, 330);
  EXPECT_EQ(describe(c), "1 2- 3 | ");
  c.layoutActions(0, 600);
  EXPECT_EQ(describe(c), "1 2 3 | ");
  EXPECT_FALSE(c.isCollapsed(CommandBarKey(2)));
}

TEST(CommandBarLayout, ReservedWidthIsTakenFromTheAvailableWidth) {
  SuperCommandBarController a;
  SuperCommandBarController b;
  const QList<ActionCase> both{{1, 1, 1, {}, 100, {}, false}, {2, 2, 2, {}, 100, {}, false}};
  setUp(a, both);
  setUp(b, both);
  a.layoutActions(0, 260);
  b.layoutActions(80, 260);
  EXPECT_EQ(describe(a), "1 2 | ");
  EXPECT_EQ(describe(b), "2 | 1");
}

TEST(CommandBarLayout, OverflowKeepsDisplayFlagsAndBarRestoresBaselines) {
  SuperCommandBarController c;
  SuperCommandbarAction iconOnly;
  iconOnly.key = CommandBarKey(1);
  iconOnly.showTextOnCommandbar = false;  // baseline: icon only
  iconOnly.isCollapsible = false;
  iconOnly.importance = 1;
  SuperCommandbarAction big;
  big.key = CommandBarKey(2);
  big.importance = 5;
  big.isCollapsible = false;
  c.setActions({makeCommandBarAction(iconOnly), makeCommandBarAction(big)});
  c.updateMeasuredWidth(CommandBarKey(1), 80);
  c.updateMeasuredWidth(CommandBarKey(2), 150);
  c.layoutActions(0, 240);
  auto moved = c.getActionByKey(CommandBarKey(1));
  ASSERT_TRUE(moved);
  EXPECT_TRUE(moved->isInOverflowMenu);
  EXPECT_FALSE(moved->showTextOnCommandbar);  // unchanged in the menu; the menu shows captions anyway
  c.layoutActions(0, 800);
  auto back = c.getActionByKey(CommandBarKey(1));
  EXPECT_FALSE(back->isInOverflowMenu);
  EXPECT_FALSE(back->showTextOnCommandbar);
  EXPECT_TRUE(back->showIconOnCommandbar);
}

}  // namespace
}  // namespace velmora
