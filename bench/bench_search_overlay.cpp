// From a keystroke in the title bar's search box to the panel painted with the quick results, on a
// tenant of 10,000 persons, signed in to the in-process fake backend on the members tab (the box
// searches persons). The typing pause runs on a virtual clock and is skipped; the backend's own
// time is left out: while the backend answers, the UI thread does not run, and the clock restarts
// when the answer waits on the UI thread. The target is under 16 ms per keystroke.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QThread>

#include <algorithm>

#include "app/app.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/utils/app_time.h"
#include "modules/search/presentation/search_hit_list.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "platform/time/clock.h"
#include "support/signed_in_app.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_backend/member_actions.h"

using namespace velmora;
using velmora::bench::pumpUntil;

namespace {

constexpr int kTenant = 101;
constexpr int kPersons = 10000;
constexpr int kGroup = 950;

fake::FakeBackend* gBackend = nullptr;

void BM_KeystrokeToQuickResultsPainted(benchmark::State& state) {
  fake::FakeBackend& backend = *gBackend;
  fake::fillTenantWithGeneratedPersons(backend.store(), kTenant, kGroup, kPersons, 500000);
  AppTime::initialize();
  platform::FakeClock clock(QDateTime::currentDateTimeUtc());
  QMainWindow window;
  AppRoot* root = nullptr;
  MainShell* shell = bench::openSignedIn(backend, window, root);
  if (!shell) {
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
  SearchPanelOverlay* box = bench::readySearchBox(window, shell, clock, QStringLiteral("Ma"), [&] {
    return root->app()->router()->location().startsWith(QStringLiteral("/members"));
  });
  if (!box) {
    state.SkipWithError("the search box did not get ready");
    return;
  }
  QLineEdit* input = box->input();
  // Each turn goes back to the first letter and types a second one that gives hits among the
  // generated names ("Me", "Mo", "Mi", ...): each keystroke is a new query.
  const QString seconds = QStringLiteral("eoia");
  int turn = 0;
  size_t hits = 0;
  for (auto _ : state) {
    bench::backToFirstLetter(box);
    const QString letter = seconds.mid(turn++ % seconds.size(), 1);

    QElapsedTimer timer;
    timer.start();
    QTest::keyClicks(input, letter);
    QApplication::processEvents();  // the spinner painted
    qint64 clientNs = timer.nsecsElapsed();

    // The pause passes on the virtual clock and the request leaves; the backend answers while the
    // UI thread waits, untimed.
    // Calls open for good (the live stream) are the baseline; the search's call comes on top.
    const int baseline = GrpcCallRegister::openCount();
    clock.advance(250);
    pumpUntil([&] { return GrpcCallRegister::openCount() > baseline || box->topResults(); }, 5000);
    QElapsedTimer backendTime;
    backendTime.start();
    while (GrpcCallRegister::openCount() > baseline && backendTime.elapsed() < 10000) QThread::usleep(200);

    timer.restart();
    const bool shown =
        pumpUntil([&] { return box->topResults() && !box->topResults()->hits().empty(); }, 5000);
    if (box->panel()) box->panel()->repaint();
    clientNs += timer.nsecsElapsed();
    if (!shown) {
      state.SkipWithError("no quick results");
      break;
    }
    hits = box->topResults()->hits().size();
    state.SetIterationTime(static_cast<double>(clientNs) / 1e9);
  }
  state.counters["hits"] = static_cast<double>(hits);
  AppTime::setClock(nullptr);
}
BENCHMARK(BM_KeystrokeToQuickResultsPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithFakeBackend(argc, argv, gBackend);
}
