// Loads of one parish whose answer the backend holds while the user switches to the other parish;
// the answer then comes as a refusal. The parish shown by then hears nothing of it: no error, no
// message, no failure text on the screen. A search of the first parish still running at the
// switch sends nothing more under that parish.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <functional>
#include <set>

#include "app/app_road_fixture.h"
#include "core/providers/error_bus.h"
#include "core/providers/super_global_provider.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/utils/app_time.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "platform/state/provider_subscription.h"
#include "platform/time/clock.h"
#include "testing/fake_backend/call_recorder.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {
namespace {

class HeldLoadRoad : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    errors_ = {};
    messages_ = {};
    AppRoadFixture::TearDown();
    AppTime::setClock(nullptr);
  }

 public:
  // The next call of `action` waits until released and then is refused.
  void holdRefused(communicator::ProtoAction action) {
    fake::ActionFault held;
    held.hang = true;
    held.times = 1;
    held.grpcStatus = grpc::StatusCode::INTERNAL;
    held.grpcMessage = "refused";
    backend().faults().setActionFault(action, held);
  }

  MembersResultView::ListView* memberList() const {
    for (auto* view : root_->findChildren<MembersResultView*>(QStringLiteral("members_result_view")))
      if (view->isVisible() && view->resultView()->isVisible()) return view->resultView();
    return nullptr;
  }
  SearchPanelOverlay* searchBox() const {
    return shell() ? shell()->titleBar()->findChild<SearchPanelOverlay*>() : nullptr;
  }

  // The members tab, its first group's list loading.
  void openMembers() { ASSERT_TRUE(openAppOnTab(AppTabId::members)); }
  // The first person of the list, opened by a click on its row.
  void openFirstPerson() {
    ASSERT_TRUE(pumpUntil([&] { return memberList() && memberList()->rowCount() > 0; }, 15000));
    QTest::mouseClick(memberList()->listView()->viewport(), Qt::LeftButton, {}, memberList()->rowRect(0).center());
  }
  // A search over every category, submitted from the dashboard's search box with Enter.
  void searchFromDashboard(const QString& text) {
    openApp();
    ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
    ASSERT_TRUE(pumpUntil(
        [&] { return searchBox() && searchBox()->isEnabled() && searchBox()->inputKey() && searchBox()->isReady(); },
        30000));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // The quick search while typing waits on this clock, which does not move: only the submitted search runs.
    AppTime::setClock(&clock_);
    QTest::mouseClick(searchBox()->input(), Qt::LeftButton);
    QTest::keyClicks(searchBox()->input(), text);
    QTest::keyClick(searchBox()->input(), Qt::Key_Return);
  }

 protected:
  QStringList shownTexts() const {
    QStringList texts;
    for (QLabel* label : root_->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
    return texts;
  }

  void listen() {
    seen_.clear();
    errorTexts_.clear();
    messages_ = container().listen(appMessageBusProvider,
                                   [this](const QList<AppMessage>*, const QList<AppMessage>& next) {
                                     for (const AppMessage& message : next) seen_ << message.message;
                                   });
    errors_ = container().listen(
        errorBusProvider, [this](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
          if (next) errorTexts_ << next->message;
        });
  }

  platform::FakeClock clock_{QDateTime::fromString(QStringLiteral("2026-12-14T10:00:00Z"), Qt::ISODate)};
  platform::ProviderSubscription messages_;
  platform::ProviderSubscription errors_;
  QStringList seen_;
  QStringList errorTexts_;
};

struct HeldLoadCase {
  const char* name;
  communicator::ProtoAction held;
  // What the user does in the first parish until the held load is sent.
  std::function<void(HeldLoadRoad&)> start;
  // What the load's failure says, which the other parish must not show.
  QStringList failureTexts;
  // Requests of the first parish that must not go out once the other one shows.
  std::set<int> quietAfterSwitch = {};
};

class HeldLoadAcrossParishes : public HeldLoadRoad, public ::testing::WithParamInterface<HeldLoadCase> {};

TEST_P(HeldLoadAcrossParishes, TheRefusalSaysNothingInTheOtherParish) {
  const HeldLoadCase& c = GetParam();
  c.start(*this);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, 20000));
  const int64_t first = *shell()->activeTenantId();
  const int64_t other = first == 101 ? 102 : 101;

  container().notifier(sessionManagerProvider).setActiveTenant(other);
  ASSERT_TRUE(pumpUntil([&] { return shell()->activeTenantId() == std::optional<int64_t>(other); }, 20000));
  const qint64 switchedAt = backend().recorder().calls().back().sequence;
  listen();
  backend().faults().releaseHangs();
  // The refusal has arrived and everything it set off has ended (the live stream stays open).
  ASSERT_TRUE(pumpUntil(
      [&] {
        const auto held = backend().recorder().callsWithAction(c.held);
        return !held.empty() && held.front().finished && GrpcCallRegister::openCount() <= 1 &&
               UiDispatcher::queued() == 0;
      },
      30000))
      << GrpcCallRegister::openCount();
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();

  EXPECT_TRUE(errorTexts_.isEmpty()) << errorTexts_.join('|').toStdString();
  EXPECT_TRUE(seen_.isEmpty()) << seen_.join('|').toStdString();
  for (const QString& failure : c.failureTexts)
    EXPECT_FALSE(shownTexts().contains(failure)) << failure.toStdString();
  QStringList sent;
  for (const fake::RecordedCall& call : backend().recorder().calls())
    if (call.sequence > switchedAt && c.quietAfterSwitch.count(call.action()) &&
        call.header("tenant-id") == std::to_string(first))
      sent << QString::number(call.action());
  EXPECT_TRUE(sent.isEmpty()) << sent.join(',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Loads, HeldLoadAcrossParishes,
    ::testing::Values(
        HeldLoadCase{"GroupMemberList", communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER,
                     [](HeldLoadRoad& road) {
                       road.holdRefused(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER);
                       road.openMembers();
                     },
                     {QStringLiteral("Die Mitglieder konnten nicht geladen werden.")}},
        HeldLoadCase{"PersonFamily", communicator::MEM_QUERY_FAMILY_BY_KEY,
                     [](HeldLoadRoad& road) {
                       road.openMembers();
                       road.holdRefused(communicator::MEM_QUERY_FAMILY_BY_KEY);
                       road.openFirstPerson();
                     },
                     {QStringLiteral("Die Familiendaten konnten nicht geladen werden.")}},
        HeldLoadCase{"SearchOverEveryCategory", communicator::MEM_QUERY_STREAM_SEARCH_RESULTS,
                     [](HeldLoadRoad& road) {
                       road.holdRefused(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS);
                       road.searchFromDashboard(QStringLiteral("Keller"));
                     },
                     {QStringLiteral("Fehler beim Laden")},
                     {communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, communicator::EVT_QUERY_STREAM_SEARCH_RESULTS,
                      communicator::DOC_QUERY_STREAM_SEARCH_RESULTS}}),
    [](const ::testing::TestParamInfo<HeldLoadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::test
