#pragma once
// Set-up shared by the tests that run the whole application against the fake backend: the build
// configuration pointed at the fake, the real token store and authentication repository, and the
// application root in a window of the default size. The root gets the application's module list
// (appModules(), as at start); a test may swap a module for one of its own before opening the app.

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <memory>

#include "app/app.h"
#include "app/app_modules.h"
#include "app/app_shutdown.h"
#include "core/auth/data/auth_repository.h"
#include "core/auth/providers/auth_provider.h"
#include "core/config/config.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/theme_provider.h"
#include "core/services/grpc/clients/grpc_data_client.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/utils/app_time.h"
#include "platform/router/router.h"
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"
#include "support/fake_backend_fixture.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {

class AppRoadFixture : public FakeBackendFixture {
 protected:
  void SetUp() override {
    FakeBackendFixture::SetUp();
    // A loaded machine slows the fake backend and the sanitized client down: a long answer may
    // take longer than the product's deadline there. The tests wait for what they check, bounded
    // by the suite's time-out, instead of failing on that real timer.
    GrpcDataClient::setDataTimeout(std::chrono::hours(1));
    AppTime::initialize();
    AppConfig::install(AppConfig{authBaseUrl(), restBaseUrl(), QStringLiteral("127.0.0.1"), grpcPort(),
                                 QStringLiteral("Velmora DEV"), QStringLiteral("1.0.0"), true});
    QSettings().remove(QStringLiteral("active_tenant_id"));
    storage_ = std::shared_ptr<SecureStorageBase>(SecureStorageFactory::create());
    repository_ = std::make_shared<AuthRepository>(authRepositoryConfigFromApp(), storage_);
    run(repository_->clearTokens());
    modules_ = appModules();
  }
  void TearDown() override {
    // The theme and the language are kept in the settings: the next test starts light and in the
    // system's language, whatever this one chose.
    if (root_) {
      container().notifier(themeControllerProvider).setMode(ThemeMode::light);
      container().notifier(appLocaleProvider).setLocale(std::nullopt);
      container().flush();
    }
    window_.reset();
    // As at the application's end: awaits the disposal woke run to their end.
    AppShutdown::drainPostedWork();
    // Calls still in flight (a module's first loads, say) end now, so the coroutines that await
    // them run to their end instead of staying suspended past the test.
    GrpcCallRegister::cancelAll(false);
    pumpUntil([] { return GrpcCallRegister::openCount() == 0 && UiDispatcher::queued() == 0; }, 10000);
    AppShutdown::drainPostedWork();
    run(repository_->clearTokens());
    GrpcDataClient::setDataTimeout(GrpcDataClient::kDataTimeout);
    FakeBackendFixture::TearDown();
  }

  void storeTokensOf(const QString& user) {
    run(repository_->saveTokens(QString::fromLatin1(backend().refreshTokenFor(user)),
                                QString::fromLatin1(backend().accessTokenFor(user))));
  }

  // Puts a module into the list the root will get: it replaces the module with the same key, or
  // is added at the end. Call before openApp().
  void useModule(ModuleDescriptor module) {
    for (auto& existing : modules_) {
      if (existing.core.key == module.core.key) {
        existing = std::move(module);
        return;
      }
    }
    modules_.push_back(std::move(module));
  }

  // The application root, shown in a window of the default size.
  AppRoot* openApp() {
    window_ = std::make_unique<QMainWindow>();
    root_ = new AppRoot(window_.get(), modules_, overrides_);
    window_->setCentralWidget(root_);
    window_->resize(1280, 820);
    window_->show();
    return root_;
  }
  // Opens the application, waits for the shell and selects the module's tab; false (with the reason
  // in the failure) when the shell did not come or the tab is not offered.
  ::testing::AssertionResult openAppOnTab(AppTabId tab) {
    openApp();
    if (!FakeBackendFixture::pumpUntil([&] { return shellFrameShown(); }, 15000))
      return ::testing::AssertionFailure() << "the shell did not show";
    return selectTab(tab);
  }
  // In the opened application: picks the language, waits for the shell, makes `tenant` the active
  // parish (as the account menu does) and selects the module's tab.
  ::testing::AssertionResult enterTab(int64_t tenant, AppTabId tab, const QLocale& locale) {
    container().notifier(appLocaleProvider).setLocale(locale);
    if (!FakeBackendFixture::pumpUntil(
            [&] { return shellFrameShown() && shell()->activeTenantId().has_value(); }, 15000))
      return ::testing::AssertionFailure() << "the shell did not show";
    if (shell()->activeTenantId() != tenant)
      container().notifier(sessionManagerProvider).setActiveTenant(tenant);
    if (!FakeBackendFixture::pumpUntil([&] { return shell()->activeTenantId() == tenant; }, 15000))
      return ::testing::AssertionFailure() << "the parish did not become active";
    return selectTab(tab);
  }
  // Selects the module's tab in the shown shell and waits for its page.
  ::testing::AssertionResult selectTab(AppTabId tab) {
    MainShell* main = shell();
    const std::vector<AppTabId> tabs = main->visibleTabs();
    const auto index = static_cast<int>(std::find(tabs.begin(), tabs.end(), tab) - tabs.begin());
    if (index >= static_cast<int>(tabs.size()))
      return ::testing::AssertionFailure() << "the tab is not permitted";
    main->onTabSelected(index);
    const QString location = appTabLocation(tab);
    if (!FakeBackendFixture::pumpUntil(
            [&] { return root_->app()->router()->location().startsWith(location); }))
      return ::testing::AssertionFailure() << "the tab's page did not show";
    return ::testing::AssertionSuccess();
  }
  // The entries of the open context menu, disabled ones marked " (off)".
  static QStringList contextMenuTexts() {
    QStringList texts;
    if (QMenu* menu = ContextMenuPresenter::openMenu())
      for (QAction* action : menu->actions()) texts << action->text() + (action->isEnabled() ? "" : " (off)");
    return texts;
  }
  // Clicks the entry of the context menu once it is open.
  static void chooseFromContextMenu(const QString& text) {
    QMenu* menu = nullptr;
    ASSERT_TRUE(FakeBackendFixture::pumpUntil(
        [&] { return (menu = ContextMenuPresenter::openMenu()) && menu->isVisible(); }));
    for (QAction* action : menu->actions())
      if (action->text() == text) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return;
      }
    FAIL() << "no menu entry " << text.toStdString();
  }

  // Picks the language (its two letters) in the account menu, as the user does, and closes the menu.
  void chooseLanguage(const QString& language) {
    auto* right = shell()->titleBar()->findChild<TitleBarRight*>();
    ASSERT_NE(right, nullptr);
    QTest::mouseClick(right->accountChip(), Qt::LeftButton);
    ASSERT_TRUE(FakeBackendFixture::pumpUntil([&] { return right->menu() && right->menu()->isVisible(); }));
    QPushButton* chip = nullptr;
    for (QPushButton* button : right->menu()->findChildren<QPushButton*>(QStringLiteral("languageChip")))
      if (button->property("language").toString() == language) chip = button;
    ASSERT_NE(chip, nullptr) << language.toStdString();
    QTest::mouseClick(chip, Qt::LeftButton);
    QTest::keyClick(right->menu(), Qt::Key_Escape);
    ASSERT_TRUE(FakeBackendFixture::pumpUntil([&] { return !right->isMenuOpen(); }));
    ASSERT_TRUE(FakeBackendFixture::pumpUntil([&] { return QLocale().name().left(2) == language; }));
  }

  MainShell* shell() const { return root_ && root_->app() ? root_->app()->findChild<MainShell*>() : nullptr; }
  bool shellFrameShown() const { return shell() && shell()->currentPage() == shell()->framePage(); }
  platform::ProviderContainer& container() { return root_->container(); }

  ModuleList modules_;
  // Providers the root's scope replaces (a test sets them before openApp()).
  std::vector<platform::ProviderOverride> overrides_;
  std::shared_ptr<SecureStorageBase> storage_;
  std::shared_ptr<AuthRepository> repository_;
  std::unique_ptr<QMainWindow> window_;
  QPointer<AppRoot> root_;
};

}  // namespace velmora::test
