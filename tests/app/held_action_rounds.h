#pragma once
// Rounds of user actions whose answer the backend holds while the user signs out or switches to
// the other parish; the answer then arrives, as a success or as a refusal. Whatever arrives late
// must touch nothing of an ended session (the sanitizers watch) and say nothing in the other
// parish: no message, no error, nothing of the first parish on the screen.

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "app/app_road_fixture.h"
#include "core/providers/error_bus.h"
#include "core/providers/super_global_provider.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/shell/app_message/app_message_provider.h"
#include "platform/state/provider_subscription.h"
#include "shared/dialogs/app_dialog.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {

// One user action that sends a command: `heldAction` is the command whose answer is held, `start`
// does what the user does until it is sent (dialogs answered through AppDialog::setResponder).
struct HeldActionRow {
  const char* name;
  int heldAction;
  std::function<void()> start;
  // What comes before, answered at once (the recording the pause button pauses, say).
  std::function<void()> prepare = {};
};

// What a suite gives the rounds besides its rows.
struct HeldActionScreens {
  // Opens the application in a fresh window, in the first parish, ready for the rows.
  std::function<void()> open;
  // After a switch: what of the first parish the second one shows (empty when nothing).
  std::function<QStringList()> leftovers;
  // Puts the backend's data of the first parish back as the round found it.
  std::function<void()> restore;
  // Called just before the held answer is released: notes what the suite's own checks compare
  // with and returns them, to run once the answer has arrived (told whether the parish was switched).
  std::function<std::function<void(bool switched)>()> watch = {};
  // What else must have ended before the answer counts as arrived (a file transfer, say).
  std::function<bool()> settled = {};
};

template <class Fixture>
class HeldActionRounds : public Fixture {
 protected:
  void TearDown() override {
    messages_ = {};
    errors_ = {};
    AppDialog::setResponder(nullptr);
    Fixture::TearDown();
  }

  // Every row, signed out and then with the parish switched, each answered and refused.
  void runHeldActionRounds(const std::vector<HeldActionRow>& rows, const HeldActionScreens& screens) {
    for (const HeldActionRow& row : rows)
      for (const bool switchParish : {false, true})
        for (const bool refused : {false, true}) {
          SCOPED_TRACE(std::string(row.name) + (switchParish ? ", parish switched" : ", signed out") +
                       (refused ? ", refused" : ", answered"));
          runRound(row, screens, switchParish, refused);
          if (::testing::Test::HasFatalFailure()) return;
        }
  }

 private:
  void runRound(const HeldActionRow& row, const HeldActionScreens& screens, bool switchParish, bool refused) {
    screens.open();
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(this->shell() && this->shell()->activeTenantId().has_value());
    const int64_t started = *this->shell()->activeTenantId();
    if (row.prepare) row.prepare();
    if (::testing::Test::HasFatalFailure()) return;
    fake::ActionFault held;
    held.hang = true;
    held.times = 1;
    if (refused) {
      held.grpcStatus = grpc::StatusCode::INTERNAL;
      held.grpcMessage = "refused";
    }
    this->backend().faults().setActionFault(row.heldAction, held);
    row.start();
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(this->pumpUntil([&] { return this->backend().faults().hungCount() == 1; }, kRoundWait));
    AppDialog::setResponder(nullptr);

    // The session ends, or the other parish shows; from then on every message is kept.
    messages_ = {};
    errors_ = {};
    seen_.clear();
    errorTexts_.clear();
    const int64_t other = started == 101 ? 102 : 101;
    if (switchParish) {
      this->container().notifier(sessionManagerProvider).setActiveTenant(other);
      ASSERT_TRUE(this->pumpUntil(
          [&] { return this->shell()->activeTenantId() == std::optional<int64_t>(other); }, kRoundWait));
    } else {
      (void)this->container().notifier(authNotifierProvider).logout();
      ASSERT_TRUE(this->pumpUntil([&] { return !this->shellFrameShown(); }, kRoundWait));
    }
    messages_ = this->container().listen(
        appMessageBusProvider, [this](const QList<AppMessage>*, const QList<AppMessage>& next) {
          for (const AppMessage& message : next) seen_ << message.message;
        });
    errors_ = this->container().listen(
        errorBusProvider, [this](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
          if (next) errorTexts_ << next->message;
        });

    // The dialogs open now (the form whose save waits) are the user's; a dialog that opens once
    // the answer arrives is the action's.
    QList<QWidget*> openBefore;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<AppDialog*>(top) && top->isVisible()) openBefore << top;
    const std::function<void(bool)> check = screens.watch ? screens.watch() : nullptr;
    this->backend().faults().releaseHangs();
    // Signed in, the live stream stays open.
    const int streams = switchParish ? 1 : 0;
    ASSERT_TRUE(this->pumpUntil(
        [&] {
          return GrpcCallRegister::openCount() <= streams && UiDispatcher::queued() == 0 &&
                 (!screens.settled || screens.settled());
        },
        kRoundWait))
        << GrpcCallRegister::openCount();
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen_.isEmpty()) << seen_.join('|').toStdString();
    EXPECT_TRUE(errorTexts_.isEmpty()) << errorTexts_.join('|').toStdString();
    if (check) check(switchParish);
    // Nothing arrived while the suite looked either.
    EXPECT_TRUE(seen_.isEmpty()) << seen_.join('|').toStdString();
    if (switchParish) {
      QStringList left = screens.leftovers ? screens.leftovers() : QStringList{};
      // No dialog of the first parish's action (a question, a failure to decide on) opens.
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<AppDialog*>(top); dialog && dialog->isVisible() && !openBefore.contains(top))
          left << QStringLiteral("dialog: ") + dialog->windowTitle();
      EXPECT_TRUE(left.isEmpty()) << left.join('|').toStdString();
      // Back to the first parish for the next round.
      this->container().notifier(sessionManagerProvider).setActiveTenant(started);
      ASSERT_TRUE(this->pumpUntil(
          [&] { return this->shell()->activeTenantId() == std::optional<int64_t>(started); }, kRoundWait));
    }
    this->backend().faults().clearAll();
    screens.restore();

    // The next round starts signed in again, in a fresh window.
    messages_ = {};
    errors_ = {};
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<AppDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
    this->window_.reset();
    this->root_ = nullptr;
    this->storeTokensOf(QStringLiteral("anna.muster"));
  }

  // How long a step may take on a busy machine; a wait ends as soon as its condition holds.
  static constexpr int kRoundWait = 30000;

  platform::ProviderSubscription messages_;
  platform::ProviderSubscription errors_;
  QStringList seen_;
  QStringList errorTexts_;
};

}  // namespace velmora::test
