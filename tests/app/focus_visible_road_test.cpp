// The keyboard's place shows: Tab walks round the window, and at every stop of the screen part under
// test the focused control is rendered with and without the focus. The two renderings must differ
// visibly (enough pixels at 3:1 or more between the two states), in both themes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "core/providers/theme_provider.h"
#include "core/shell/main_navigation.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "documents_ui/documents_app_fixture.h"
#include "members_ui/app_road_fixture_members.h"
#include "modules/members/presentation/main/members_main_page.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "support/painted_colours.h"
#include "support/screenshots.h"
#include "worktime_ui/worktime_app_fixture.h"

namespace velmora::test {
namespace {

// The focus shows when this many pixels change by at least 3:1 (a one-pixel ring around a small
// icon button has about a hundred).
constexpr int kVisibleFocusPixels = 24;
constexpr double kFocusContrast = 3.0;

QString describeWidget(const QWidget* widget) {
  QString text = QString::fromLatin1(widget->metaObject()->className());
  if (!widget->objectName().isEmpty()) text += QLatin1Char('#') + widget->objectName();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
    text += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
  if (!widget->toolTip().isEmpty()) text += QStringLiteral(" (") + widget->toolTip() + QLatin1Char(')');
  const QRect box(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
  text += QStringLiteral(" [%1,%2 %3x%4]").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
  return text;
}

// The window's pixels around the widget: its own box and four pixels beyond, where a frame of its
// owner (a spin box around its field, say) shows.
QImage windowAround(QWidget* widget) {
  QWidget* window = widget->window();
  QRect box(widget->mapTo(window, QPoint(0, 0)), widget->size());
  box = box.adjusted(-4, -4, 4, 4) & window->rect();
  return window->grab(box).toImage();
}

struct FocusStop {
  QString name;
  PaintedChange change;
  bool shows() const { return change.pixels >= kVisibleFocusPixels; }
};

// Drives a screen by the keyboard: Tab from the focus there is (or from the window) round the
// window once, and measures each stop inside `area` (or each stop that `inArea` accepts).
class FocusWalk {
 public:
  FocusWalk(QWidget* window, std::function<bool(QWidget*)> inArea, QString shotPrefix)
      : window_(window), inArea_(std::move(inArea)), shotPrefix_(std::move(shotPrefix)), sink_(window) {
    // A place for the focus outside every stop: a pixel in the window's corner, out of the chain.
    sink_.setGeometry(0, 0, 1, 1);
    sink_.setFocusPolicy(Qt::ClickFocus);
    sink_.show();
  }

  std::vector<FocusStop> run(int maximumPresses = 120) {
    saveScreenshot(window_, QStringLiteral("focus-%1-window").arg(shotPrefix_));
    std::vector<FocusStop> stops;
    QList<QPointer<QWidget>> seen;
    for (int press = 0; press < maximumPresses; ++press) {
      QWidget* before = QApplication::focusWidget();
      QTest::keyClick(before ? before : window_, Qt::Key_Tab);
      QWidget* focused = QApplication::focusWidget();
      if (!focused) continue;
      if (seen.contains(focused)) break;  // round once
      seen << focused;
      if (!inArea_(focused)) continue;
      stops.push_back(measure(focused, static_cast<int>(stops.size())));
    }
    return stops;
  }

 private:
  FocusStop measure(QWidget* focused, int index) {
    FocusStop stop{describeWidget(focused), {}};
    QCoreApplication::processEvents();
    const QImage with = windowAround(focused);
    // Without: the keyboard moved on by Tab (a list that takes the focus back when it is taken
    // away without the user's doing would be measured with its focus twice).
    sink_.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage without = windowAround(focused);
    focused->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    stop.change = paintedChange(with, without, kFocusContrast);
    // For looking at: the stop with its focus, and without beside it.
    QImage pair(with.width() * 2 + 4, with.height(), QImage::Format_RGB32);
    pair.fill(Qt::magenta);
    {
      QPainter painter(&pair);
      painter.drawImage(0, 0, with);
      painter.drawImage(with.width() + 4, 0, without);
    }
    const QString dir = screenshotDir();
    if (!dir.isEmpty())
      pair.save(dir +
                QStringLiteral("/focus-%1-%2.png").arg(shotPrefix_).arg(index, 2, 10, QLatin1Char('0')));
    return stop;
  }

  QWidget* window_;
  std::function<bool(QWidget*)> inArea_;
  QString shotPrefix_;
  QWidget sink_;
};

// The stops whose focus does not show, one line each; empty when every stop shows it.
std::string hiddenFocus(const std::vector<FocusStop>& stops) {
  std::string out;
  for (const FocusStop& stop : stops)
    if (!stop.shows())
      out += "\n  " + stop.name.toStdString() + ": " + std::to_string(stop.change.pixels) + " px, at most " +
             std::to_string(stop.change.strongest).substr(0, 4) + ":1";
  return out;
}

std::string allStops(const std::vector<FocusStop>& stops) {
  std::string out;
  for (const FocusStop& stop : stops)
    out += "\n  " + stop.name.toStdString() + ": " + std::to_string(stop.change.pixels) + " px";
  return out;
}

// Both themes, the light one again at the end.
template <typename Fixture, typename Check>
void inBothThemes(Fixture& fixture, Check check) {
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    SCOPED_TRACE(mode == ThemeMode::dark ? "dark theme" : "light theme");
    fixture.container().notifier(themeControllerProvider).setMode(mode);
    fixture.container().flush();
    QCoreApplication::processEvents();
    check(mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"));
  }
  fixture.container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  fixture.container().flush();
}

// Walks the stops `inArea` takes, in both themes: at least `fewest` of them, each showing its focus.
template <typename Fixture>
void expectEveryStopShowsFocus(Fixture& fixture, QWidget* window, const std::function<bool(QWidget*)>& inArea,
                               const QString& shotPrefix, std::size_t fewest) {
  inBothThemes(fixture, [&](const QString& theme) {
    FocusWalk walk(window, inArea, shotPrefix + theme);
    const std::vector<FocusStop> stops = walk.run();
    EXPECT_GE(stops.size(), fewest) << allStops(stops);
    EXPECT_EQ(hiddenFocus(stops), "") << allStops(stops);
  });
}

void activate(QWidget* window) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// The title bar's search box opens its panel over the page when the keyboard reaches it; for the
// screens below the box is put away, so that the walk measures the screen and not the panel.
void putSearchAway(MainShell* shell) {
  if (QWidget* search = shell->titleBar()->findChild<QWidget*>(QStringLiteral("titleBarSearchSlot"))) search->hide();
}

// Whether the widget lies inside the shown module frame of the tab (its drawer, command bars and
// page).
bool inModule(QWidget* widget, AppTabId tab) {
  const QString frame = QStringLiteral("moduleShell_") + tabById(tab).permissionKey;
  for (QWidget* up = widget; up; up = up->parentWidget())
    if (up->objectName() == frame) return up->isVisible();
  return false;
}

// ---- the title bar --------------------------------------------------------------------------

class TitleBarFocus : public MembersAppFixture {
 public:
  using AppRoadFixture::container;
};

// The window buttons are drawn by the application (the window has no frame of the system): the
// keyboard reaches them, and shows where it is.
TEST_F(TitleBarFocus, TheWindowButtonsAreTabStopsThatShowTheirFocus) {
  openMembers();
  activate(window_.get());
  DesktopTitleBar* bar = shell()->findChild<DesktopTitleBar*>();
  ASSERT_NE(bar, nullptr);
  inBothThemes(*this, [&](const QString& theme) {
    FocusWalk walk(
        window_.get(),
        [&](QWidget* w) {
          return w->objectName() == QStringLiteral("windowClose") ||
                 w->objectName() == QStringLiteral("windowMinimize") ||
                 w->objectName() == QStringLiteral("windowMaximize");
        },
        QStringLiteral("window-buttons-") + theme);
    const std::vector<FocusStop> stops = walk.run();
    EXPECT_EQ(stops.size(), 3u) << allStops(stops);
    EXPECT_EQ(hiddenFocus(stops), "") << allStops(stops);
  });
}

// ---- the navigation rail ----------------------------------------------------------------------

class NavigationRailKeys : public MembersAppFixture {
 public:
  using AppRoadFixture::container;

 protected:
  // Presses Tab (Shift+Tab with `modifiers`) until the keyboard is in the rail: the rail's button
  // it landed on, or null when a round of the window never got there.
  QWidget* tabToRail(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    MainNavigation* rail = shell()->navigation();
    for (int press = 0; press < 120; ++press) {
      QWidget* focused = QApplication::focusWidget();
      if (focused && rail->isAncestorOf(focused)) return focused;
      QTest::keyClick(focused ? focused : window_.get(), Qt::Key_Tab, modifiers);
    }
    return nullptr;
  }
  QString location() const { return root_->app()->router()->location(); }
};

// Without a mouse: from the dashboard Tab and Shift+Tab reach the navigation rail, one stop in a
// round of the window that shows its focus in both themes and lands on the selected tab; the arrow
// keys, Home and End move along the rail (round from one end to the other) without opening
// anything, and Enter or Space opens the tab that has the focus.
TEST_F(NavigationRailKeys, TheKeyboardReachesTheRailMovesAlongItAndOpensTheTab) {
  ASSERT_TRUE(openAppOnTab(AppTabId::dashboard));
  putSearchAway(shell());
  activate(window_.get());
  MainNavigation* rail = shell()->navigation();
  const std::vector<AppTabId> tabs = shell()->visibleTabs();
  const int count = static_cast<int>(tabs.size());
  ASSERT_GE(count, 3);

  inBothThemes(*this, [&](const QString& theme) {
    FocusWalk walk(
        window_.get(), [&](QWidget* w) { return rail->isAncestorOf(w); }, QStringLiteral("rail-") + theme);
    const std::vector<FocusStop> stops = walk.run();
    EXPECT_EQ(stops.size(), 1u) << "the rail is one stop of the window:" << allStops(stops);
    EXPECT_EQ(hiddenFocus(stops), "") << allStops(stops);
  });
  for (const Qt::KeyboardModifiers modifiers :
       {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    SCOPED_TRACE(modifiers == Qt::NoModifier ? "Tab" : "Shift+Tab");
    QTest::keyClick(window_.get(), Qt::Key_Tab);  // away from where the last round ended
    if (QWidget* focused = QApplication::focusWidget(); focused && rail->isAncestorOf(focused))
      QTest::keyClick(focused, Qt::Key_Tab);
    EXPECT_EQ(tabToRail(modifiers), rail->button(*rail->selectedIndex())) << "not on the selected tab";
  }

  struct Case {
    const char* name;
    std::vector<Qt::Key> moves;
    std::function<int(int)> lands;  // where the moves lead from the selected tab
    Qt::Key open;
  };
  const std::vector<Case> cases = {
      {"Down, Enter", {Qt::Key_Down}, [&](int from) { return (from + 1) % count; }, Qt::Key_Enter},
      {"Down, Down, Up, Space",
       {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up},
       [&](int from) { return (from + 1) % count; },
       Qt::Key_Space},
      {"End, Return", {Qt::Key_End}, [&](int) { return count - 1; }, Qt::Key_Return},
      {"Down past the end, Return", {Qt::Key_Down}, [&](int) { return 0; }, Qt::Key_Return},
      {"Up past the start, Enter", {Qt::Key_Up}, [&](int) { return count - 1; }, Qt::Key_Enter},
      {"Home, Space", {Qt::Key_Home}, [&](int) { return 0; }, Qt::Key_Space},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The opened page may have taken the keyboard: back to the rail, on the selected tab.
    QWidget* focused = tabToRail();
    ASSERT_NE(focused, nullptr) << "Tab does not reach the rail";
    const int selected = *rail->selectedIndex();
    EXPECT_EQ(focused, rail->button(selected));
    const QString before = location();
    for (const Qt::Key key : c.moves) QTest::keyClick(QApplication::focusWidget(), key);
    const int target = c.lands(selected);
    EXPECT_EQ(QApplication::focusWidget(), rail->button(target));
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(location(), before) << "moving along the rail opened a tab";
    QTest::keyClick(QApplication::focusWidget(), c.open);
    const QString wanted = appTabLocation(tabs[static_cast<std::size_t>(target)]);
    EXPECT_TRUE(
        pumpUntil([&] { return location().startsWith(wanted) && rail->selectedIndex() == target; }, 15000))
        << location().toStdString() << " instead of " << wanted.toStdString();
  }
}

// ---- the member detail ----------------------------------------------------------------------

class MemberDetailFocus : public MembersAppFixture {
 public:
  using AppRoadFixture::container;
};

// A person's detail beside the list: its tabs, the household's and the person's field grids with
// their fields, and the household's people.
TEST_F(MemberDetailFocus, EveryStopOfTheDetailShowsItsFocus) {
  openMembers();
  auto* members = shownMembers<MembersResultView>(QStringLiteral("members_result_view"));
  ASSERT_NE(members, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return members->resultView()->rowCount() > 0; }, 15000));
  const PersonSummaryModel person = members->resultView()->shownItems().front().model;
  root_->app()->router()->go(QStringLiteral("/members/%1?tenantId=%2").arg(person.bwId).arg(tenant()));
  ASSERT_TRUE(pumpUntil(
      [&] {
        auto* detail = shownMembers<MembersMain>(QStringLiteral("membersMain"));
        return detail && detail->personId() == person.bwId && detail->tabBar();
      },
      15000));
  putSearchAway(shell());
  activate(window_.get());
  inBothThemes(*this, [&](const QString& theme) {
    FocusWalk walk(
        window_.get(),
        [&](QWidget* w) {
          auto* detail = shownMembers<MembersMain>(QStringLiteral("membersMain"));
          return detail && detail->isAncestorOf(w);
        },
        QStringLiteral("member-detail-") + theme);
    const std::vector<FocusStop> stops = walk.run();
    EXPECT_GE(stops.size(), 3u) << allStops(stops);
    EXPECT_EQ(hiddenFocus(stops), "") << allStops(stops);
  });
}

// A click on another person of the household keeps the keyboard on the page: the people list has
// it and shows it, and Tab goes on inside the page, not to the window's buttons.
TEST_F(MemberDetailFocus, AClickOnAHouseholdMemberKeepsTheKeyboardOnThePage) {
  openMembers();
  auto* members = shownMembers<MembersResultView>(QStringLiteral("members_result_view"));
  ASSERT_NE(members, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return members->resultView()->rowCount() > 0; }, 15000));
  const auto tiles = [&] {
    QList<QFrame*> out;
    auto* detail = shownMembers<MembersMain>(QStringLiteral("membersMain"));
    QWidget* list = detail ? detail->findChild<QWidget*>(QStringLiteral("membersPersonsList")) : nullptr;
    if (list && list->isVisible())
      for (QFrame* tile : list->findChildren<QFrame*>())
        if (tile->objectName().startsWith(QStringLiteral("memberPersonTile_"))) out << tile;
    return out;
  };
  // The first person with a household of two or more.
  const auto people = members->resultView()->shownItems();
  bool found = false;
  for (const auto& item : people) {
    root_->app()->router()->go(QStringLiteral("/members/%1?tenantId=%2").arg(item.model.bwId).arg(tenant()));
    ASSERT_TRUE(pumpUntil(
        [&] {
          auto* detail = shownMembers<MembersMain>(QStringLiteral("membersMain"));
          return detail && detail->personId() == item.model.bwId && !tiles().isEmpty();
        },
        15000));
    if (tiles().size() >= 2) {
      found = true;
      break;
    }
  }
  ASSERT_TRUE(found) << "no household of two in the demo";
  putSearchAway(shell());
  activate(window_.get());
  QFrame* other = nullptr;
  for (QFrame* tile : tiles())
    if (!tile->property("selected").toBool()) other = tile;
  ASSERT_NE(other, nullptr);
  const QString chosen = other->objectName();
  QTest::mouseClick(other, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] {
    for (QFrame* tile : tiles())
      if (tile->objectName() == chosen && tile->property("selected").toBool()) return true;
    return false;
  }));
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->objectName(), QStringLiteral("membersPersonsList"))
      << describeWidget(focused).toStdString();
  QTest::keyClick(focused, Qt::Key_Tab);
  QWidget* next = QApplication::focusWidget();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(inModule(next, AppTabId::members)) << describeWidget(next).toStdString();
}

// ---- work time: the hour entries ------------------------------------------------------------

class WorktimeEntriesFocus : public WorktimeAppFixture {
 public:
  using AppRoadFixture::container;
};

// The page of the day's hour entries (today, with its live capture): the drawer, the command
// bars, the day's date with its arrows and the entries.
TEST_F(WorktimeEntriesFocus, EveryStopOfTheEntriesPageShowsItsFocus) {
  openWorktime();
  ASSERT_TRUE(pumpUntil([&] { return shown<QWidget>(QStringLiteral("worktimeEntriesGrid")) != nullptr; }, 15000));
  putSearchAway(shell());
  activate(window_.get());
  expectEveryStopShowsFocus(
      *this, window_.get(), [](QWidget* w) { return inModule(w, AppTabId::worktime); },
      QStringLiteral("worktime-entries-"), 4);
}

// ---- documents ------------------------------------------------------------------------------

class DocumentsFocus : public DocumentsAppFixture {
 public:
  using AppRoadFixture::container;

 protected:
  // The documents screen with the folder 2024 listed, the search put away and the window active.
  void openDocumentsWithAList() {
    openDocuments();
    ASSERT_TRUE(pumpUntil([&] { return mainEnabled(QStringLiteral("Leeres Dokument")); }, 15000));
    clickTreeRow(QStringLiteral("2024"));
    ASSERT_TRUE(pumpUntil([&] { return listTitles().size() == 2; }, 15000)) << listTitles().join('|').toStdString();
    putSearchAway(shell());
    activate(window_.get());
  }
};

// The folder tree with its command bar, the document list with its command bar.
TEST_F(DocumentsFocus, EveryStopOfTheDocumentsScreenShowsItsFocus) {
  openDocumentsWithAList();
  if (HasFatalFailure()) return;
  expectEveryStopShowsFocus(
      *this, window_.get(), [](QWidget* w) { return inModule(w, AppTabId::documents); },
      QStringLiteral("documents-"), 4);
}

// The same with a document chosen: its preview, the preview's buttons and its information.
TEST_F(DocumentsFocus, EveryStopOfTheDocumentsScreenWithAPreviewShowsItsFocus) {
  openDocumentsWithAList();
  if (HasFatalFailure()) return;
  clickListRow(listTitles().front());
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/documents/")); }, 15000))
      << location().toStdString();
  ASSERT_TRUE(pumpUntil([&] { return shown<QWidget>(QStringLiteral("documentPreviewPane")) != nullptr; }, 15000));
  putSearchAway(shell());
  activate(window_.get());
  expectEveryStopShowsFocus(
      *this, window_.get(), [](QWidget* w) { return inModule(w, AppTabId::documents); },
      QStringLiteral("documents-preview-"), 6);
}

// Tab goes round the documents screen and stays on it: from its last stop back to its first, and
// Shift+Tab the same stops backwards. The window's shell behind the page, which shows no focus, is
// never one of them.
TEST_F(DocumentsFocus, TabGoesRoundTheScreenAndShiftTabGoesBack) {
  openDocumentsWithAList();
  if (HasFatalFailure()) return;
  QWidget* start = QApplication::focusWidget();
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(inModule(start, AppTabId::documents)) << describeWidget(start).toStdString();

  // The stops one key reaches from the start until the focus is back on it (or the presses run out).
  const auto round = [&](Qt::KeyboardModifiers modifiers) {
    QList<QPointer<QWidget>> stops;
    for (int press = 0; press < 60; ++press) {
      QWidget* focused = QApplication::focusWidget();
      QTest::keyClick(focused ? focused : window_.get(), Qt::Key_Tab, modifiers);
      focused = QApplication::focusWidget();
      if (focused == start) break;
      stops << focused;
    }
    return stops;
  };
  const auto names = [](const QList<QPointer<QWidget>>& stops) {
    std::string out;
    for (const QPointer<QWidget>& stop : stops)
      out += "\n  " + (stop ? describeWidget(stop).toStdString() : std::string("<no focus>"));
    return out;
  };

  const QList<QPointer<QWidget>> forward = round(Qt::NoModifier);
  ASSERT_EQ(QApplication::focusWidget(), start) << "Tab does not come back to the start:" << names(forward);
  EXPECT_GE(forward.size(), 3) << names(forward);
  for (const QPointer<QWidget>& stop : forward)
    EXPECT_TRUE(stop && inModule(stop, AppTabId::documents)) << "a stop off the screen:" << names(forward);

  const QList<QPointer<QWidget>> backward = round(Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), start) << "Shift+Tab does not come back to the start:" << names(backward);
  QList<QPointer<QWidget>> reversed(forward.rbegin(), forward.rend());
  EXPECT_EQ(backward, reversed) << "forward:" << names(forward) << "\nbackward:" << names(backward);
}

}  // namespace
}  // namespace velmora::test
