// A module's lists refused by the server (or one of their items unreadable), on the whole
// application against the fake backend: each view whose load failed says so for as long as it is
// shown, with a button to load again, and never a text that claims there is nothing.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/app_road_fixture.h"
#include "core/shell/main_shell.h"
#include "core/widgets/load_failure_panel.h"
#include "features/dashboard/presentations/events_upcoming/events_upcoming.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {
namespace {

constexpr int64_t kTenant = 101;

enum class Fault { internal, permissionDenied, unreadableItem };

struct FailedLoadCase {
  const char* name;
  AppTabId tab;
  std::vector<communicator::ProtoAction> refused;
  Fault fault;
  QString failure;     // the sentence the view shows
  QString afterRetry;  // a text the view shows once loaded again (empty: the failure goes)
};

class FailedLoadRoad : public AppRoadFixture, public ::testing::WithParamInterface<FailedLoadCase> {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }

  void plant() {
    fake::ActionFault fault;
    switch (GetParam().fault) {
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
    for (const auto action : GetParam().refused) backend().faults().setActionFault(action, fault);
  }

  QStringList shownTexts() const {
    QStringList texts;
    for (QLabel* label : root_->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
    return texts;
  }
  // A shown failure panel (with this sentence, when given).
  LoadFailurePanel* shownFailure(const QString& message = {}) const {
    for (LoadFailurePanel* panel : root_->findChildren<LoadFailurePanel*>())
      if (panel->isVisible() && (message.isEmpty() || panel->message() == message)) return panel;
    return nullptr;
  }
};

TEST_P(FailedLoadRoad, TheViewSaysItsLoadFailedAndLoadsAgainOnRequest) {
  const FailedLoadCase& c = GetParam();
  plant();
  openApp();
  ASSERT_TRUE(enterTab(kTenant, c.tab, QLocale(QStringLiteral("de_CH"))));
  ASSERT_TRUE(pumpUntil([&] { return shownFailure(c.failure) != nullptr; }, 15000))
      << shownTexts().join('|').toStdString();
  // Nothing claims there is nothing.
  for (const QString& empty :
       {QStringLiteral("Bitte eine Gruppe auswählen."), QStringLiteral("Keine anstehenden Ereignisse"),
        QStringLiteral("Für diesen Tag wurden noch keine Stunden eingetragen")})
    EXPECT_FALSE(shownTexts().contains(empty)) << empty.toStdString();

  // The server answers again: the button loads the lists once more.
  backend().faults().clearAll();
  QPushButton* retry = shownFailure(c.failure)->retryButton();
  ASSERT_TRUE(retry->isVisible());
  EXPECT_EQ(retry->text(), QStringLiteral("Erneut versuchen"));
  QTest::mouseClick(retry, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return shownFailure() == nullptr; }, 15000))
      << shownTexts().join('|').toStdString();
  if (!c.afterRetry.isEmpty()) {
    EXPECT_TRUE(pumpUntil([&] { return shownTexts().contains(c.afterRetry); }, 15000))
        << shownTexts().join('|').toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Views, FailedLoadRoad,
    ::testing::Values(FailedLoadCase{"EventsCalendarInternal",
                                     AppTabId::events,
                                     {communicator::EVT_QUERY_STREAM_ROOMS,
                                      communicator::EVT_QUERY_STREAM_APPOINTMENTS},
                                     Fault::internal,
                                     QStringLiteral("Die Events konnten nicht geladen werden."),
                                     {}},
                      FailedLoadCase{"EventsCalendarDenied",
                                     AppTabId::events,
                                     {communicator::EVT_QUERY_STREAM_APPOINTMENTS},
                                     Fault::permissionDenied,
                                     QStringLiteral("Die Events konnten nicht geladen werden."),
                                     {}},
                      FailedLoadCase{"MembersGroupsInternal",
                                     AppTabId::members,
                                     {communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT},
                                     Fault::internal,
                                     QStringLiteral("Die Mitgliederverwaltung konnte nicht geladen werden."),
                                     QStringLiteral("Bitte eine Gruppe auswählen.")},
                      FailedLoadCase{"MembersGroupsDenied",
                                     AppTabId::members,
                                     {communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT},
                                     Fault::permissionDenied,
                                     QStringLiteral("Die Mitgliederverwaltung konnte nicht geladen werden."),
                                     QStringLiteral("Bitte eine Gruppe auswählen.")},
                      FailedLoadCase{"WorktimeEntriesInternal",
                                     AppTabId::worktime,
                                     {communicator::WT_QUERY_STREAM_HOUR_DATA},
                                     Fault::internal,
                                     QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                                     {}},
                      FailedLoadCase{"WorktimeEntriesUnreadableItem",
                                     AppTabId::worktime,
                                     {communicator::WT_QUERY_STREAM_HOUR_DATA},
                                     Fault::unreadableItem,
                                     QStringLiteral("Fehler: Daten konnten nicht geladen werden."),
                                     {}},
                      FailedLoadCase{"DashboardEventsCardDenied",
                                     AppTabId::dashboard,
                                     {communicator::EVT_QUERY_STREAM_APPOINTMENTS},
                                     Fault::permissionDenied,
                                     QStringLiteral("Die Termine konnten nicht geladen werden."),
                                     {}}),
    [](const ::testing::TestParamInfo<FailedLoadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::test
