/*
 * Drives BaseFeatureShellLayout and FeatureShellGuard as real widgets. The shell tests drag the
 * splitter handle with QTest mouse events or call the edge-drag slots directly. They check that
 * the widths stored in the drawer state and the widths shown follow the same clamps as
 * ShellLayoutRules, including a collapse on a long drag and an animated reopen. The guard tests
 * inject Access callbacks for tenant, permission and tab lookup. They check which content the
 * guard builds, its translated no-tab texts, and that activation is reported only after the event
 * loop runs and only for a changed, permitted tick.
 */
#include "shared/layout/base_feature_shell_layout.h"

#include "shared/controls/perfect_splitter.h"
#include "shared/layout/feature_shell_guard.h"

#include <gtest/gtest.h>

#include "shared/qt_printers.h"

#include <QLabel>
#include <QTest>
#include <QVariantAnimation>

namespace velmora {
namespace {

TEST(ShellLayout, DrawerEdgeDragResizesAndCollapses) {
  // The shell writes widths and the collapsed flag into this state, and the test reads them back
  // from the same object.
  LocalDrawerState state(280);
  BaseFeatureShellLayout shell({.moduleKey = "dokumente", .mainView = new QWidget, .drawer = new QWidget},
                               &state);
  shell.resize(1200, 800);
  shell.show();
  // Waiting for exposure gives the splitter a real geometry before its centre is used as the press
  // point.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));

  auto* splitter = shell.findChild<PerfectSplitter*>();
  ASSERT_NE(splitter, nullptr);
  // Dragged from 280 by -130: the drawer asks for 150, rests at 180, stays open.
  const QPoint start = splitter->rect().center();
  QTest::mousePress(splitter, Qt::LeftButton, {}, start);
  // Moving in 10 px steps, like a slow drag, sends every in-between position through the resolve
  // rules. The last position, 280 - 130 = 150, is 30 below the minimum, so overDrag ends at -30.
  for (int dx = -10; dx >= -130; dx -= 10) QTest::mouseMove(splitter, start + QPoint(dx, 0));
  EXPECT_FALSE(state.isCollapsed());
  EXPECT_DOUBLE_EQ(state.drawerWidth(), 180);
  EXPECT_DOUBLE_EQ(shell.drawerOverDrag(), -30);
  QTest::mouseMove(splitter, start + QPoint(-160, 0));  // 60 below the minimum
  QTest::mouseRelease(splitter, Qt::LeftButton, {}, start + QPoint(-160, 0));
  EXPECT_TRUE(state.isCollapsed());
  EXPECT_FALSE(shell.drawerColumn()->isVisible());

  shell.onDrawerEdgeDragged(700);  // a drag back out reopens it, at most 600 stored, 360 shown
  EXPECT_FALSE(state.isCollapsed());
  // The stored width keeps the 600 cap, while the column is shown at no more than 360, the same
  // cap as shownDrawerWidth.
  EXPECT_DOUBLE_EQ(state.drawerWidth(), 600);
  // The drawer grows back in an animation: run it to its end instead of waiting for it.
  QCoreApplication::processEvents();
  // Setting each running animation to its duration applies the final width at once. Events are
  // processed before and after, so queued work on either side of the jump is handled.
  for (auto* animation : shell.findChildren<QVariantAnimation*>()) {
    if (animation->state() == QAbstractAnimation::Running) animation->setCurrentTime(animation->duration());
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(shell.drawerColumn()->width(), 360);
}

TEST(ShellLayout, ResultViewAndConsoleWidths) {
  // Default-constructed state. Only a result view is configured, with no drawer.
  LocalDrawerState state;
  BaseFeatureShellLayout shell(
      {.moduleKey = "personendaten", .mainView = new QWidget, .resultView = new QWidget}, &state);
  shell.resize(700, 800);
  shell.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
  // In this 700 wide window a drag to 1000 is capped at 385 and a drag to 10 is raised to 320, the
  // same results as resultViewWidth with width 700.
  shell.onResultEdgeDragged(1000);
  EXPECT_DOUBLE_EQ(shell.resultViewWidth(), 385);
  shell.onResultEdgeDragged(10);
  EXPECT_DOUBLE_EQ(shell.resultViewWidth(), 320);

  shell.setDebugConsole(new QLabel("log"));
  shell.setDebugConsoleVisible(true);
  EXPECT_TRUE(shell.debugPanel()->isVisible());
  EXPECT_EQ(shell.debugPanel()->width(), 200);
}

TEST(FeatureShellGuard, ShowsTheModuleOnlyWhenPermitted) {
  struct Case {
    const char* name;
    std::optional<int64_t> tenant;
    int permission;
    bool hasTab;
    const char* expected;  // "built", "empty" or the text shown
  };
  // The cases follow the guard's checks. Without a tenant, or with permission 0, no label is
  // built. With permission but no tab, the guard shows its English no-tab text. Only when all
  // three are present does the desktop builder run.
  const Case cases[] = {
      {"no_tenant", std::nullopt, 3, true, "empty"},
      {"no_right", 7, 0, true, "empty"},
      {"no_tab", 7, 1, false, "No tab found"},
      {"permitted", 7, 1, true, "built"},
  };
  for (const auto& tc : cases) {
    int64_t askedTenant = -1;
    FeatureShellGuard::Access access{
        .activeTenantId = [&] { return tc.tenant; },
        .checkPermission =
            [&](const QString& key, int64_t tenant) {
              EXPECT_EQ(key, "schluesselverwaltung");
              askedTenant = tenant;
              return tc.permission;
            },
        .tabForKey = [&](const QString&) { return tc.hasTab ? std::optional<std::any>(42) : std::nullopt; },
        .isDesktopLayout = [] { return true; },
        .language = [] { return QStringLiteral("en"); },
    };
    auto* child = new QWidget;
    FeatureShellGuard guard({.moduleKey = "schluesselverwaltung",
                             .child = child,
                             .title = "Keys",
                             .desktopBuilder =
                                 [](QWidget*, const std::any& tab, QWidget* c) {
                                   auto* label =
                                       new QLabel(QStringLiteral("built %1").arg(std::any_cast<int>(tab)));
                                   // Reparenting the child under the label ties the child's
                                   // lifetime to the label's under Qt's parent ownership.
                                   c->setParent(label);
                                   return label;
                                 }},
                            access);
    // Content that is not a QLabel counts as empty. A label starting with "built" counts as built,
    // and any other label is compared by its text.
    QString shown = "empty";
    if (auto* label = qobject_cast<QLabel*>(guard.content()))
      shown = label->text().startsWith("built") ? QStringLiteral("built") : label->text();
    EXPECT_EQ(shown, QString::fromUtf8(tc.expected)) << tc.name;
  }
  EXPECT_EQ(FeatureShellGuard::noTabFoundText("de"), "Kein Tab gefunden");
  EXPECT_EQ(FeatureShellGuard::noTabFoundText("fr"), QString::fromUtf8("Aucun onglet trouvé"));
  EXPECT_EQ(FeatureShellGuard::noTabFoundText("it"), "Scheda non trovata");
}

TEST(FeatureShellGuard, ActivationIsReportedAfterTheFrame) {
  QList<int64_t> activations;
  int permission = 1;
  // The builder returns the child itself as content, and onActivated records each tenant it is
  // given.
  FeatureShellGuard guard({.moduleKey = "dashboard",
                           .child = new QWidget,
                           .desktopBuilder = [](QWidget*, const std::any&, QWidget* c) { return c; },
                           .onActivated = [&](int64_t tenant) { activations << tenant; }},
                          {.activeTenantId = [] { return std::optional<int64_t>(9); },
                           .checkPermission = [&](const QString&, int64_t) { return permission; },
                           .tabForKey = [](const QString&) { return std::optional<std::any>(1); }});
  // The report is deferred, so nothing is recorded until the event loop runs.
  guard.activationTickChanged(1);
  EXPECT_TRUE(activations.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(activations, (QList<int64_t>{9}));
  guard.activationTickChanged(1);  // unchanged tick
  permission = 0;
  guard.activationTickChanged(2);  // no longer permitted
  QCoreApplication::processEvents();
  // The repeated tick 1 and the tick 2 without permission both add nothing, so only the first
  // tenant, 9, remains.
  EXPECT_EQ(activations.size(), 1);
}

}  // namespace
}  // namespace velmora
