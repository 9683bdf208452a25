// A module's lists refused by the server (or one of their items unreadable), on the whole
// application against the fake backend: each view whose load failed says so for as long as it is
// shown, with a button that loads again, and never a text that claims there is nothing; the error
// bus still tells it. A failure of one parish never shows in the other.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/app_road_fixture.h"
#include "core/providers/error_bus.h"
#include "core/providers/module_load_failure.h"
#include "core/providers/super_global_provider.h"
#include "core/shell/main_shell.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "features/dashboard/presentations/events_upcoming/events_upcoming.h"
#include "platform/state/provider_subscription.h"
#include "testing/fake_backend/call_recorder.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {
namespace {

constexpr int64_t kTenant = 101;
constexpr int64_t kOtherTenant = 102;

enum class Fault { internal, permissionDenied, unreadableItem };

// What the views say when they hold nothing: never while, nor after, a load failed.
const QStringList kEmptyContentTexts = {QStringLiteral("Bitte eine Gruppe auswählen."),
                                        QStringLiteral("Keine anstehenden Ereignisse"),
                                        QStringLiteral("Für diesen Tag wurden noch keine Stunden eingetragen"),
                                        QStringLiteral("Keine Mitglieder"),
                                        QStringLiteral("Keine Daten"),
                                        QStringLiteral("Hier gibt es aktuell keine Inhalte."),
                                        QStringLiteral("Dieser Ordner ist leer"),
                                        QStringLiteral("Keine anstehenden Geburtstage gefunden."),
                                        QStringLiteral("Noch keine Schlüsselsätze vorhanden.")};

fake::ActionFault faultOf(Fault kind) {
  fake::ActionFault fault;
  switch (kind) {
    case Fault::internal:
      fault.grpcStatus = grpc::StatusCode::INTERNAL;
      fault.grpcMessage = "database gone";
      break;
    case Fault::permissionDenied:
      fault.grpcStatus = grpc::StatusCode::PERMISSION_DENIED;
      fault.grpcMessage = "not yours";
      break;
    case Fault::unreadableItem:
      fault.errorItems.push_back({.position = 0, .unreadable = true});
      break;
  }
  return fault;
}

class FailedLoadFixture : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    errors_ = {};
    AppRoadFixture::TearDown();
  }

  // From now on, every text shown on the error bus is kept.
  void listenErrors() {
    errors_ = container().listen(
        errorBusProvider, [this](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
          if (next) errorTexts_ << next->message;
        });
  }

  QStringList shownTexts() const {
    QStringList texts;
    for (QLabel* label : root_->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
    return texts;
  }
  // Whether a view shows its busy indicator.
  bool hasBusyIndicator() const {
    for (CircularProgressIndicator* busy : root_->findChildren<CircularProgressIndicator*>())
      if (busy->isVisible()) return true;
    return false;
  }
  // A shown failure panel (with this sentence, when given).
  LoadFailurePanel* shownFailure(const QString& message = {}) const {
    for (LoadFailurePanel* panel : root_->findChildren<LoadFailurePanel*>())
      if (panel->isVisible() && (message.isEmpty() || panel->message() == message)) return panel;
    return nullptr;
  }
  std::size_t callsOf(communicator::ProtoAction action) {
    return backend().recorder().callsWithAction(action).size();
  }

  platform::ProviderSubscription errors_;
  QStringList errorTexts_;
};

struct FailedLoadCase {
  const char* name;
  AppTabId tab;
  std::vector<communicator::ProtoAction> refused;
  Fault fault;
  QString failure;     // the sentence the view shows
  QString errorText;   // what the error bus tells (empty: the view alone tells it)
  // A text the view shows once loaded again (empty: the failure goes); for the members, the hint to
  // pick a person of the group the drawer chose.
  QString afterRetry;
  // Empty-content texts the loaded view shows by right (the documents' list beside a tree that
  // selected no folder); never while the load failed nor while it loads again.
  QStringList loadedEmpty = {};
};

class FailedLoadRoad : public FailedLoadFixture, public ::testing::WithParamInterface<FailedLoadCase> {};

TEST_P(FailedLoadRoad, TheViewSaysItsLoadFailedAndLoadsAgainOnRequest) {
  const FailedLoadCase& c = GetParam();
  for (const auto action : c.refused) backend().faults().setActionFault(action, faultOf(c.fault));
  openApp();
  listenErrors();
  ASSERT_TRUE(enterTab(kTenant, c.tab, QLocale(QStringLiteral("de_CH"))));
  ASSERT_TRUE(pumpUntil([&] { return shownFailure(c.failure) != nullptr; }, 15000))
      << shownTexts().join('|').toStdString();
  // The button waits for the start to end.
  ASSERT_TRUE(pumpUntil(
      [&] {
        LoadFailurePanel* panel = shownFailure(c.failure);
        return panel && panel->retryButton()->isEnabled();
      },
      15000));
  // Nothing claims there is nothing; the error bus told it as well.
  for (const QString& empty : kEmptyContentTexts)
    EXPECT_FALSE(shownTexts().contains(empty)) << empty.toStdString();
  if (!c.errorText.isEmpty()) {
    EXPECT_TRUE(errorTexts_.contains(c.errorText)) << errorTexts_.join('|').toStdString();
  }

  // The server answers again: the button loads the refused lists once more.
  backend().faults().clearAll();
  const std::size_t callsBefore = callsOf(c.refused.front());
  QPushButton* retry = shownFailure(c.failure)->retryButton();
  ASSERT_TRUE(retry->isVisible());
  EXPECT_EQ(retry->text(), QStringLiteral("Erneut versuchen"));
  QTest::mouseClick(retry, Qt::LeftButton);
  // Nor while it loads again: each state the view passes through is checked on the way.
  QStringList emptySeen;
  const auto noteEmpty = [&] {
    const bool loaded = callsOf(c.refused.front()) > callsBefore && shownFailure() == nullptr &&
                        !hasBusyIndicator();
    for (const QString& empty : kEmptyContentTexts)
      if (!emptySeen.contains(empty) && shownTexts().contains(empty) && !(loaded && c.loadedEmpty.contains(empty)))
        emptySeen << empty;
  };
  ASSERT_TRUE(pumpUntil(
      [&] {
        noteEmpty();
        return callsOf(c.refused.front()) > callsBefore && shownFailure() == nullptr;
      },
      15000))
      << shownTexts().join('|').toStdString();
  if (!c.afterRetry.isEmpty()) {
    EXPECT_TRUE(pumpUntil(
        [&] {
          noteEmpty();
          return shownTexts().contains(c.afterRetry);
        },
        15000))
        << shownTexts().join('|').toStdString();
  }
  EXPECT_EQ(shownFailure(), nullptr);
  EXPECT_TRUE(emptySeen.isEmpty()) << emptySeen.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Views, FailedLoadRoad,
    ::testing::Values(
        FailedLoadCase{"EventsCalendarInternal",
                       AppTabId::events,
                       {communicator::EVT_QUERY_STREAM_ROOMS, communicator::EVT_QUERY_STREAM_APPOINTMENTS},
                       Fault::internal,
                       QStringLiteral("Die Events konnten nicht geladen werden."),
                       QStringLiteral("Die Räume konnten nicht geladen werden."),
                       {}},
        FailedLoadCase{"EventsCalendarDenied",
                       AppTabId::events,
                       {communicator::EVT_QUERY_STREAM_APPOINTMENTS},
                       Fault::permissionDenied,
                       QStringLiteral("Die Events konnten nicht geladen werden."),
                       QStringLiteral("Die Termine konnten nicht geladen werden."),
                       {}},
        FailedLoadCase{"MembersGroupsInternal",
                       AppTabId::members,
                       {communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT},
                       Fault::internal,
                       QStringLiteral("Die Mitgliederverwaltung konnte nicht geladen werden."),
                       QStringLiteral("Die Gruppen-Header konnten nicht geladen werden."),
                       QStringLiteral("Keine Person ausgewählt.")},
        FailedLoadCase{"MembersGroupsDenied",
                       AppTabId::members,
                       {communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT},
                       Fault::permissionDenied,
                       QStringLiteral("Die Mitglieder konnten nicht geladen werden."),
                       QStringLiteral("Die Gruppen-Header konnten nicht geladen werden."),
                       QStringLiteral("Keine Person ausgewählt.")},
        FailedLoadCase{"WorktimeEntriesInternal",
                       AppTabId::worktime,
                       {communicator::WT_QUERY_STREAM_HOUR_DATA},
                       Fault::internal,
                       QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       QStringLiteral("Daten konnten nicht geladen werden."),
                       {}},
        FailedLoadCase{"WorktimeEntriesUnreadableItem",
                       AppTabId::worktime,
                       {communicator::WT_QUERY_STREAM_HOUR_DATA},
                       Fault::unreadableItem,
                       QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                       QStringLiteral("Daten konnten nicht geladen werden."),
                       {}},
        FailedLoadCase{"DashboardEventsCardDenied",
                       AppTabId::dashboard,
                       {communicator::EVT_QUERY_STREAM_APPOINTMENTS},
                       Fault::permissionDenied,
                       QStringLiteral("Die Termine konnten nicht geladen werden."),
                       QStringLiteral("Die Termine konnten nicht geladen werden."),
                       {}},
        // The groups loaded, the persons of the group the drawer chose did not.
        FailedLoadCase{"MembersListAloneInternal",
                       AppTabId::members,
                       {communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER},
                       Fault::internal,
                       QStringLiteral("Die Mitglieder konnten nicht geladen werden."),
                       QStringLiteral("Die Mitglieder konnten nicht geladen werden."),
                       QStringLiteral("Keine Person ausgewählt.")},
        // The tree and the list beside it, which has no folder to show without it.
        FailedLoadCase{"DocumentsTreeInternal",
                       AppTabId::documents,
                       {communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT},
                       Fault::internal,
                       QStringLiteral("Der Dokumentenbaum konnte nicht geladen werden."),
                       {},
                       {},
                       {QStringLiteral("Keine Daten"), QStringLiteral("Hier gibt es aktuell keine Inhalte.")}},
        FailedLoadCase{"DashboardMovementsInternal",
                       AppTabId::dashboard,
                       {communicator::MEM_QUERY_MEMBER_MOVEMENTS_DASHBOARD},
                       Fault::internal,
                       QStringLiteral("Mitgliederbewegungen konnten nicht geladen werden."),
                       {},
                       {}},
        FailedLoadCase{"DashboardBirthdaysDenied",
                       AppTabId::dashboard,
                       {communicator::MEM_QUERY_UPCOMING_BIRTHDAYS},
                       Fault::permissionDenied,
                       QStringLiteral("Geburtstage konnten nicht geladen werden."),
                       {},
                       {}},
        // The drawer, the cards and the page each show it; one button loads all three.
        FailedLoadCase{"KeyManagementInternal",
                       AppTabId::keyManagement,
                       {communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT},
                       Fault::internal,
                       QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden."),
                       {},
                       QStringLiteral("Schlüsselsätze")},
        FailedLoadCase{"KeyManagementUnreadableItem",
                       AppTabId::keyManagement,
                       {communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT},
                       Fault::unreadableItem,
                       QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden."),
                       {},
                       QStringLiteral("Schlüsselsätze")}),
    [](const ::testing::TestParamInfo<FailedLoadCase>& info) { return std::string(info.param.name); });

// The events card shows appointments: a list it does not show (the rooms) that could not be
// loaded leaves its rows, without a failure.
TEST_F(FailedLoadFixture, TheEventsCardShowsItsAppointmentsWhenOnlyTheRoomsFailed) {
  backend().faults().setActionFault(communicator::EVT_QUERY_STREAM_ROOMS, faultOf(Fault::internal));
  openApp();
  ASSERT_TRUE(enterTab(kTenant, AppTabId::dashboard, QLocale(QStringLiteral("de_CH"))));
  const auto card = [&]() -> EventsUpcoming* {
    for (EventsUpcoming* shown : root_->findChildren<EventsUpcoming*>())
      if (shown->isVisible()) return shown;
    return nullptr;
  };
  ASSERT_TRUE(pumpUntil([&] { return card() && !card()->rows().empty(); }, 15000))
      << shownTexts().join('|').toStdString();
  ASSERT_TRUE(pumpUntil([&] {
    return !container().read(moduleLoadFailureProvider(BootModule::events)(kTenant)).isEmpty() &&
           !container().read(eventsBootstrapProvider(kTenant)).isLoading();
  }));
  EXPECT_FALSE(card()->failurePanel()->isVisible());
  EXPECT_FALSE(card()->rows().empty());
}

// A parish's refused list whose answer comes while the other parish is shown: the other parish
// shows neither the failure nor its error-bus text; back in the first parish, its failure shows.
struct SwitchedFailureCase {
  const char* name;
  AppTabId tab;
  communicator::ProtoAction refused;
  BootModule module;
  QString failure;
};

class FailedLoadAcrossParishes : public FailedLoadFixture,
                                 public ::testing::WithParamInterface<SwitchedFailureCase> {};

TEST_P(FailedLoadAcrossParishes, TheFailureStaysWithItsParish) {
  const SwitchedFailureCase& c = GetParam();
  fake::ActionFault held = faultOf(Fault::internal);
  held.hang = true;
  held.times = 1;
  backend().faults().setActionFault(c.refused, held);
  openApp();
  ASSERT_TRUE(enterTab(kTenant, c.tab, QLocale(QStringLiteral("de_CH"))));
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, 15000));

  container().notifier(sessionManagerProvider).setActiveTenant(kOtherTenant);
  ASSERT_TRUE(pumpUntil([&] { return shell()->activeTenantId() == std::optional<int64_t>(kOtherTenant); }));
  listenErrors();
  backend().faults().releaseHangs();
  // The first parish's start takes the refusal in (its own state), the other's loads.
  ASSERT_TRUE(pumpUntil([&] {
    return !container().read(moduleLoadFailureProvider(c.module)(kTenant)).isEmpty() &&
           !container().read(bootProviderFor(c.module)(kOtherTenant)).isLoading();
  }));
  QCoreApplication::processEvents();
  EXPECT_EQ(shownFailure(), nullptr) << shownFailure()->message().toStdString();
  EXPECT_TRUE(errorTexts_.isEmpty()) << errorTexts_.join('|').toStdString();
  EXPECT_TRUE(container().read(moduleLoadFailureProvider(c.module)(kOtherTenant)).isEmpty());

  container().notifier(sessionManagerProvider).setActiveTenant(kTenant);
  ASSERT_TRUE(pumpUntil([&] { return shell()->activeTenantId() == std::optional<int64_t>(kTenant); }));
  EXPECT_TRUE(pumpUntil([&] { return shownFailure(c.failure) != nullptr; }, 15000))
      << shownTexts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, FailedLoadAcrossParishes,
    ::testing::Values(SwitchedFailureCase{"MembersGroups", AppTabId::members,
                                          communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT, BootModule::members,
                                          QStringLiteral("Die Mitgliederverwaltung konnte nicht geladen werden.")},
                      SwitchedFailureCase{"EventsRooms", AppTabId::events, communicator::EVT_QUERY_STREAM_ROOMS,
                                          BootModule::events,
                                          QStringLiteral("Die Events konnten nicht geladen werden.")},
                      SwitchedFailureCase{"WorktimeHours", AppTabId::worktime,
                                          communicator::WT_QUERY_STREAM_HOUR_DATA, BootModule::worktime,
                                          QStringLiteral("Fehler: Daten konnten nicht geladen werden.")}),
    [](const ::testing::TestParamInfo<SwitchedFailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::test
