// The backend no longer knows the session: a data call needs the token renewed and the service
// refuses. With nothing typed that ends the session as a logout does: the tokens are deleted and the
// login page shows, saying that the session ended, on every way a call asks for the renewal.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <functional>

#include "app/app_road_fixture.h"
#include "core/auth/presentation/pages/login_page.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/utils/app_time.h"
#include "platform/time/clock.h"
#include "testing/fake_backend/call_recorder.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {
namespace {

class RefusedRenewalRoad : public AppRoadFixture {
 public:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
    // The authentication service has lost the session: it refuses every renewal.
    backend().faults().setHttpFault(
        "/api/Auth/refresh-token",
        fake::HttpFault{.status = 401, .body = R"({"isSuccess":false,"message":"Refresh-Token ungültig."})"});
  }
  void TearDown() override {
    AppRoadFixture::TearDown();
    AppTime::setClock(nullptr);
  }

  // The client's clock a month on: the stored access token has expired by then.
  void tokenExpires() { AppTime::setClock(&later_); }
  // The backend does not accept the token on the calls of `action`.
  void tokenRejectedOn(communicator::ProtoAction action) {
    fake::ActionFault rejected;
    rejected.grpcStatus = grpc::StatusCode::UNAUTHENTICATED;
    rejected.grpcMessage = "token unknown";
    backend().faults().setActionFault(action, rejected);
  }
  void liveStreamRejected() {
    fake::ActionFault rejected;
    rejected.grpcStatus = grpc::StatusCode::UNAUTHENTICATED;
    rejected.grpcMessage = "token unknown";
    backend().faults().setLiveFault(rejected);
  }
  // Signed in, the shell shown; then the tab (its page loads its data).
  void openOn(AppTabId tab, const std::function<void()>& beforeTab) {
    openSignedIn();
    if (HasFatalFailure()) return;
    if (beforeTab) beforeTab();
    // The tab's page may already be gone by the time it is checked: what counts is the login page.
    (void)selectTab(tab);
  }

  // Signed in, the shell shown.
  void openSignedIn() {
    openApp();
    ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  }
  // Signed in far enough that the shell has opened its live stream. The refusal may end the
  // session before the shell is seen, so what is waited for is the stream reaching the backend.
  void openUntilTheLiveStreamAsks() {
    openApp();
    ASSERT_TRUE(pumpUntil(
        [&] {
          return backend()
              .recorder()
              .lastCall([](const fake::RecordedCall& call) { return call.isLiveStream(); })
              .has_value();
        },
        15000));
  }

  bool loginPageShown() const {
    if (!root_ || !root_->app() || !root_->app()->router()) return false;
    if (root_->app()->router()->location() != QStringLiteral("/")) return false;
    for (LoginPage* page : root_->findChildren<LoginPage*>())
      if (page->isVisible()) return true;
    return false;
  }

 private:
  platform::FakeClock later_{QDateTime::currentDateTimeUtc().addDays(30)};
};

struct RefusedRenewalCase {
  const char* name;
  // Up to the call that needs the renewal: whatever comes before the app opens, then the steps in it.
  std::function<void(RefusedRenewalRoad&)> plant;
  std::function<void(RefusedRenewalRoad&)> use;
};

class RefusedRenewal : public RefusedRenewalRoad, public ::testing::WithParamInterface<RefusedRenewalCase> {};

TEST_P(RefusedRenewal, TheSessionEndsAndTheLoginPageShows) {
  const RefusedRenewalCase& c = GetParam();
  if (c.plant) c.plant(*this);
  c.use(*this);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pumpUntil([&] { return loginPageShown(); }, 30000))
      << (root_ && root_->app() && root_->app()->router() ? root_->app()->router()->location().toStdString()
                                                          : "");
  EXPECT_FALSE(backend().recorder().httpRequests("/api/Auth/refresh-token").empty());
  // The login page says why it shows.
  for (LoginPage* page : root_->findChildren<LoginPage*>()) {
    if (page->isVisible()) {
      EXPECT_TRUE(page->sessionEndedLabel()->isVisible());
    }
  }
  // A store opened afresh reads what is on disk now: both tokens are gone.
  auto onDisk = std::make_shared<AuthRepository>(
      authRepositoryConfigFromApp(), std::shared_ptr<SecureStorageBase>(SecureStorageFactory::create()));
  EXPECT_FALSE(run(onDisk->getAccessToken()).has_value());
  EXPECT_FALSE(run(onDisk->getRefreshToken()).has_value());
  // It stays there: nothing signs the user in again.
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_TRUE(loginPageShown());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, RefusedRenewal,
    ::testing::Values(
        // The token expires while signed in; the next screen's queries renew it first.
        RefusedRenewalCase{"ExpiredTokenOnAScreensQueries",
                           {},
                           [](RefusedRenewalRoad& road) {
                             road.openOn(AppTabId::members, [&road] { road.tokenExpires(); });
                           }},
        // The backend answers the screen's query as unauthenticated: renewed and repeated, or refused.
        RefusedRenewalCase{"TokenRejectedOnAQuery",
                           [](RefusedRenewalRoad& road) {
                             road.tokenRejectedOn(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER);
                           },
                           [](RefusedRenewalRoad& road) { road.openOn(AppTabId::members, {}); }},
        // The live stream opened by the shell is refused as unauthenticated.
        RefusedRenewalCase{"TokenRejectedOnTheLiveStream",
                           [](RefusedRenewalRoad& road) { road.liveStreamRejected(); },
                           [](RefusedRenewalRoad& road) { road.openUntilTheLiveStreamAsks(); }}),
    [](const ::testing::TestParamInfo<RefusedRenewalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::test
