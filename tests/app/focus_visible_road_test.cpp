// The keyboard's place shows: Tab walks round the window, and at every stop of the screen part under
// test the focused control is rendered with and without the focus. The two renderings must differ
// visibly (enough pixels at 3:1 or more between the two states), in both themes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "core/providers/theme_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "members_ui/app_road_fixture_members.h"
#include "support/painted_colours.h"
#include "support/screenshots.h"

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
      : window_(window), inArea_(std::move(inArea)), shotPrefix_(std::move(shotPrefix)) {}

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
    focused->clearFocus();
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

void activate(QWidget* window) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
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

}  // namespace
}  // namespace velmora::test
