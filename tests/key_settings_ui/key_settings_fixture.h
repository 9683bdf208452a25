#pragma once
// The whole application signed in against the fake backend with the demo parish active, and the
// key-management settings panel shown in a window of its own on the application's provider
// container, as the key-management tab slides it in.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "app/app_road_fixture.h"
#include "communicator.pb.h"
#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/main_shell.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "platform/state/consumer_binding.h"
#include "shared/virtual_timers.h"
#include "testing/fake_backend/call_recorder.h"
#include "testing/fake_backend/fault_injector.h"
#include "wire/any_packing.h"

namespace velmora::test {

inline constexpr int64_t kSettingsTenant = 101;

class KeySettingsFixture : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    // Dialogs a failed case left open go first, then the window; deleting one may take others.
    QList<QPointer<QDialog>> left;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(top)) left << dialog;
    for (const QPointer<QDialog>& dialog : left) delete dialog.data();
    delete host_.data();
    AppRoadFixture::TearDown();
  }

  // Waits for a condition; round trips to the fake backend take long on a busy machine.
  static bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    return FakeBackendFixture::pumpUntil(condition, timeoutMs);
  }

  // Opens the application in German with the demo parish active. Messages stay until a test
  // looks at them: on a busy machine a round trip can outlast their four seconds.
  void openApp() {
    AppRoadFixture::openApp();
    container().notifier(appMessageBusProvider).setTimers(messageTimers_);
    container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
    ASSERT_TRUE(pumpUntil([&] { return shellFrameShown() && shell()->activeTenantId().has_value(); }, 15000));
    if (shell()->activeTenantId() != kSettingsTenant)
      container().notifier(sessionManagerProvider).setActiveTenant(kSettingsTenant);
    ASSERT_TRUE(pumpUntil([&] { return shell()->activeTenantId() == kSettingsTenant; }, 15000));
  }

  // A plain window on the application's container, as context of the dialogs.
  QWidget* openHost() {
    openApp();
    if (::testing::Test::HasFatalFailure()) return nullptr;
    host_ = new QWidget();
    platform::setProviderContainer(host_, &container());
    host_->resize(900, 760);
    show(host_);
    return host_;
  }

  // The panel in a window of its own (the size of the slide-in).
  KeyManagementSettingsPanel* openPanel() {
    openApp();
    if (::testing::Test::HasFatalFailure()) return nullptr;
    host_ = new QWidget();
    host_->resize(520, 820);
    closed_ = 0;
    panel_ = new KeyManagementSettingsPanel(
        container(), kSettingsTenant, [this] { ++closed_; }, host_);
    auto* layout = new QVBoxLayout(host_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);
    show(host_);
    return panel_;
  }

  // Shows the window and makes it the active one, so that the keyboard reaches it.
  static void show(QWidget* window) {
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
  }

  // Opens the tab of the list with a click and waits until its screen shows.
  template <typename Screen>
  Screen* openTab(int index) {
    QTest::mouseClick(panel_->tabButtons().at(index), Qt::LeftButton);
    Screen* screen = nullptr;
    EXPECT_TRUE(
        pumpUntil([&] { return (screen = qobject_cast<Screen*>(panel_->currentScreen())) != nullptr; }));
    return screen;
  }

  // The dialog on top with that title, once it shows.
  QDialog* dialogTitled(const QString& title) {
    QDialog* found = nullptr;
    pumpUntil([&] {
      found = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        for (QDialog* dialog : top->findChildren<QDialog*>())
          if (dialog->isVisible() && dialog->windowTitle() == title) found = dialog;
      return found != nullptr;
    });
    return found;
  }
  static bool anyDialogShown() {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QDialog* dialog : top->findChildren<QDialog*>())
        if (dialog->isVisible()) return true;
    return false;
  }
  static QAbstractButton* buttonIn(QWidget* root, const QString& text) {
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text) return b;
    return nullptr;
  }
  static void click(QWidget* root, const QString& text) {
    QAbstractButton* b = buttonIn(root, text);
    ASSERT_NE(b, nullptr) << text.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  }

  // Types the text key by key, also letters beyond ASCII (which QTest::keyClicks refuses).
  static void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
      if (ch.unicode() < 0x80) {
        QTest::keyClick(widget, ch.toLatin1());
      } else {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      }
    }
  }

  // The texts of the in-app messages now shown.
  QStringList messages() {
    QStringList texts;
    for (const AppMessage& m : container().notifier(appMessageBusProvider).messages()) texts << m.message;
    return texts;
  }
  bool messageShown(const QString& text) {
    return pumpUntil([&] { return messages().contains(text); });
  }

  std::vector<fake::RecordedCall> commands(communicator::ProtoAction action) {
    return backend().recorder().callsWithAction(action);
  }

  // The payload of a recorded command.
  template <typename M>
  static M payloadOf(const fake::RecordedCall& call) {
    M message;
    if (call.command && call.command->has_data()) proto::tryUnpackInto(call.command->data(), &message);
    return message;
  }

  QPointer<QWidget> host_;
  KeyManagementSettingsPanel* panel_ = nullptr;
  int closed_ = 0;
  std::shared_ptr<VirtualTimers> messageTimers_ = std::make_shared<VirtualTimers>();
};

}  // namespace velmora::test
