// The title bar's theme button on the key-management tab draws the switched page in one frame:
// the frame that shows the switch shows the page laid out as it then stays, and nothing of the
// page is drawn again after it (with the overview of all key sets, with a key set's summary and
// with a distribution's form).
#include <gtest/gtest.h>

#include <QToolButton>
#include <functional>
#include <map>
#include <set>

#include "key_management_app_fixture.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "shared/theme/app_theme.h"

namespace velmora::test {
namespace {

// Numbers the frames of a window (each update request it handles) and notes the frames in which a
// widget of `area` was painted.
class PageFrames final : public QObject {
 public:
  PageFrames(QWidget* window, std::function<QWidget*()> area) : window_(window), area_(std::move(area)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~PageFrames() override { QCoreApplication::instance()->removeEventFilter(this); }
  const std::set<int>& framesPaintingArea() const { return painted_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == window_ && event->type() == QEvent::UpdateRequest) ++frame_;
    if (event->type() == QEvent::Paint && object->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(object);
      QWidget* area = area_();
      if (area && (widget == area || area->isAncestorOf(widget))) painted_.insert(frame_);
    }
    return false;
  }

 private:
  QWidget* window_;
  std::function<QWidget*()> area_;
  int frame_ = 0;
  std::set<int> painted_;
};

class KeyThemeFrame : public KeyManagementAppFixture {
 protected:
  KeyManagementPage* page() const { return shown<KeyManagementPage>(); }

  // Where every shown widget of the page lies, by its place in the page's widget tree (the switch
  // builds the page's content anew, so the widgets themselves are not the same after it).
  std::map<QString, QRect> layoutOfPage() const {
    std::map<QString, QRect> out;
    KeyManagementPage* shownPage = page();
    if (!shownPage) return out;
    const std::function<void(QWidget*, const QString&)> walk = [&](QWidget* widget, const QString& path) {
      out[path] = QRect(widget->mapTo(shownPage, QPoint(0, 0)), widget->size());
      int index = 0;
      for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (!childWidget || childWidget->isHidden() || childWidget->isWindow()) continue;
        walk(childWidget, path + QLatin1Char('/') + QString::fromLatin1(childWidget->metaObject()->className()) +
                              QLatin1Char('#') + QString::number(index++));
      }
    };
    walk(shownPage, QStringLiteral("page"));
    return out;
  }

  // Turns of the event loop that wait for nothing.
  static void turns(int count) {
    for (int i = 0; i < count; ++i) QCoreApplication::processEvents();
  }
};

TEST_F(KeyThemeFrame, TheSwitchDrawsThePageInOneFrameLaidOutAsItStays) {
  openKeyManagement();
  auto* themeButton = shown<QToolButton>(QStringLiteral("themeButton"));
  ASSERT_NE(themeButton, nullptr);
  const KeyManagementDrawerState* loaded = state();
  ASSERT_NE(loaded, nullptr);
  const KeyModel* key = nullptr;
  const KeyDistribution* distribution = nullptr;
  for (const KeyDistribution& d : loaded->distributions)
    for (const KeyModel& k : loaded->keys)
      if (!key && d.belongsTo(k)) key = &k, distribution = &d;
  ASSERT_NE(key, nullptr);
  const KeyModel chosenKey = *key;
  const KeyDistribution chosenDistribution = *distribution;

  struct Case {
    const char* name;
    std::function<void()> show;
    std::function<bool()> shownNow;
  };
  auto& drawerState = container().notifier(keyManagementDrawerProvider(kKeyTenant));
  const std::vector<Case> cases = {
      {"overview of all key sets", [] {}, [&] { return page() && page()->overview(); }},
      {"a key set's summary", [&] { drawerState.selectKey(chosenKey); },
       [&] { return page() && page()->keySummary(); }},
      {"a distribution's form", [&] { drawerState.selectDistribution(chosenDistribution); },
       [&] { return page() && page()->form(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.show();
    ASSERT_TRUE(pumpUntil(c.shownNow));
    turns(5);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(currentTheme().isDark() ? "to light" : "to dark");
      PageFrames frames(themeButton->window(), [&] { return static_cast<QWidget*>(page()); });
      QTest::mouseClick(themeButton, Qt::LeftButton);
      turns(1);  // the turn that paints the window
      ASSERT_TRUE(c.shownNow());
      const std::map<QString, QRect> painted = layoutOfPage();
      turns(5);
      const std::map<QString, QRect> settled = layoutOfPage();
      QStringList moved;
      for (const auto& [path, rect] : settled) {
        const auto it = painted.find(path);
        if (it == painted.end() || it->second != rect) moved << path;
      }
      // The first few of them name the fault.
      EXPECT_TRUE(moved.isEmpty()) << moved.size() << " widgets placed after the switch's frame, e.g.\n"
                                   << moved.mid(0, 5).join(QLatin1Char('\n')).toStdString();
      EXPECT_EQ(painted.size(), settled.size());
      EXPECT_EQ(frames.framesPaintingArea().size(), 1u) << "frames that drew the page";
    }
  }
}

}  // namespace
}  // namespace velmora::test
