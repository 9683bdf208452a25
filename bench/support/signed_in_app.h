#pragma once
// The whole application signed in to the in-process fake backend, for the benchmarks that measure
// what a user meets on a page.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <variant>

#include "app/app.h"
#include "core/auth/data/auth_repository.h"
#include "core/auth/providers/auth_provider.h"
#include "core/config/config.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/utils/app_time.h"
#include "modules/search/presentation/search_hit_list.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "platform/time/clock.h"
#include "testing/fake_backend/fake_backend.h"

namespace velmora::bench {

// Runs the event loop until `condition` holds. The loop sleeps while there is nothing to do, as the
// application's own loop does: a loop that polls without waiting would count its own turning, while
// the backend works, as the UI thread's processor time. The short timer wakes it for conditions
// that change without an event on this thread.
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  QTimer wake;
  wake.start(5);
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Opens the application in `window` (1280 × 820) with no tokens stored and waits for the sign-in page.
inline void openSignedOut(fake::FakeBackend& backend, QMainWindow& window, AppRoot*& root) {
  AppTime::initialize();
  AppConfig::install(AppConfig{backend.authBaseUrl(), backend.restBaseUrl(), QStringLiteral("127.0.0.1"),
                               backend.grpcPort(), QStringLiteral("Velmora DEV"), QStringLiteral("1.0.0"),
                               true});
  auto stored = std::make_shared<AuthRepository>(
      authRepositoryConfigFromApp(), std::shared_ptr<SecureStorageBase>(SecureStorageFactory::create()));
  QCoro::waitFor(stored->clearTokens());
  root = new AppRoot(&window);
  window.setCentralWidget(root);
  window.resize(1280, 820);
  window.show();
  pumpUntil(
      [&] {
        return std::holds_alternative<AuthUnauthenticated>(root->container().read(authNotifierProvider));
      },
      10000);
}

// Stores the user's tokens (as after the confirmation) through the scope's own repository — a store
// object reads its file only once — and waits for the shell's frame; the shell, or null.
inline MainShell* signIn(fake::FakeBackend& backend, AppRoot* root,
                         const QString& user = QStringLiteral("anna.muster")) {
  auto repository = root->container().read(authRepositoryProvider);
  QCoro::waitFor(repository->saveTokens(QString::fromLatin1(backend.refreshTokenFor(user)),
                                        QString::fromLatin1(backend.accessTokenFor(user))));
  root->container().invalidate(authNotifierProvider);
  MainShell* shell = nullptr;
  const bool signedIn = pumpUntil(
      [&] {
        shell = root->app() ? root->app()->findChild<MainShell*>() : nullptr;
        return shell && shell->currentPage() == shell->framePage();
      },
      20000);
  return signedIn ? shell : nullptr;
}

// Both: the application signed in; the shell, or null when it did not open.
inline MainShell* openSignedIn(fake::FakeBackend& backend, QMainWindow& window, AppRoot*& root,
                               const QString& user = QStringLiteral("anna.muster")) {
  openSignedOut(backend, window, root);
  return signIn(backend, root, user);
}

// The title bar's search box once it takes input (and `alsoReady` holds), focused, with the
// application clock on `clock` (the typing pause passes when the benchmark says so) and
// `firstLetters` typed in until its panel shows; null when the box did not get ready.
inline SearchPanelOverlay* readySearchBox(QMainWindow& window, MainShell* shell, platform::FakeClock& clock,
                                          const QString& firstLetters,
                                          const std::function<bool()>& alsoReady = {}) {
  SearchPanelOverlay* box = nullptr;
  if (!pumpUntil(
          [&] {
            box = shell->titleBar()->findChild<SearchPanelOverlay*>();
            return box && box->isEnabled() && box->inputKey() && box->isReady() && (!alsoReady || alsoReady());
          },
          20000))
    return nullptr;
  window.activateWindow();
  AppTime::setClock(&clock);
  box->input()->setFocus(Qt::ShortcutFocusReason);
  QTest::keyClicks(box->input(), firstLetters);
  pumpUntil([&] { return box->panel() != nullptr; }, 5000);
  return box;
}

// Back to the first letter typed: its panel (recent searches) settles, untimed.
inline void backToFirstLetter(SearchPanelOverlay* box) {
  QTest::keyClick(box->input(), Qt::Key_Backspace);
  pumpUntil([&] { return box->input()->text().size() == 1 && !box->topResults(); }, 5000);
  QApplication::processEvents();
}

// Shows `tab` in the shell as a click on its rail entry does; false when the user may not see it.
inline bool selectTab(MainShell* shell, AppTabId tab) {
  const std::vector<AppTabId> tabs = shell->visibleTabs();
  const auto found = std::find(tabs.begin(), tabs.end(), tab);
  if (found == tabs.end()) return false;
  shell->onTabSelected(static_cast<int>(found - tabs.begin()));
  return true;
}

// A benchmark program's main: an offscreen application with settings of its own and the fake backend
// running (its address in `backendSlot`) while the benchmarks run.
inline int runWithFakeBackend(int argc, char** argv, fake::FakeBackend*& backendSlot) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication::setOrganizationName(QStringLiteral("Velmora"));
  QApplication::setApplicationName(QStringLiteral("Velmora Duza Bench"));
  QApplication app(argc, argv);
  fake::FakeBackend backend;
  backend.start();
  backendSlot = &backend;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  backend.stop();
  backendSlot = nullptr;
  return 0;
}

}  // namespace velmora::bench
