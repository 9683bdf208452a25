// A backend outage as the user sees it: the messages the shell shows while the modules of a parish
// load against a backend that cannot be reached, and after it is back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>
#include <optional>

#include "app_road_fixture.h"
#include "core/providers/boot_providers.h"
#include "core/services/grpc/providers/connection_outage_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_card.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/utils/string_super_utils.h"
#include "features/account/provider/account_provider.h"
#include "platform/router/after_frame.h"
#include "shared/virtual_timers.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;

namespace {

void settle() {
  for (int turn = 0; turn < 5; ++turn) {
    QCoreApplication::processEvents();
    platform::pumpAfterFrame();
  }
}

class ConnectionOutageRoad : public test::AppRoadFixture {
 protected:
  // Every message the shell shows, however briefly, by id.
  std::map<int, AppMessage> shown_;
  std::optional<platform::ProviderSubscription> recording_;

  void TearDown() override {
    recording_.reset();
    AppRoadFixture::TearDown();
  }

  void recordMessages() {
    recording_ = container().listen(appMessageBusProvider,
                                    [this](const QList<AppMessage>*, const QList<AppMessage>& next) {
                                      for (const AppMessage& m : next) shown_.emplace(m.id, m);
                                    });
  }

  bool modulesStarted(int64_t tenant) {
    for (const auto* boot : {&membersBootstrapProvider, &eventsBootstrapProvider, &documentBootstrapProvider,
                             &worktimeBootstrapProvider}) {
      const auto state = container().read((*boot)(tenant));
      if (state.isLoading() || (!state.hasValue() && !state.hasError())) return false;
    }
    return true;
  }

  QString tenantName(int64_t tenant) {
    const auto tenants = container().read(tenantsProvider);
    if (const auto* list = tenants.valueOrNull())
      for (const TenantModel& t : *list)
        if (t.id == tenant) return t.name;
    return {};
  }

  // The message cards on screen now.
  std::vector<AppMessage> visibleCards() {
    std::vector<AppMessage> out;
    for (const AppMessageCard* card : shell()->findChildren<AppMessageCard*>())
      if (card->isVisible()) out.push_back(card->message());
    return out;
  }

  static fake::ActionFault unreachable() {
    fake::ActionFault down;
    down.grpcStatus = grpc::StatusCode::UNAVAILABLE;
    down.grpcMessage = "Backend nicht erreichbar";
    return down;
  }
};

// One outage while a parish's modules load gives one message naming that parish; loads failing
// again in the same outage add nothing; once the backend answered again, the next outage is shown.
TEST_F(ConnectionOutageRoad, OneOutageGivesOneMessageNamingTheParish) {
  storeTokensOf(QStringLiteral("anna.muster"));
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  const int64_t first = *shell()->activeTenantId();
  const int64_t second = first == 101 ? 102 : 101;
  ASSERT_TRUE(
      pumpUntil([&] { return !tenantName(first).isEmpty() && !tenantName(second).isEmpty(); }, 10000));
  ASSERT_TRUE(pumpUntil([&] { return modulesStarted(first) && backend().openLiveStreams() > 0; }, 20000));
  settle();
  // Timed messages go away only when the test says so, however slow this machine is.
  auto timers = std::make_shared<test::VirtualTimers>();
  container().notifier(appMessageBusProvider).setTimers(timers);
  recordMessages();
  ASSERT_TRUE(shown_.empty()) << shown_.begin()->second.message.toStdString();

  // The backend goes away; the user switches to the other parish, whose modules start loading.
  // (New live streams are refused as well; the open one stays, so that no reconnect of the live
  // stream is still waiting when the test ends.)
  backend().faults().setOutage(unreachable());
  container().notifier(sessionManagerProvider).setActiveTenant(second);
  ASSERT_TRUE(pumpUntil([&] { return modulesStarted(second); }, 30000));
  settle();

  ASSERT_EQ(shown_.size(), 1u) << [&] {
    std::string all;
    for (const auto& [id, m] : shown_)
      all += (m.title.value_or(QString()) + " | " + m.message + "\n").toStdString();
    return all;
  }();
  const AppMessage message = shown_.begin()->second;
  EXPECT_EQ(message.type, AppMessageType::error);
  // The user reads a sentence of the interface's language; the transport's text is for the log.
  EXPECT_EQ(message.message,
            QStringLiteral("Der Server ist nicht erreichbar. Sobald er wieder antwortet, geht es weiter."));
  ASSERT_TRUE(message.title.has_value());
  EXPECT_TRUE(message.title->startsWith(QStringLiteral("Verbindung"))) << message.title->toStdString();
  EXPECT_TRUE(message.title->contains(tenantName(second))) << message.title->toStdString();
  EXPECT_FALSE(message.persistent);
  EXPECT_TRUE(pumpUntil(
      [&] {
        for (const AppMessage& card : visibleCards())
          if (card.id == message.id) return true;
        return false;
      },
      3000));

  // A load that fails again in the same outage (the retry of a module start) shows nothing new.
  const auto callsBefore = backend().calls().size();
  container().invalidate(eventsBootstrapProvider(second));
  (void)container().read(eventsBootstrapProvider(second));
  ASSERT_TRUE(
      pumpUntil([&] { return backend().calls().size() > callsBefore && modulesStarted(second); }, 20000));
  settle();
  EXPECT_EQ(shown_.size(), 1u);

  // The backend is back and answers; a later outage is a new one and is shown again, for the
  // parish whose call found it.
  backend().faults().setOutage(std::nullopt);
  container().notifier(sessionManagerProvider).setActiveTenant(first);
  ASSERT_TRUE(pumpUntil([&] { return !container().read(connectionOutageProvider).has_value(); }, 10000));
  settle();
  EXPECT_EQ(shown_.size(), 1u);

  backend().faults().setOutage(unreachable());
  container().notifier(sessionManagerProvider).setActiveTenant(second);
  ASSERT_TRUE(pumpUntil([&] { return shown_.size() >= 2; }, 10000));
  settle();
  ASSERT_EQ(shown_.size(), 2u);
  const AppMessage again = std::prev(shown_.end())->second;
  EXPECT_EQ(again.message,
            QStringLiteral("Der Server ist nicht erreichbar. Sobald er wieder antwortet, geht es weiter."));
  ASSERT_TRUE(again.title.has_value());
  EXPECT_TRUE(again.title->contains(tenantName(second))) << again.title->toStdString();
  backend().faults().setOutage(std::nullopt);
}

// A switch to the other parish while the backend is away leaves its name unknown: the status bar
// falls back to the parish's number and the account chip to "?". Once the backend answers again,
// the names load and show.
TEST_F(ConnectionOutageRoad, TheParishNamesShowOnceTheBackendAnswersAgain) {
  storeTokensOf(QStringLiteral("anna.muster"));
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  const int64_t first = *shell()->activeTenantId();
  const int64_t second = first == 101 ? 102 : 101;
  ASSERT_TRUE(
      pumpUntil([&] { return !tenantName(first).isEmpty() && !tenantName(second).isEmpty(); }, 10000));
  const QString secondName = tenantName(second);
  ASSERT_TRUE(pumpUntil([&] { return modulesStarted(first) && backend().openLiveStreams() > 0; }, 20000));
  QLabel* parish = shell()->statusBar()->tenantText();
  QLabel* avatar = shell()->titleBar()->findChild<TitleBarRight*>()->avatarLabel();

  backend().faults().setOutage(unreachable());
  container().notifier(sessionManagerProvider).setActiveTenant(second);
  ASSERT_TRUE(pumpUntil([&] { return container().read(tenantsProvider).hasError() && modulesStarted(second); },
                        30000));
  settle();
  EXPECT_EQ(parish->text(), QStringLiteral("Pfarrei ") + QString::number(second));
  EXPECT_EQ(avatar->text(), QStringLiteral("?"));

  // The backend is back; the user loads a module again, and its answer is the first the backend gives.
  backend().faults().setOutage(std::nullopt);
  container().invalidate(eventsBootstrapProvider(second));
  (void)container().read(eventsBootstrapProvider(second));
  EXPECT_TRUE(pumpUntil([&] { return parish->text() == secondName; }, 15000)) << parish->text().toStdString();
  EXPECT_TRUE(pumpUntil([&] { return avatar->text() == StringSuperUtils::initials(secondName); }, 15000))
      << avatar->text().toStdString();
}

}  // namespace
