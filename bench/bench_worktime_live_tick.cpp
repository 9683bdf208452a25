// What an open live capture costs each second: the one-second tick of the work-time entries tab
// with a running recording (durations, rings, layout and paint of the page), signed in to the demo
// parish of the in-process fake backend. The target is under 2 ms per tick.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

#include <QPushButton>
#include "app/app.h"
#include "core/auth/data/auth_repository.h"
#include "core/auth/providers/auth_provider.h"
#include "core/config/config.h"
#include "core/providers/boot_providers.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/main_shell.h"
#include "core/utils/app_time.h"
#include "modules/worktime/presentation/widgets/worktime_live_controls.h"
#include "modules/worktime/presentation/work_input_live/worktime_input_live_page.h"
#include "platform/time/clock.h"
#include "support/signed_in_app.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;
using velmora::bench::pumpUntil;

namespace {

// Points at the backend that runWithFakeBackend starts in main and resets to null once the
// benchmarks end, so the benchmark below works only when run through that call.
fake::FakeBackend* gBackend = nullptr;

void BM_WorktimeLiveTick(benchmark::State& state) {
  fake::FakeBackend& backend = *gBackend;
  AppTime::initialize();
  // Installed as the application clock, this fake clock lets every iteration move time forward by
  // exactly one second without waiting for it.
  platform::FakeClock clock(QDateTime(QDate(2025, 3, 26), QTime(9, 0), Qt::UTC));
  AppTime::setClock(&clock);
  QMainWindow window;
  AppRoot* root = nullptr;
  MainShell* shell = bench::openSignedIn(backend, window, root);
  // openSignedIn returns null when the shell's frame page did not appear within its wait, and the
  // benchmark then skips with an error instead of measuring a half-open application.
  const bool signedIn = shell != nullptr;
  if (!signedIn) {
    state.SkipWithError("the shell did not open after signing in");
    return;
  }
  root->container().notifier(sessionManagerProvider).setActiveTenant(101);
  // The tenant switch lands through the event loop, so it is polled; the wait's result is not
  // checked, and a failed switch shows up below as a missing tab or live capture.
  pumpUntil([&] { return shell->activeTenantId() == 101; }, 10000);
  const std::vector<AppTabId> tabs = shell->visibleTabs();
  const auto worktime = std::find(tabs.begin(), tabs.end(), AppTabId::worktime);
  if (worktime == tabs.end()) {
    state.SkipWithError("the work-time tab is not permitted");
    return;
  }
  // The shell takes the tab's position among the visible tabs, as selectTab in the support header
  // does.
  shell->onTabSelected(static_cast<int>(worktime - tabs.begin()));
  WorkingInputLiveContent* live = nullptr;
  const bool ready = pumpUntil(
      [&] {
        // All matching pages are scanned, since some may be hidden; waiting for an enabled main
        // button makes sure the click below can start the recording.
        for (auto* content : root->findChildren<WorkingInputLiveContent*>())
          if (content->isVisible() && content->controls() && content->controls()->mainButton()->isEnabled())
            live = content;
        return live != nullptr;
      },
      20000);
  if (!ready) {
    state.SkipWithError("the live capture did not show");
    return;
  }
  QTest::mouseClick(live->controls()->mainButton(), Qt::LeftButton);
  // The main button's text turning to "Pause" is taken as the sign that the recording runs.
  if (!pumpUntil([&] { return live->controls()->mainButton()->text() == QStringLiteral("Pause"); }, 10000)) {
    state.SkipWithError("the recording did not start");
    return;
  }
  // One full paint before timing, so the first measured tick does not pay for the page's first
  // painting.
  window.repaint();

  for (auto _ : state) {
    // Each tick then sees a recording one second longer; after the 200 iterations the recording
    // has run for 200 seconds of fake time.
    clock.setNow(clock.now().addSecs(1));
    live->tick();
    // Delivering the posted layout requests now puts the layout work inside the timed iteration,
    // followed by a synchronous repaint.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    live->repaint();
  }
  // Clearing the stored tokens leaves the next run signed out, and the clock is removed before the
  // local FakeClock is destroyed.
  QCoro::waitFor(root->container().read(authRepositoryProvider)->clearTokens());
  AppTime::setClock(nullptr);
}
BENCHMARK(BM_WorktimeLiveTick)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithFakeBackend(argc, argv, gBackend);
}
