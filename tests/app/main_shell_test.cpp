#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>

#include "app/app.h"
#include "app/app_router.h"
#include "app/route_not_found_page.h"
#include "core/config/config.h"
#include "app_road_fixture.h"
#include "core/auth/data/auth_repository.h"
#include "core/auth/providers/auth_provider.h"
#include "core/providers/router_navigation_provider.h"
#include "core/providers/theme_provider.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/services/system/host_messenger.h"
#include "core/services/system/window_control.h"
#include "core/shell/main_navigation.h"
#include "core/shell/main_shell.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/utils/app_time.h"
#include "core/widgets/no_connection_screen.h"
#include "platform/channel/method_channel.h"
#include "platform/router/after_frame.h"
#include "support/fake_backend_fixture.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;

namespace {

using test::run;

// Runs what the event loop has queued, turn after turn, without waiting for time to pass.
void runQueuedTurns() {
  for (int turn = 0; turn < 5; ++turn) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    platform::pumpAfterFrame();
  }
}

const QString kInstallationKey = QStringLiteral("installation_id");

class MainShellRoad : public test::AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    run(storage_->write(kInstallationKey, QStringLiteral("installation-under-test")));
  }
};

MainShell* shellOf(AppRoot* root) {
  return root->app() ? root->app()->findChild<MainShell*>() : nullptr;
}

}  // namespace

// From stored tokens to the shell, across a tenant switch and back, and out again.
TEST_F(MainShellRoad, SignsInFromStoredTokensRestoresTenantTabsAndLogsOut) {
  storeTokensOf(QStringLiteral("anna.muster"));
  QMainWindow window;
  auto* root = new AppRoot(&window);
  window.setCentralWidget(root);
  window.resize(1280, 820);
  window.show();
  platform::ProviderContainer& container = root->container();

  // Automatic sign-in: the shell with its frame, without the login page.
  ASSERT_TRUE(pumpUntil(
      [&] { return shellOf(root) && shellOf(root)->currentPage() == shellOf(root)->framePage(); }, 15000));
  MainShell* shell = shellOf(root);
  platform::Router* router = root->app()->router();
  EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
  EXPECT_TRUE(shell->titleBar()->isVisible());
  EXPECT_FALSE(shell->pageTitleBar()->isVisible());  // one title bar at a time

  // The demo user may use every module in both parishes: six tabs in table order.
  const std::vector<AppTabId> allTabs = {AppTabId::dashboard, AppTabId::members,  AppTabId::events,
                                         AppTabId::documents, AppTabId::worktime, AppTabId::keyManagement};
  EXPECT_EQ(shell->visibleTabs(), allTabs);
  EXPECT_EQ(shell->selectedIndex(), std::optional<int>(0));
  // The rail shows every label whole.
  const auto railButtons = shell->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^navTab_")));
  ASSERT_EQ(railButtons.size(), 6);
  for (const QToolButton* button : railButtons) {
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 8)
        << button->text().toStdString();
  }

  // The branches keep their fixed order.
  const std::vector<std::pair<QString, int>> branches = {
      {"/members", 1},        {"/events", 2},     {"/documents", 3}, {"/worktime", 4},
      {"/key-management", 5}, {"/fullsearch", 6}, {"/dashboard", 0}};
  for (const auto& [location, index] : branches) {
    router->go(location);
    EXPECT_EQ(router->currentBranchIndex(), index) << location.toStdString();
  }
  // The search results select no tab.
  router->go(QStringLiteral("/fullsearch"));
  pumpUntil([&] { return !shell->selectedIndex().has_value(); }, 2000);
  EXPECT_FALSE(shell->selectedIndex().has_value());

  // The live stream is opened after the first frame.
  ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() > 0; }, 10000));

  // Tenant A on the documents tab; tenant B starts on the dashboard; back to A restores documents.
  const int64_t tenantA = *shell->activeTenantId();
  const int64_t tenantB = tenantA == 101 ? 102 : 101;
  shell->onTabSelected(3);
  ASSERT_TRUE(pumpUntil([&] { return router->location() == QStringLiteral("/documents"); }, 3000));
  pumpUntil([&] { return container.read(tenantNavStoreProvider).count(tenantA) > 0; }, 1000);

  container.notifier(sessionManagerProvider).setActiveTenant(tenantB);
  ASSERT_TRUE(pumpUntil(
      [&] {
        return shell->activeTenantId() == tenantB && router->location() == QStringLiteral("/dashboard") &&
               !shell->isRestoring();
      },
      5000));
  EXPECT_EQ(shell->selectedIndex(), std::optional<int>(0));

  container.notifier(sessionManagerProvider).setActiveTenant(tenantA);
  ASSERT_TRUE(pumpUntil(
      [&] {
        return shell->activeTenantId() == tenantA && router->location() == QStringLiteral("/documents") &&
               !shell->isRestoring();
      },
      5000));
  EXPECT_EQ(router->currentBranchIndex(), 3);
  EXPECT_EQ(shell->selectedIndex(), std::optional<int>(3));

  // Change some scope state that the reset must throw away.
  container.notifier(themeControllerProvider).setDark();

  // Logout: tokens gone, installation id kept, inactive signal sent, every provider afresh.
  const auto inactiveBefore = backend().liveMessages(communicator::SYSTEM_ACTION_INACTIVE).size();
  (void)container.notifier(authNotifierProvider).logout();
  ASSERT_TRUE(pumpUntil(
      [&] {
        return root->scope().counter() == 1 && root->app() && root->app()->router() &&
               root->app()->router()->location() == QStringLiteral("/");
      },
      10000));
  EXPECT_TRUE(pumpUntil(
      [&] { return backend().liveMessages(communicator::SYSTEM_ACTION_INACTIVE).size() > inactiveBefore; },
      5000));
  // A store opened afresh reads what is on disk now.
  auto onDisk = std::make_shared<AuthRepository>(
      authRepositoryConfigFromApp(), std::shared_ptr<SecureStorageBase>(SecureStorageFactory::create()));
  EXPECT_FALSE(run(onDisk->getAccessToken()).has_value());
  EXPECT_EQ(run(SecureStorageFactory::create()->read(kInstallationKey)),
            std::optional<QString>(QStringLiteral("installation-under-test")));
  platform::ProviderContainer& fresh = root->container();
  EXPECT_EQ(fresh.read(themeControllerProvider), ThemeMode::system);
  EXPECT_TRUE(fresh.read(tenantNavStoreProvider).empty());
  EXPECT_EQ(shellOf(root), nullptr);
  runQueuedTurns();
  EXPECT_EQ(root->app()->router()->location(), QStringLiteral("/"));
}

// Without stored tokens the login page shows, and the licences shortcut keeps it.
TEST_F(MainShellRoad, SignedOutStartShowsTheLoginPage) {
  QMainWindow window;
  auto* root = new AppRoot(&window);
  window.setCentralWidget(root);
  window.show();
  ASSERT_TRUE(pumpUntil(
      [&] {
        return std::holds_alternative<AuthUnauthenticated>(root->container().read(authNotifierProvider));
      },
      5000));
  runQueuedTurns();
  platform::Router* router = root->app()->router();
  EXPECT_EQ(router->location(), QStringLiteral("/"));
  auto* licenses = window.findChild<QAction*>(QStringLiteral("licensesAction"));
  ASSERT_NE(licenses, nullptr);
  licenses->trigger();
  EXPECT_EQ(root->app()->router()->location(), QStringLiteral("/"));
  EXPECT_EQ(shellOf(root), nullptr);
}

namespace {

// A session that cannot be built; each attempt fails with its own message.
class FailingSession : public SessionManager {
 public:
  explicit FailingSession(std::shared_ptr<int> attempts) : attempts_(std::move(attempts)) {}
  QCoro::Task<SessionModel> build() override {
    const int attempt = ++*attempts_;
    throw std::runtime_error("Keine Verbindung " + std::to_string(attempt));
    co_return SessionModel{};
  }

 private:
  std::shared_ptr<int> attempts_;
};

bool pump(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return condition();
}

}  // namespace

// A session that fails shows the no-connection screen; its retry builds the session again and a
// new failure replaces the screen.
TEST(MainShellNoConnection, FailedSessionShowsTheScreenAndRetryRebuildsIt) {
  auto attempts = std::make_shared<int>(0);
  platform::ProviderContainer container({sessionManagerProvider.overrideWith(
      [attempts] { return std::make_shared<FailingSession>(attempts); })});
  auto shell = std::make_unique<MainShell>(nullptr, &container, [] { return nullptr; });
  shell->resize(1024, 700);
  shell->show();

  ASSERT_TRUE(
      pump([&] { return shell->failurePage() && shell->currentPage() == shell->failurePage(); }, 5000));
  NoConnectionScreen* first = shell->failurePage();
  EXPECT_TRUE(first->error().contains(QStringLiteral("Keine Verbindung 1"))) << first->error().toStdString();
  EXPECT_EQ(*attempts, 1);

  first->retryButton()->click();
  ASSERT_TRUE(pump(
      [&] {
        return *attempts == 2 && shell->currentPage() == shell->failurePage() &&
               shell->failurePage() != first;
      },
      5000));
  EXPECT_TRUE(shell->failurePage()->error().contains(QStringLiteral("Keine Verbindung 2")));
  EXPECT_NE(shell->currentPage(), shell->framePage());
  shell.reset();
  runQueuedTurns();
}

// Without a session the window still has its own title bar: on the no-connection screen the window
// buttons show and drive the window, and a drag on the bar moves it; the frame's own bar then
// takes over (one title bar at a time).
TEST(MainShellNoConnection, TheNoConnectionScreenKeepsTheWindowsButtonsAndDrag) {
  platform::MethodMessenger messenger;
  QStringList calls;
  platform::MethodChannel(QString::fromLatin1(WindowControl::kChannel), messenger)
      .setMethodCallHandler([&](const platform::MethodCall& call) {
        calls << call.method;
        if (call.method == QLatin1String("isMaximized")) return platform::MethodResult::success(false);
        return platform::MethodResult::success();
      });
  HostMessenger::set(&messenger);
  struct Reset {
    ~Reset() { HostMessenger::set(nullptr); }
  } reset;

  auto attempts = std::make_shared<int>(0);
  platform::ProviderContainer container({sessionManagerProvider.overrideWith(
      [attempts] { return std::make_shared<FailingSession>(attempts); })});
  auto shell = std::make_unique<MainShell>(nullptr, &container, [] { return nullptr; });
  shell->resize(1050, 700);
  shell->show();
  ASSERT_TRUE(
      pump([&] { return shell->failurePage() && shell->currentPage() == shell->failurePage(); }, 5000));

  DesktopTitleBar* bar = shell->pageTitleBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(shell->titleBar()->isVisible());
  // Above the screen, across the window's whole width.
  EXPECT_EQ(bar->mapTo(shell.get(), QPoint(0, 0)), QPoint(0, 0));
  EXPECT_EQ(bar->width(), shell->width());
  EXPECT_LE(bar->geometry().bottom(), shell->failurePage()->mapTo(shell.get(), QPoint(0, 0)).y());
  for (QToolButton* button : {bar->closeButton(), bar->minimizeButton(), bar->maximizeButton()})
    EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();

  bar->minimizeButton()->click();
  bar->maximizeButton()->click();
  bar->closeButton()->click();
  const QPoint grip(bar->width() / 2, bar->height() / 2);
  QTest::mousePress(bar, Qt::LeftButton, {}, grip);
  QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(40, 0)), bar->mapToGlobal(QPointF(grip + QPoint(40, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &move);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(40, 0));
  ASSERT_TRUE(pump([&] { return calls.size() >= 5; }, 2000)) << calls.join(", ").toStdString();
  EXPECT_EQ(calls, (QStringList{"minimize", "isMaximized", "maximize", "close", "startDragging"}));
  shell.reset();
  runQueuedTurns();
}

// A location no route knows, asked for inside the shell, shows there: the title bar, the tabs and
// the status bar stay, and the back button and the back keys lead to the page it was asked from.
TEST_F(MainShellRoad, AnUnknownLocationShowsInsideTheShellWithAWayBack) {
  storeTokensOf(QStringLiteral("anna.muster"));
  ASSERT_TRUE(openAppOnTab(AppTabId::documents));
  platform::Router* router = root_->app()->router();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  ASSERT_TRUE(pumpUntil([&] { return router->location() == QStringLiteral("/documents"); }));
  const auto notFound = [&]() -> RouteNotFoundPage* {
    for (RouteNotFoundPage* page : root_->app()->findChildren<RouteNotFoundPage*>())
      if (page->isVisible()) return page;
    return nullptr;
  };
  struct Case {
    const char* name;
    std::function<void(RouteNotFoundPage*)> back;
  } cases[] = {
      {"back button", [](RouteNotFoundPage* page) { QTest::mouseClick(page->backButton(), Qt::LeftButton); }},
      {"Escape", [](RouteNotFoundPage* page) { QTest::keyClick(page, Qt::Key_Escape); }},
      {"Alt+Left", [](RouteNotFoundPage* page) { QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier); }},
      {"Backspace", [](RouteNotFoundPage* page) { QTest::keyClick(page, Qt::Key_Backspace); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    router->go(QStringLiteral("/documents/916/x/y"));
    ASSERT_TRUE(pumpUntil([&] { return notFound() != nullptr; }));
    EXPECT_EQ(notFound()->titleLabel()->text(), QStringLiteral("Seite nicht gefunden"));
    EXPECT_TRUE(notFound()->detailLabel()->text().contains(QStringLiteral("/documents/916/x/y")));
    EXPECT_TRUE(shell()->isVisible());
    EXPECT_TRUE(shell()->titleBar()->isVisible());
    EXPECT_TRUE(shell()->statusBar()->isVisible());
    EXPECT_TRUE(shell()->navigation()->isVisible());
    c.back(notFound());
    ASSERT_TRUE(pumpUntil([&] { return router->location() == QStringLiteral("/documents"); }))
        << router->location().toStdString();
    EXPECT_TRUE(pumpUntil([&] { return notFound() == nullptr; }));
  }
}
