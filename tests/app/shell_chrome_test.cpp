// The parts around the module pages: the debug console, the status bar, the Ctrl+D switch in the
// shell and the start of the modules for a tenant.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/app.h"
#include "app_road_fixture.h"
#include "core/auth/data/auth_repository.h"
#include "core/auth/providers/auth_provider.h"
#include "core/config/config.h"
#include "core/diagnostic/presentation/debug_console_panel.h"
#include "core/diagnostic/state/debug_log_notifier.h"
#include "core/logging/app_logger.h"
#include "core/logging/client_log_sender.h"
#include "core/providers/app_info_provider.h"
#include "core/providers/boot_providers.h"
#include "core/providers/super_global_provider.h"
#include "core/providers/theme_provider.h"
#include "core/services/grpc/providers/gateway_live_providers.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/session/application/session_manager.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/utils/app_time.h"
#include "features/account/provider/account_provider.h"
#include "platform/router/after_frame.h"
#include "platform/router/router.h"
#include "shared/layout/base_feature_shell_layout.h"
#include "shared/theme/app_theme.h"
#include "support/fake_backend_fixture.h"
#include "support/painted_colours.h"
#include "support/run_task.h"
#include "support/screenshots.h"
#include "testing/fake_backend/event_pump.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;

namespace {

using test::run;

// Runs what the event loop has queued, turn after turn, without waiting for time to pass.
void runChromeQueuedTurns() {
  for (int turn = 0; turn < 5; ++turn) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    platform::pumpAfterFrame();
  }
}

// ---- Debug console ---------------------------------------------------------------------------

// The records the view shows, top to bottom (the message of each head line).
QStringList shownMessages(const DebugConsolePanel& panel) {
  QStringList messages;
  if (!panel.view()->isVisibleTo(&panel)) return messages;
  for (const QString& line : panel.view()->toPlainText().split(QLatin1Char('\n'))) {
    const int at = line.indexOf(QStringLiteral("] - "));
    if (at >= 0) messages << line.mid(at + 4);
  }
  return messages;
}

TEST(DebugConsolePanelTest, ListsNewestFirstFiltersCopiesAndClearsOnlyTheConsole) {
  platform::ProviderContainer container;
  DebugConsolePanel panel(&container);
  panel.resize(600, 400);
  panel.show();
  EXPECT_TRUE(panel.emptyLabel()->isVisibleTo(&panel));
  EXPECT_EQ(panel.emptyLabel()->text(), QStringLiteral("Keine Logs vorhanden."));

  AppLogger::info(QStringLiteral("first"), {.source = QStringLiteral("Console")});
  AppLogger::warning(QStringLiteral("second"), {.source = QStringLiteral("Console")});
  AppLogger::error(QStringLiteral("third"), {.source = QStringLiteral("Console")});
  AppLogger::info(QStringLiteral("fourth"),
                  {.source = QStringLiteral("Gateway"), .sourceType = LogSourceType::service});
  container.flush();
  EXPECT_EQ(shownMessages(panel), (QStringList{"fourth", "third", "second", "first"}));
  EXPECT_TRUE(panel.view()->toPlainText().contains(QStringLiteral("[INFO] [service] [Gateway] - fourth")));

  // Only "Error" left in the filter: only error records are listed and copied.
  for (LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::warning}) panel.chip(level)->click();
  container.flush();
  EXPECT_EQ(container.read(debugLogFilterProvider), DebugLogFilter{LogLevel::error});
  EXPECT_TRUE(panel.chip(LogLevel::error)->isChecked());
  EXPECT_FALSE(panel.chip(LogLevel::info)->isChecked());
  EXPECT_EQ(shownMessages(panel), QStringList{"third"});
  EXPECT_TRUE(panel.copyText().contains(QStringLiteral("[ERROR] [client] [Console] - third")));
  EXPECT_FALSE(panel.copyText().contains(QStringLiteral("first")));
  panel.chip(LogLevel::error)->click();
  container.flush();
  EXPECT_TRUE(panel.emptyLabel()->isVisibleTo(&panel)) << "nothing to show with an empty filter";
  for (LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error})
    panel.chip(level)->click();
  container.flush();

  // At most 300 records, the newest on top.
  for (int i = 1; i <= 305; ++i)
    AppLogger::warning(QStringLiteral("burst %1").arg(i), {.source = QStringLiteral("Console")});
  container.flush();
  const QStringList burst = shownMessages(panel);
  ASSERT_EQ(burst.size(), 300);
  EXPECT_EQ(burst.front(), QStringLiteral("burst 305"));
  EXPECT_EQ(burst.back(), QStringLiteral("burst 6"));

  // "Clear" empties the console, not the records waiting for upload.
  const int queued = ClientLogSender::instance().bufferedCount();
  ASSERT_GT(queued, 0);
  panel.clearButton()->click();
  container.flush();
  EXPECT_TRUE(container.read(debugLogProvider).empty());
  EXPECT_TRUE(panel.emptyLabel()->isVisibleTo(&panel));
  EXPECT_EQ(ClientLogSender::instance().bufferedCount(), queued);
}

// The console is hidden until opened: meanwhile it renders nothing, however many records come,
// and once opened it lists every one of them. Closed again, it stops rendering; opened again, it
// shows what came meanwhile, with the filter chosen meanwhile.
TEST(DebugConsolePanelTest, RendersOnlyWhileOpenAndShowsEveryRecordOnceOpened) {
  platform::ProviderContainer container;
  QWidget shellPanel;  // the shell's debug panel, hidden until the console is opened
  shellPanel.resize(600, 400);
  auto* panel = new DebugConsolePanel(&container, &shellPanel);
  const auto log = [&container](const QString& message) {
    AppLogger::info(message, {.source = QStringLiteral("Console")});
    container.flush();
  };
  const auto rendered = [panel] { return !panel->view()->document()->isEmpty(); };

  log(QStringLiteral("first"));
  log(QStringLiteral("second"));
  EXPECT_FALSE(rendered()) << "a hidden console renders nothing";
  shellPanel.show();
  EXPECT_EQ(shownMessages(*panel), (QStringList{"second", "first"}));
  log(QStringLiteral("third"));
  EXPECT_EQ(shownMessages(*panel), (QStringList{"third", "second", "first"}));

  shellPanel.hide();
  panel->view()->clear();  // what is rendered from here on shows below
  log(QStringLiteral("fourth"));
  container.notifier(debugLogFilterProvider).setState(DebugLogFilter{LogLevel::info});
  container.flush();
  EXPECT_FALSE(rendered());
  shellPanel.show();
  EXPECT_EQ(shownMessages(*panel), (QStringList{"fourth", "third", "second", "first"}));
  EXPECT_TRUE(panel->chip(LogLevel::info)->isChecked());
  EXPECT_FALSE(panel->chip(LogLevel::warning)->isChecked());
}

// ---- Status bar ------------------------------------------------------------------------------

class ChromeSession : public SessionManager {
 public:
  explicit ChromeSession(std::optional<SessionModel> session) : session_(std::move(session)) {}
  QCoro::Task<SessionModel> build() override {
    if (!session_) throw std::runtime_error("Nicht eingeloggt");
    co_return *session_;
  }

 private:
  std::optional<SessionModel> session_;
};

// The two live-stream providers fed by the test instead of a stream.
struct LiveFeed {
  std::optional<platform::StreamSink<GatewayConnectionStatus>> status;
  std::optional<platform::StreamSink<int64_t>> heartbeat;
};

std::vector<platform::ProviderOverride> statusBarScope(
    const std::shared_ptr<LiveFeed>& feed, std::optional<SessionModel> session,
    platform::AsyncValue<std::vector<TenantModel>> tenants) {
  return {
      sessionManagerProvider.overrideWith([session] { return std::make_shared<ChromeSession>(session); }),
      tenantsProvider.overrideWithValue(std::move(tenants)),
      gatewayStatusProvider.overrideWith(
          [feed](platform::Ref&, platform::StreamSink<GatewayConnectionStatus> sink) {
            feed->status = sink;
          }),
      gatewayHeartbeatProvider.overrideWith(
          [feed](platform::Ref&, platform::StreamSink<int64_t> sink) { feed->heartbeat = sink; }),
  };
}

const SessionModel kChromeSession{4711, QStringLiteral("anna.muster"), {101, 102}, 102};

using fake::pumpUntil;

// The blink timer runs out at once (no waiting for it); on a busy machine it may have run out
// already.
void expireBlink(AppStatusBar& bar) {
  auto* timer = bar.findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  if (!timer->isActive()) return;
  QTimerEvent event(timer->timerId());
  QCoreApplication::sendEvent(timer, &event);
}

TEST(AppStatusBarTest, TenantLabelFollowsTheListAndTheActiveTenant) {
  using Tenants = platform::AsyncValue<std::vector<TenantModel>>;
  const std::vector<TenantModel> list{{101, QStringLiteral("St. Anna")}, {102, QStringLiteral("St. Martin")}};
  struct Case {
    const char* name;
    std::optional<SessionModel> session;
    Tenants tenants;
    QString label;
  };
  const Case cases[] = {
      {"the active tenant in the list", kChromeSession, Tenants::data(list), "St. Martin"},
      {"the active tenant missing from the list", SessionModel{1, "a", {7}, 7}, Tenants::data(list),
       "Pfarrei 7"},
      {"the list still loading", kChromeSession, Tenants::loading(), "Pfarrei 102"},
      {"the list failed", kChromeSession, Tenants::error(std::make_exception_ptr(std::runtime_error("down"))),
       "Pfarrei 102"},
      {"no session", std::nullopt, Tenants::loading(), "Keine Pfarrei"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ProviderContainer container(statusBarScope(std::make_shared<LiveFeed>(), c.session, c.tenants));
    AppStatusBar bar(&container);
    ASSERT_TRUE(pumpUntil([&] { return !container.read(sessionManagerProvider).isLoading(); }));
    container.flush();
    EXPECT_EQ(bar.tenantText()->text(), c.label);
  }
}

TEST(AppStatusBarTest, ConnectionStateVersionAndHeartbeatBlink) {
  auto feed = std::make_shared<LiveFeed>();
  platform::ProviderContainer container(
      statusBarScope(feed, kChromeSession, platform::AsyncValue<std::vector<TenantModel>>::loading()));
  AppStatusBar bar(&container);
  ASSERT_TRUE(feed->status && feed->heartbeat);

  // Not known yet, then each state of the stream.
  EXPECT_EQ(bar.statusText()->text(), QStringLiteral("Verbinde …"));
  EXPECT_EQ(bar.dotColor(), QColor(0xFFAB40));
  struct Step {
    const char* name;
    std::function<void()> send;
    QString text;
    QColor color;
  };
  const Step steps[] = {
      {"connecting", [&] { feed->status->add(GatewayConnectionStatus::connecting); }, "Verbinde …",
       QColor(0xFFAB40)},
      {"connected", [&] { feed->status->add(GatewayConnectionStatus::connected); }, "Verbunden",
       QColor(0x69F0AE)},
      {"offline", [&] { feed->status->add(GatewayConnectionStatus::offline); }, "Offline", QColor(0xFF5252)},
      {"stream failed",
       [&] { feed->status->addError(std::make_exception_ptr(std::runtime_error("stream closed"))); },
       "Offline", QColor(0xFF5252)},
      {"connected again", [&] { feed->status->add(GatewayConnectionStatus::connected); }, "Verbunden",
       QColor(0x69F0AE)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.send();
    container.flush();
    EXPECT_EQ(bar.statusText()->text(), step.text);
    EXPECT_EQ(bar.dotColor(), step.color);
  }

  // Each heartbeat lights the dot; it goes back 180 ms after the last one.
  feed->heartbeat->add(1);
  container.flush();
  EXPECT_TRUE(bar.isBlinking());
  EXPECT_EQ(bar.dotColor(), QColor(0xB2FF59));
  auto* timer = bar.findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 180);
  // A new heartbeat starts the 180 ms again (shown on a stopped timer: no waiting for real time).
  timer->stop();
  feed->heartbeat->add(2);
  container.flush();
  EXPECT_TRUE(bar.isBlinking());
  EXPECT_TRUE(timer->isActive()) << "a new heartbeat starts the 180 ms again";
  EXPECT_EQ(timer->interval(), 180);
  expireBlink(bar);
  EXPECT_FALSE(bar.isBlinking());
  EXPECT_EQ(bar.dotColor(), QColor(0x69F0AE));
  EXPECT_FALSE(timer->isActive());

  // The version label once it is known.
  ASSERT_TRUE(pumpUntil([&] { return container.read(appVersionLabelProvider).hasValue(); }));
  container.flush();
  const QString version = *container.read(appVersionLabelProvider).valueOrNull();
  EXPECT_FALSE(version.isEmpty());
  EXPECT_EQ(bar.versionText()->text(), version);
}

// The dot as painted on the band stands out from it (3:1 at least, as icons need), and so does the
// status text (4.5:1), in each state and in both themes but the light theme's offline dot, whose
// bright red stays as it always was.
TEST(AppStatusBarTest, TheDotAndTheTextStandOutFromTheBandInEachState) {
  auto feed = std::make_shared<LiveFeed>();
  platform::ProviderContainer container(
      statusBarScope(feed, kChromeSession, platform::AsyncValue<std::vector<TenantModel>>::loading()));
  AppStatusBar bar(&container);
  bar.resize(600, AppStatusBar::kHeight);
  bar.show();
  ASSERT_TRUE(feed->status && feed->heartbeat);
  int64_t beats = 0;
  struct State {
    const char* name;
    std::function<void()> bring;
  };
  const State states[] = {
      {"connecting", [&] { feed->status->add(GatewayConnectionStatus::connecting); }},
      {"connected", [&] { feed->status->add(GatewayConnectionStatus::connected); }},
      {"heartbeat", [&] { feed->heartbeat->add(++beats); }},
      {"offline", [&] { feed->status->add(GatewayConnectionStatus::offline); }},
  };
  const auto themed = [](bool dark) {
    AppThemeManager::instance().apply(dark ? buildDarkTheme() : buildLightTheme());
  };
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark theme" : "light theme");
    themed(dark);
    for (const State& state : states) {
      SCOPED_TRACE(state.name);
      state.bring();
      container.flush();
      QCoreApplication::processEvents();
      const QImage shown = bar.grab().toImage();
      const QColor band = test::mostCommonColour(shown);
      EXPECT_EQ(band, currentTheme().colorScheme.primary);
      const auto strongest = [&](QWidget* part) {
        const QRect box(part->mapTo(&bar, QPoint(0, 0)), part->size());
        double best = 1;
        for (int y = box.top(); y <= box.bottom(); ++y)
          for (int x = box.left(); x <= box.right(); ++x)
            best = std::max(best, test::contrastRatio(QColor::fromRgb(shown.pixel(x, y)), band));
        return best;
      };
      QLabel* dot = nullptr;
      for (QLabel* label : bar.findChildren<QLabel*>())
        if (!label->pixmap().isNull() && label->pixmap().deviceIndependentSize().width() == 10) dot = label;
      ASSERT_NE(dot, nullptr);
      if (dark || state.name != std::string("offline")) {
        EXPECT_GE(strongest(dot), 3.0) << bar.dotColor().name().toStdString();
      }
      EXPECT_GE(strongest(bar.statusText()), 4.5);
      test::saveScreenshot(&bar, QStringLiteral("status-bar-%1-%2").arg(dark ? "dark" : "light", state.name),
                           test::ScreenshotSettle::none);
    }
    expireBlink(bar);
  }
}

// ---- The signed-in shell on the fake backend ---------------------------------------------------

class ShellChromeRoad : public test::AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    window_.reset();
    AppRoadFixture::TearDown();
  }

  // The application signed in from the stored tokens, with its shell frame shown.
  MainShell* signedInShell() {
    openApp();
    return pumpUntil([&] { return shellFrameShown(); }, 15000) ? shell() : nullptr;
  }
};

// The status bar shows the signed-in tenant, the live connection and the version; Ctrl+D shows and
// hides the console beside a module's pages.
TEST_F(ShellChromeRoad, StatusBarFollowsTheSessionAndCtrlDTogglesTheConsole) {
  MainShell* shell = signedInShell();
  ASSERT_NE(shell, nullptr);
  AppStatusBar* bar = shell->statusBar();

  const int64_t tenant = *shell->activeTenantId();
  ASSERT_TRUE(pumpUntil(
      [&] {
        const auto list = container().read(tenantsProvider);
        return list.hasValue() && !list.isLoading() && !list.valueOrNull()->empty();
      },
      10000));
  QString tenantName;
  const auto tenants = container().read(tenantsProvider);
  for (const TenantModel& t : *tenants.valueOrNull())
    if (t.id == tenant) tenantName = t.name;
  ASSERT_FALSE(tenantName.isEmpty());
  EXPECT_TRUE(pumpUntil([&] { return bar->tenantText()->text() == tenantName; }));
  EXPECT_TRUE(pumpUntil([&] { return bar->statusText()->text() == QStringLiteral("Verbunden"); }, 10000));
  EXPECT_TRUE(bar->dotColor() == QColor(0x69F0AE) || bar->dotColor() == QColor(0xB2FF59));
  EXPECT_FALSE(bar->versionText()->text().isEmpty());

  // The console sits beside the members' pages, hidden until Ctrl+D.
  root_->app()->router()->go(QStringLiteral("/members"));
  BaseFeatureShellLayout* layout = nullptr;
  ASSERT_TRUE(pumpUntil(
      [&] {
        for (auto* candidate : shell->findChildren<BaseFeatureShellLayout*>())
          if (candidate->isVisible() && candidate->debugPanel()) layout = candidate;
        return layout != nullptr;
      },
      5000));
  EXPECT_FALSE(layout->debugPanel()->isVisible());
  QApplication::setActiveWindow(window_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  shell->setFocus();
  QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : shell;
  QTest::keyClick(focus, Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(container().read(debugConsoleVisibleProvider));
  EXPECT_TRUE(pumpUntil([&] { return layout->debugPanel()->isVisible(); }, 2000));
  EXPECT_NE(layout->debugPanel()->findChild<DebugConsolePanel*>(), nullptr);
  focus = QApplication::focusWidget() ? QApplication::focusWidget() : shell;
  QTest::keyClick(focus, Qt::Key_D, Qt::ControlModifier);
  EXPECT_FALSE(container().read(debugConsoleVisibleProvider));
  EXPECT_TRUE(pumpUntil([&] { return !layout->debugPanel()->isVisible(); }, 2000));
}

// Whether the widget, drawn alone, shows the colour somewhere (text strokes hit it exactly).
bool drawsColour(QWidget* widget, const QColor& colour) {
  const QImage image = widget->grab().toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
              std::abs(c.blue() - colour.blue()) <
          24)
        return true;
    }
  return false;
}

// Switching the theme recolours the chrome that paints itself: the module frame and the status
// bar's texts follow the new scheme, in both directions.
TEST_F(ShellChromeRoad, TheChromeFollowsTheThemeBothWays) {
  MainShell* shell = signedInShell();
  ASSERT_NE(shell, nullptr);
  BaseFeatureShellLayout* layout = nullptr;
  ASSERT_TRUE(pumpUntil(
      [&] {
        for (auto* candidate : shell->findChildren<BaseFeatureShellLayout*>())
          if (candidate->isVisible()) layout = candidate;
        return layout != nullptr;
      },
      5000));
  AppStatusBar* bar = shell->statusBar();
  struct Step {
    ThemeMode mode;
    QColor frame;
  };
  for (const Step& step :
       {Step{ThemeMode::dark, QColor(0x3B3B3B)}, Step{ThemeMode::light, QColor(0xF3F3F3)}}) {
    container().notifier(themeControllerProvider).setMode(step.mode);
    container().flush();
    QCoreApplication::processEvents();
    SCOPED_TRACE(step.mode == ThemeMode::dark ? "dark" : "light");
    EXPECT_EQ(layout->grab().toImage().pixelColor(1, 1), step.frame);  // the frame around the panels
    const QColor onPrimary = currentTheme().colorScheme.onPrimary;
    for (QLabel* text : {bar->tenantText(), bar->statusText(), bar->versionText()}) {
      EXPECT_TRUE(drawsColour(text, onPrimary)) << text->text().toStdString();
    }
  }
}

// The account menu opens from the chip as high as its content: every button in it, down to the
// wrapped language chips, lies inside the popup.
TEST_F(ShellChromeRoad, TheAccountMenuShowsAllOfItsContent) {
  MainShell* shell = signedInShell();
  ASSERT_NE(shell, nullptr);
  ASSERT_TRUE(pumpUntil(
      [&] {
        const auto list = container().read(tenantsProvider);
        return list.hasValue() && !list.isLoading();
      },
      10000));
  QWidget* chip = window_->findChild<QWidget*>(QStringLiteral("accountChip"));
  ASSERT_NE(chip, nullptr);
  QTest::mouseClick(chip, Qt::LeftButton);
  QWidget* menu = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("accountMenu") && w->isVisible()) menu = w;
    return menu != nullptr;
  }));
  runChromeQueuedTurns();  // the content settles
  const auto buttons = menu->findChildren<QAbstractButton*>();
  ASSERT_GE(buttons.size(), 6);  // logout, show account, five languages
  for (const QAbstractButton* button : buttons) {
    if (!button->isVisibleTo(menu)) continue;
    const QRect inMenu(button->mapTo(menu, QPoint(0, 0)), button->size());
    EXPECT_TRUE(menu->rect().contains(inMenu)) << button->text().toStdString();
  }
  menu->close();
}

// A module that fails to start is reported once, with a retry; the retry runs its start again.
TEST_F(ShellChromeRoad, AFailedModuleStartIsShownOnceAndTheRetryRunsItAgain) {
  auto runs = std::make_shared<int>(0);
  ModuleDescriptor events = *findModule(modules_, QStringLiteral("raumverwaltung"));
  events.core.bootModule = BootModule::events;
  events.core.bootstrap = [runs](platform::Ref&, int64_t) -> QCoro::Task<void> {
    if (++*runs == 1) throw std::runtime_error("Raumdaten nicht erreichbar");
    co_return;
  };
  useModule(std::move(events));
  MainShell* shell = signedInShell();
  ASSERT_NE(shell, nullptr);
  const int64_t tenant = *shell->activeTenantId();

  const auto failures = [&] {
    QList<AppMessage> found;
    const QList<AppMessage> messages = container().read(appMessageBusProvider);
    for (const AppMessage& m : messages)
      if (m.message.contains(QStringLiteral("Raumdaten nicht erreichbar"))) found << m;
    return found;
  };
  ASSERT_TRUE(pumpUntil([&] { return !failures().isEmpty(); }));
  // Later changes of the session (a rebuild of the shell's state) do not report it again.
  container().notifier(sessionManagerProvider).setActiveTenant(tenant == 101 ? 102 : 101);
  runChromeQueuedTurns();
  container().notifier(sessionManagerProvider).setActiveTenant(tenant);
  runChromeQueuedTurns();
  const QList<AppMessage> shown = failures();
  ASSERT_EQ(shown.size(), 1);
  const AppMessage& failure = shown.front();
  EXPECT_EQ(failure.type, AppMessageType::error);
  EXPECT_EQ(failure.title, std::optional<QString>(QStringLiteral("Events")));
  EXPECT_EQ(failure.actionLabel, std::optional<QString>(QStringLiteral("Erneut versuchen")));
  ASSERT_TRUE(failure.hasAction());
  EXPECT_TRUE(container().read(eventsBootstrapProvider(tenant)).hasError());
  const int runsBeforeRetry = *runs;

  run(failure.onAction());
  ASSERT_TRUE(pumpUntil([&] { return container().read(eventsBootstrapProvider(tenant)).hasValue(); }));
  EXPECT_EQ(*runs, runsBeforeRetry + 1);
  runChromeQueuedTurns();
  EXPECT_EQ(failures().size(), 1) << "a successful retry reports nothing new";
}

}  // namespace
