// A parish whose server sends names of a megabyte (appointments, rooms and overlays, folders,
// documents, key sets, projects) against the same parish with its ordinary names, in one run: a
// switch to an already loaded tab until it is painted, and a click on the first row of the tab's
// first list until the answer is shown and painted, cycling through documents, key management,
// work time and events. Target: every interaction under 100 ms, and no slower than with ordinary
// names by more than a few milliseconds. Arguments: 0 ordinary names, 1 names of a megabyte.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTest>

#include <algorithm>
#include <vector>

#include "app/app.h"
#include "core/models/app_tab_id.h"
#include "core/services/grpc/helper/grpc_call.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/shell/main_shell.h"
#include "platform/router/router.h"
#include "support/signed_in_app.h"
#include "testing/fake_backend/data_store.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_backend/huge_names.h"

using namespace velmora;
using velmora::bench::pumpUntil;

namespace {

fake::FakeBackend* gBackend = nullptr;
const std::vector<AppTabId> kTabs = {AppTabId::documents, AppTabId::keyManagement, AppTabId::worktime,
                                     AppTabId::events};

// Until the calls the step started have been answered (the live stream stays open) and the UI
// thread has nothing queued.
void settle(int baseline) {
  pumpUntil([&] { return GrpcCallRegister::openCount() <= baseline && UiDispatcher::queued() == 0; }, 20000);
  QApplication::processEvents();
}

bool selectTab(MainShell* shell, AppRoot* root, AppTabId tab) {
  const std::vector<AppTabId> tabs = shell->visibleTabs();
  const auto found = std::find(tabs.begin(), tabs.end(), tab);
  if (found == tabs.end()) return false;
  shell->onTabSelected(static_cast<int>(found - tabs.begin()));
  return pumpUntil([&] { return root->app()->router()->location().startsWith(appTabLocation(tab)); }, 20000);
}

QAbstractItemView* firstList(QWidget* window) {
  for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>())
    if (view->isVisible() && view->model() && view->model()->rowCount() > 0) return view;
  return nullptr;
}

enum class Step { tabSwitch, firstRowClick };

void runSteps(benchmark::State& state, Step step) {
  static bool enlarged = false;
  if (state.range(0) == 1 && !enlarged) {
    fake::giveHugeNamesOnEveryTab(gBackend->store(), 101, QStringLiteral("Riesig"));
    enlarged = true;
  }
  if (state.range(0) == 0 && enlarged) {
    state.SkipWithError("ordinary names run first");
    return;
  }
  QMainWindow window;
  AppRoot* root = nullptr;
  MainShell* shell = bench::openSignedIn(*gBackend, window, root);
  if (!shell) {
    state.SkipWithError("the shell did not open after signing in");
    return;
  }
  const int baseline = 1;  // the live stream
  // Every tab once, loaded, untimed.
  for (AppTabId tab : kTabs) {
    if (!selectTab(shell, root, tab)) {
      state.SkipWithError("a tab is not permitted");
      return;
    }
    settle(baseline);
    window.grab();
  }
  size_t turn = 0;
  for (auto _ : state) {
    const AppTabId tab = kTabs[turn++ % kTabs.size()];
    if (step == Step::firstRowClick) {
      state.PauseTiming();
      selectTab(shell, root, tab);
      settle(baseline);
      window.grab();
      state.ResumeTiming();
      if (QAbstractItemView* view = firstList(&window)) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
      }
    } else {
      selectTab(shell, root, tab);
    }
    settle(baseline);
    window.repaint();
  }
  root = nullptr;
}

void BM_TabSwitchPainted(benchmark::State& state) { runSteps(state, Step::tabSwitch); }
void BM_FirstRowClickPainted(benchmark::State& state) { runSteps(state, Step::firstRowClick); }

BENCHMARK(BM_TabSwitchPainted)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_FirstRowClickPainted)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_TabSwitchPainted)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_FirstRowClickPainted)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) { return bench::runWithFakeBackend(argc, argv, gBackend); }
