// The work-time start on the whole application: signing in and switching the parish load each
// parish's work-time configuration without showing an error.
#include <gtest/gtest.h>

#include "app_road_fixture.h"
#include "core/providers/boot_providers.h"
#include "core/providers/super_global_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "modules/worktime/state/worktime_stores.h"

namespace velmora::test {
namespace {

class WorktimeSignInRoad : public AppRoadFixture {};

TEST_F(WorktimeSignInRoad, SignInAndTenantSwitchLoadTheConfigurationWithoutAnError) {
  storeTokensOf(QStringLiteral("anna.muster"));
  openApp();
  std::vector<QString> shown;
  auto errors = container().listen(
      errorBusProvider, [&](const std::optional<ErrorEvent>*, const std::optional<ErrorEvent>& next) {
        if (next) shown.push_back(next->message);
      });
  const auto started = [&](int64_t tenant) {
    return shellFrameShown() && shell()->activeTenantId() == tenant &&
           container().read(worktimeBootstrapProvider(tenant)).hasValue();
  };

  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown() && shell()->activeTenantId().has_value(); }, 15000));
  const int64_t first = *shell()->activeTenantId();
  ASSERT_TRUE(pumpUntil([&] { return started(first); }, 15000));
  const int64_t second = first == 101 ? 102 : 101;
  container().notifier(sessionManagerProvider).setActiveTenant(second);
  ASSERT_TRUE(pumpUntil([&] { return started(second); }, 15000));

  // Only the first parish has a configuration in the demo data; the other works with the defaults.
  EXPECT_EQ(container().read(worktimeConfigProvider(101)), (WorktimeConfigModel{15, 7, 10.0, 50}));
  EXPECT_FALSE(container().read(worktimeConfigProvider(102)));
  EXPECT_EQ(shown, std::vector<QString>{});
}

}  // namespace
}  // namespace velmora::test
