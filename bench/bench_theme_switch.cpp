// What a theme switch costs the user: from picking the other theme to the repainted window, with
// the members tab open (group tree, member list), signed in to the demo parish of the in-process
// fake backend. The target is under 150 ms per switch.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QStandardPaths>

#include <algorithm>

#include "app/app.h"
#include "core/auth/data/auth_repository.h"
#include "core/auth/providers/auth_provider.h"
#include "core/config/config.h"
#include "core/providers/theme_provider.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/shell/main_shell.h"
#include "core/utils/app_time.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "support/signed_in_app.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;
using velmora::bench::pumpUntil;

namespace {

fake::FakeBackend* gBackend = nullptr;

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

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithFakeBackend(argc, argv, gBackend);
}
