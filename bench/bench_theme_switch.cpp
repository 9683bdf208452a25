// What a theme switch costs the user: from picking the other theme to the repainted window, with
// the members tab open (group tree, member list), signed in to the demo parish of the in-process
// fake backend. The target is under 150 ms per switch.
//
// BM_ThemeButtonOnEveryTab clicks the title bar's theme button on each tab of the signed-in window
// (and on the keys tab also with a key set's summary shown, and with a distribution's form) and counts the frames the window paints until it is quiet again (target: one frame, the last
// under 100 ms after the click; frames that paint only the status bar, whose connection dot
// blinks on every heartbeat, are counted apart), against one repaint of the same window on the
// same tab as the reference of the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPixmap>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "app/app.h"
#include "core/auth/data/auth_repository.h"
#include "core/auth/providers/auth_provider.h"
#include "core/config/config.h"
#include "core/providers/theme_provider.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/shell/main_shell.h"
#include "core/utils/app_time.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "support/signed_in_app.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;
using velmora::bench::pumpUntil;

namespace {

fake::FakeBackend* gBackend = nullptr;
constexpr int64_t kTenant = 101;  // the demo parish the user signs in to

void BM_ThemeSwitchWithMembersOpen(benchmark::State& state) {
  fake::FakeBackend& backend = *gBackend;
  AppTime::initialize();
  QMainWindow window;
  AppRoot* root = nullptr;
  MainShell* shell = bench::openSignedIn(backend, window, root);
  const bool signedIn = shell != nullptr;
  if (!signedIn) {
    state.SkipWithError("the shell did not open after signing in");
    return;
  }
  const std::vector<AppTabId> tabs = shell->visibleTabs();
  const auto members = std::find(tabs.begin(), tabs.end(), AppTabId::members);
  if (members == tabs.end()) {
    state.SkipWithError("the members tab is not permitted");
    return;
  }
  shell->onTabSelected(static_cast<int>(members - tabs.begin()));
  const bool listShown = pumpUntil(
      [&] {
        for (auto* view : root->findChildren<MembersResultView*>())
          if (view->isVisible() && view->resultView()->rowCount() > 0) return true;
        return false;
      },
      20000);
  if (!listShown) {
    state.SkipWithError("the member list did not show");
    return;
  }
  window.repaint();

  // With VELMORA_THEME_SCREENSHOTS set to a folder, the window is saved there in both themes first.
  const QString shots = qEnvironmentVariable("VELMORA_THEME_SCREENSHOTS");
  if (!shots.isEmpty()) {
    for (const bool shotDark : {false, true}) {
      root->container()
          .notifier(themeControllerProvider)
          .setMode(shotDark ? ThemeMode::dark : ThemeMode::light);
      root->container().flush();
      QCoreApplication::processEvents();
      window.grab().save(shots +
                         (shotDark ? QStringLiteral("/theme-dark.png") : QStringLiteral("/theme-light.png")));
    }
    root->container().notifier(themeControllerProvider).setMode(ThemeMode::light);
    root->container().flush();
    QCoreApplication::processEvents();
  }

  bool dark = false;
  for (auto _ : state) {
    dark = !dark;
    root->container().notifier(themeControllerProvider).setMode(dark ? ThemeMode::dark : ThemeMode::light);
    root->container().flush();
    QCoreApplication::processEvents();
    window.repaint();
  }
  root->container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  root->container().flush();
  QCoro::waitFor(root->container().read(authRepositoryProvider)->clearTokens());
}
BENCHMARK(BM_ThemeSwitchWithMembersOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

// Records when each frame of a window was finished: its update request paints it and puts it on
// screen. A frame that paints nothing but the status bar (its connection dot blinks on every
// heartbeat, every few seconds, whatever else happens) is counted on its own.
class FrameClock final : public QObject {
 public:
  explicit FrameClock(QWidget* window) : window_(window) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~FrameClock() override { QCoreApplication::instance()->removeEventFilter(this); }
  void start() {
    frames_.clear();
    statusBarFrames_ = 0;
    clock_.start();
  }
  const std::vector<double>& frames() const { return frames_; }
  int statusBarFrames() const { return statusBarFrames_; }
  double sinceStartMs() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == window_ && event->type() == QEvent::UpdateRequest && clock_.isValid() && !inFrame_) {
      inFrame_ = true;
      paintedBeyondStatusBar_ = false;
      QCoreApplication::sendEvent(window_, event);  // paint and flush it now, then note the time
      inFrame_ = false;
      if (paintedBeyondStatusBar_)
        frames_.push_back(sinceStartMs());
      else
        ++statusBarFrames_;
      return true;
    }
    if (inFrame_ && event->type() == QEvent::Paint && object->isWidgetType() &&
        !inStatusBar(static_cast<QWidget*>(object), static_cast<QPaintEvent*>(event)->rect()))
      paintedBeyondStatusBar_ = true;
    return false;
  }

 private:
  // Whether the painted rectangle of `widget` lies within the status bar (the widgets beneath
  // it paint its background too).
  bool inStatusBar(QWidget* widget, const QRect& painted) const {
    const QWidget* bar = window_->findChild<QWidget*>(QStringLiteral("appStatusBar"));
    if (!bar || !bar->isVisible() || widget->window() != window_) return false;
    const QRect barRect(bar->mapTo(window_, QPoint(0, 0)), bar->size());
    return barRect.contains(QRect(widget->mapTo(window_, painted.topLeft()), painted.size()));
  }

  QWidget* window_;
  QElapsedTimer clock_;
  std::vector<double> frames_;
  int statusBarFrames_ = 0;
  bool inFrame_ = false;
  bool paintedBeyondStatusBar_ = false;
};

void BM_ThemeButtonOnEveryTab(benchmark::State& state) {
  fake::FakeBackend& backend = *gBackend;
  AppTime::initialize();
  QMainWindow window;
  AppRoot* root = nullptr;
  MainShell* shell = bench::openSignedIn(backend, window, root);
  if (!shell) {
    state.SkipWithError("the shell did not open after signing in");
    return;
  }
  QToolButton* themeButton = nullptr;
  for (auto* button : root->findChildren<QToolButton*>(QStringLiteral("themeButton")))
    if (button->isVisible()) themeButton = button;
  if (!themeButton) {
    state.SkipWithError("no theme button");
    return;
  }
  FrameClock clock(&window);
  // The window is quiet when no frame came for this long.
  constexpr int kQuietMs = 400;
  const auto settle = [&] {
    double last = clock.sinceStartMs();
    size_t seen = clock.frames().size();
    while (clock.sinceStartMs() - last < kQuietMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (clock.frames().size() != seen) {
        seen = clock.frames().size();
        last = clock.sinceStartMs();
      }
    }
  };
  const std::vector<AppTabId> tabs = shell->visibleTabs();
  const size_t tabCount = tabs.size();
  double worstLastFrameMs = 0;
  double worstRatio = 0;
  size_t mostFrames = 0;
  // The tab as it shows now: the theme button clicked once, the frames counted until it is quiet.
  const auto measureThemeClick = [&](const std::string& name) {
    clock.start();
    pumpUntil([] { return false; }, 1500);  // the tab loads its data
    settle();
    // The reference: one repaint of the window as it is.
    QElapsedTimer one;
    one.start();
    window.repaint();
    const double oneRepaintMs = static_cast<double>(one.nsecsElapsed()) / 1e6;
    clock.start();
    QTest::mouseClick(themeButton, Qt::LeftButton);
    settle();
    const std::vector<double> frames = clock.frames();
    const double lastFrame = frames.empty() ? -1 : frames.back();
    state.counters[name + "frames"] = static_cast<double>(frames.size());
    state.counters[name + "status_bar_frames"] = clock.statusBarFrames();
    state.counters[name + "last_frame_ms"] = lastFrame;
    state.counters[name + "one_repaint_ms"] = oneRepaintMs;
    worstLastFrameMs = std::max(worstLastFrameMs, lastFrame);
    worstRatio = std::max(worstRatio, lastFrame / std::max(oneRepaintMs, 0.001));
    mostFrames = std::max(mostFrames, frames.size());
  };
  for (auto _ : state) {
    for (size_t tab = 0; tab < tabCount; ++tab) {
      shell->onTabSelected(static_cast<int>(tab));
      measureThemeClick(std::string("tab") + std::to_string(tab) + "_");
    }
    // The keys tab also with a key set's summary shown, and with the form of one of its
    // distributions.
    const auto keys = std::find(tabs.begin(), tabs.end(), AppTabId::keyManagement);
    if (keys == tabs.end()) continue;
    shell->onTabSelected(static_cast<int>(keys - tabs.begin()));
    auto& drawer = root->container().notifier(keyManagementDrawerProvider(kTenant));
    const auto loaded = root->container().read(keyManagementDrawerProvider(kTenant));
    const KeyManagementDrawerState* shown = loaded.valueOrNull();
    const KeyModel* key = nullptr;
    const KeyDistribution* lent = nullptr;
    if (shown) {
      for (const KeyDistribution& d : shown->distributions)
        for (const KeyModel& k : shown->keys)
          if (!key && d.belongsTo(k)) key = &k, lent = &d;
    }
    if (!key) {
      state.SkipWithError("no key set with a distribution on the keys tab");
      return;
    }
    const KeyDistribution distribution = *lent;
    drawer.selectKey(*key);
    measureThemeClick("keys_summary_");
    drawer.selectDistribution(distribution);
    measureThemeClick("keys_form_");
  }
  state.counters["tabs"] = static_cast<double>(tabCount);
  state.counters["worst_last_frame_ms"] = worstLastFrameMs;
  state.counters["worst_ratio_to_one_repaint"] = worstRatio;
  state.counters["most_frames"] = static_cast<double>(mostFrames);
  state.counters["under_100_ms_in_one_frame"] = worstLastFrameMs < 100 && mostFrames == 1 ? 1 : 0;
  root->container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  root->container().flush();
  QCoro::waitFor(root->container().read(authRepositoryProvider)->clearTokens());
}
BENCHMARK(BM_ThemeButtonOnEveryTab)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithFakeBackend(argc, argv, gBackend);
}
