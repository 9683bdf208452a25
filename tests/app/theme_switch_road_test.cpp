// A theme switch with the members tab open: once the switch has returned and the event loop has
// run once, what the window shows is in the new theme everywhere (title bar, command bar, group
// tree, member list and its header, text fields), in both directions. And the title bar's theme
// button on every tab: the switch is complete when its click returns.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "app/app.h"
#include "app_road_fixture.h"
#include "core/models/app_tab_id.h"
#include "core/providers/theme_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "platform/router/router.h"
#include "shared/components/elided_label.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "shared/theme/app_theme.h"
#include "support/painted_colours.h"

using namespace velmora;

namespace {

double luminance(const QColor& c) {
  return (0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF());
}

// Where `widget` lies in the window's own image (which may be drawn at a device pixel ratio).
QRect inWindow(QWidget* widget, QWidget* window, qreal ratio) {
  const QRect r(widget->mapTo(window, QPoint(0, 0)), widget->size());
  return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio),
               qRound(r.height() * ratio));
}

// The title bar's own fill as the window shows it: its strip before the search box, where only
// the thin window-button glyphs stand on it (the search field, nearly half of the bar, has a fill
// of its own and would win the count once its placeholder is gone).
QColor titleBarFill(const QImage& shot, QWidget* titleBar, QWidget* window) {
  const qreal ratio = shot.devicePixelRatio();
  QRect strip = inWindow(titleBar, window, ratio);
  strip.setWidth(qRound(100 * ratio));
  return test::mostCommonColour(shot, strip);
}

template <typename T>
T* visibleChild(QWidget* parent, const QString& name = QString()) {
  for (T* candidate : parent->findChildren<T*>(name))
    if (candidate->isVisible() && candidate->width() > 0 && candidate->height() > 0) return candidate;
  return nullptr;
}

class ThemeSwitchRoad : public test::AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
};

TEST_F(ThemeSwitchRoad, EveryVisiblePartShowsTheNewThemeAfterOneTurnOfTheEventLoop) {
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  MainShell* shell = this->shell();
  root_->app()->router()->go(QStringLiteral("/members"));
  MembersResultView* results = nullptr;
  ASSERT_TRUE(pumpUntil(
      [&] {
        results = visibleChild<MembersResultView>(shell);
        return results && results->resultView()->rowCount() > 0;
      },
      15000));
  SuperTreeView* tree = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (tree = visibleChild<SuperTreeView>(shell)) != nullptr; }));
  SuperCommandbar* commandBar = visibleChild<SuperCommandbar>(shell);
  ASSERT_NE(commandBar, nullptr);
  DesktopTitleBar* titleBar = visibleChild<DesktopTitleBar>(window_.get());
  ASSERT_NE(titleBar, nullptr);
  QWidget* header = results->resultView()->header();
  ASSERT_NE(header, nullptr);
  ASSERT_TRUE(header->isVisible());
  QLineEdit* field = visibleChild<QLineEdit>(window_.get());

  struct Part {
    const char* name;
    QWidget* widget;
  };
  std::vector<Part> parts = {{"title bar", titleBar},
                             {"command bar", commandBar},
                             {"group tree", tree},
                             {"member list", results->resultView()},
                             {"list header", header}};
  if (field) parts.push_back({"text field", field});

  for (const bool dark : {true, false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    container().notifier(themeControllerProvider).setMode(dark ? ThemeMode::dark : ThemeMode::light);
    container().flush();
    QCoreApplication::processEvents();  // one turn: what the user sees next
    ASSERT_EQ(currentTheme().isDark(), dark);

    const QImage shot = window_->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    for (const Part& part : parts) {
      SCOPED_TRACE(part.name);
      const QColor background = test::mostCommonColour(shot, inWindow(part.widget, window_.get(), ratio));
      if (dark) {
        EXPECT_LT(luminance(background), 0.3) << background.name().toStdString();
      } else {
        EXPECT_GT(luminance(background), 0.7) << background.name().toStdString();
      }
    }
    EXPECT_EQ(titleBarFill(shot, titleBar, window_.get()),
              dark ? QColor(0x252525) : QColor(0xEBEBEB));
    // The header and the tree write in the text colour of the new scheme.
    const QColor text = currentTheme().colorScheme.onSurface;
    EXPECT_EQ(header->palette().color(QPalette::Active, header->foregroundRole()), text);
    EXPECT_EQ(tree->palette().color(QPalette::Active, QPalette::Text), text);
  }
}

// The title bar's theme button switches the whole window within the click itself: when the click
// returns, before the event loop runs again, the theme is in force, the window and its menus carry
// the new palette, the title bar paints in it, and the dashboard's upcoming events are shown, laid
// out and drawn in the new colours. Nothing of the switch is left for a later turn to paint again.
TEST_F(ThemeSwitchRoad, TheThemeButtonSwitchesEveryTabWithinTheClick) {
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  ASSERT_TRUE(selectTab(AppTabId::dashboard));
  const auto shownPills = [&] {
    std::vector<QLabel*> pills;
    for (QLabel* pill : window_->findChildren<QLabel*>(QStringLiteral("upcomingEventDay")))
      if (pill->isVisible()) pills.push_back(pill);
    return pills;
  };
  ASSERT_TRUE(pumpUntil([&] { return !shownPills().empty(); }, 15000));
  QToolButton* themeButton = visibleChild<QToolButton>(window_.get(), QStringLiteral("themeButton"));
  ASSERT_NE(themeButton, nullptr);
  const QList<QMenu*> menus = window_->findChildren<QMenu*>();
  ASSERT_FALSE(menus.empty());

  const std::vector<AppTabId> tabs = shell()->visibleTabs();
  bool dark = currentTheme().isDark();
  for (const AppTabId tab : tabs) {
    SCOPED_TRACE(appTabLocation(tab).toStdString());
    ASSERT_TRUE(selectTab(tab));
    for (int round = 0; round < 2; ++round) {
      dark = !dark;
      SCOPED_TRACE(dark ? "to dark" : "to light");
      QTest::mouseClick(themeButton, Qt::LeftButton);
      // No event is processed from here on.
      ASSERT_EQ(currentTheme().isDark(), dark);
      const QColor window = QApplication::palette().color(QPalette::Window);
      EXPECT_EQ(window_->palette().color(QPalette::Window), window);
      for (QMenu* menu : menus) EXPECT_EQ(menu->palette().color(QPalette::Window), window);
      const QImage shot = window_->grab().toImage();
      DesktopTitleBar* titleBar = shell()->titleBar();
      EXPECT_EQ(titleBarFill(shot, titleBar, window_.get()),
                dark ? QColor(0x252525) : QColor(0xEBEBEB));
      if (tab != AppTabId::dashboard) continue;
      QColor fill = currentTheme().colorScheme.surfaceContainerHighest;
      fill.setAlpha(140);
      const std::vector<QLabel*> pills = shownPills();
      ASSERT_FALSE(pills.empty());
      for (QLabel* pill : pills) {
        EXPECT_TRUE(pill->styleSheet().contains(fill.name(QColor::HexArgb)))
            << pill->styleSheet().toStdString();
        // In its place in its row, not where a widget waits for its layout.
        QWidget* row = pill->parentWidget();
        EXPECT_TRUE(row->isVisible());
        EXPECT_GT(row->width(), pill->width());
        EXPECT_TRUE(row->rect().contains(pill->geometry()));
      }
    }
  }
}

}  // namespace
