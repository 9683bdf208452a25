#include <gtest/gtest.h>

#include <QMainWindow>
#include <QStringList>

#include <optional>

#include "app/app_start.h"
#include "core/services/system/file_import_service.h"
#include "core/services/system/host_messenger.h"
#include "core/services/system/window_control.h"
#include "platform/channel/method_channel.h"
#include "shared/utils/qt_native_file_dialogs.h"
#include "support/run_task.h"

namespace velmora {
namespace {

// The start in the host's window, up to the first call to the host: the host's window channel
// refuses it, so the start ends there and no root is mounted (this test has no backend).
class AppStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileImportService::setDialogs(nullptr);
    HostMessenger::set(nullptr);
    platform::MethodChannel(QString::fromLatin1(WindowControl::kChannel), messenger_)
        .setMethodCallHandler([this](const platform::MethodCall& call) {
          calls_ << call.method;
          return platform::MethodResult::error(QStringLiteral("refused"), QStringLiteral("no window here"));
        });
  }
  void TearDown() override {
    FileImportService::setDialogs(nullptr);
    HostMessenger::set(nullptr);
  }

  // The start's failure text (the start always fails here).
  std::optional<QString> start() {
    std::optional<QString> failure;
    test::run([](QMainWindow* window, platform::MethodMessenger* messenger,
                 std::optional<QString>& out) -> QCoro::Task<void> {
      try {
        co_await startApplication(window, messenger);
      } catch (const std::exception& e) {
        out = QString::fromUtf8(e.what());
      }
    }(&window_, &messenger_, failure));
    return failure;
  }

  platform::MethodMessenger messenger_;
  QStringList calls_;
  QMainWindow window_;
};

TEST_F(AppStartTest, InstallsTheDesktopFileDialogs) {
  ASSERT_EQ(FileImportService::dialogs(), nullptr);  // the default: every pick fails
  (void)start();
  EXPECT_NE(std::dynamic_pointer_cast<QtNativeFileDialogs>(FileImportService::dialogs()), nullptr);
}

TEST_F(AppStartTest, CallsTheHostOnTheMessengerItWasHanded) {
  const std::optional<QString> failure = start();
  EXPECT_EQ(HostMessenger::get(), &messenger_);
  EXPECT_EQ(calls_, QStringList{QStringLiteral("unmaximize")});  // the first window option
  ASSERT_TRUE(failure.has_value());
  EXPECT_TRUE(failure->contains(QStringLiteral("no window here"))) << failure->toStdString();
  EXPECT_EQ(window_.centralWidget(), nullptr);
}

TEST(HostMessenger, WithoutTheHostsMessengerACallIsNotImplemented) {
  HostMessenger::set(nullptr);
  EXPECT_THROW(test::run(WindowControl::show()), platform::MissingPluginException);
}

}  // namespace
}  // namespace velmora
