// The module seam on the whole application: a module plugs in through its descriptor in the list
// the root is given (here a test-only probe in the events module's place), and reaches its
// route, its drawer, its per-tenant start, its pushes and its tab's activation that way alone.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <set>

#include "app/app_modules.h"
#include "app_road_fixture.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/main_shell.h"
#include "probe_module.h"

using namespace velmora;

namespace {

using test::ProbeTrace;

// The application's list fills every router branch exactly once, each tab module on its tab's
// branch under its tab's key, and names each boot and push slot at most once.
TEST(AppModules, TheListFillsEveryBranchOnceUnderItsTabsKey) {
  const ModuleList modules = appModules();
  std::set<int> branches;
  std::set<QString> keys;
  for (const ModuleDescriptor& module : modules) {
    EXPECT_TRUE(branches.insert(module.branchIndex).second) << "branch " << module.branchIndex;
    EXPECT_TRUE(keys.insert(module.core.key).second) << module.core.key.toStdString();
    if (module.tab) {
      EXPECT_EQ(module.core.key, tabById(*module.tab).permissionKey);
      EXPECT_EQ(module.branchIndex, tabById(*module.tab).branchIndex);
    }
  }
  EXPECT_EQ(branches.size(), static_cast<std::size_t>(kAppBranchCount));
  EXPECT_EQ(*branches.begin(), 0);
  EXPECT_EQ(*branches.rbegin(), kAppBranchCount - 1);
  for (const AppTabItem& item : appTabItems()) EXPECT_NE(findModule(modules, item.permissionKey), nullptr);
}

class ModuleSeamRoad : public test::AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
    useModule(test::probeModule(trace));
  }

  template <typename W>
  W* shown(const QString& name) const {
    for (W* widget : root_->findChildren<W*>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }

  std::shared_ptr<ProbeTrace> trace = std::make_shared<ProbeTrace>();
};

// The waits allow a busy machine to hold the event loop for seconds (the live stream's heartbeat
// was seen late by eight seconds under load); each still ends as soon as its condition holds.
TEST_F(ModuleSeamRoad, AModulePlugsInThroughItsDescriptorAlone) {
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  MainShell* main = shell();
  platform::Router* router = root_->app()->router();
  const int64_t tenant = *main->activeTenantId();

  // Its bootstrap ran for the active tenant through the events boot provider.
  ASSERT_TRUE(pumpUntil([&] { return !trace->boots.empty(); }, 15000));
  EXPECT_EQ(trace->boots, std::vector<int64_t>{tenant});

  // Its route and its drawer, built for the tenant, in the tab's guarded frame.
  const std::vector<AppTabId> tabs = main->visibleTabs();
  const auto eventsIndex =
      static_cast<int>(std::find(tabs.begin(), tabs.end(), AppTabId::events) - tabs.begin());
  ASSERT_LT(eventsIndex, static_cast<int>(tabs.size()));
  main->onTabSelected(eventsIndex);
  ASSERT_TRUE(pumpUntil([&] { return shown<QLabel>(QStringLiteral("probeDrawer")) != nullptr; }, 15000));
  EXPECT_EQ(router->location(), QStringLiteral("/events"));
  EXPECT_NE(shown<QLabel>(QStringLiteral("probeMainView")), nullptr);
  EXPECT_EQ(shown<QLabel>(QStringLiteral("probeDrawer"))->text(),
            QStringLiteral("Probe-Drawer %1").arg(tenant));

  // Selecting its tab, and selecting it again coming from another tab, reaches its activation hook
  // once each time.
  ASSERT_TRUE(pumpUntil([&] { return !trace->activations.empty(); }, 15000));
  pumpUntil([] { return false; }, 100);  // the activation settles
  EXPECT_EQ(trace->activations.size(), 1u);
  const std::size_t before = trace->activations.size();
  main->onTabSelected(0);
  ASSERT_TRUE(pumpUntil([&] { return router->location() == QStringLiteral("/dashboard"); }, 15000));
  main->onTabSelected(eventsIndex);
  ASSERT_TRUE(pumpUntil([&] { return trace->activations.size() > before; }, 15000));
  pumpUntil([] { return false; }, 100);
  EXPECT_EQ(trace->activations.size(), before + 1);
  EXPECT_EQ(trace->activations.back(), tenant);

  // Its other route, inside the same branch.
  router->go(QStringLiteral("/events/probe/7"));
  ASSERT_TRUE(pumpUntil([&] { return shown<QLabel>(QStringLiteral("probeDetailView")) != nullptr; }, 15000));
  EXPECT_EQ(shown<QLabel>(QStringLiteral("probeDetailView"))->text(), QStringLiteral("Probe 7"));

  // A command the backend pushes for the tenant reaches its dispatcher with the tenant.
  ASSERT_TRUE(pumpUntil([&] { return backend().openLiveStreams() > 0; }, 10000));
  event::ProtoAppointment appointment;
  appointment.set_name("Chorprobe");
  ASSERT_GT(backend().pushToTenant(static_cast<int>(tenant), communicator::EVT_COMMAND_APPOINTMENT,
                                   communicator::CRUD_UPDATE, appointment),
            0);
  ASSERT_TRUE(pumpUntil([&] { return !trace->pushes.empty(); }, 15000));
  EXPECT_EQ(trace->pushes.front().tenantId, tenant);
  EXPECT_EQ(trace->pushes.front().action, communicator::EVT_COMMAND_APPOINTMENT);
  EXPECT_EQ(trace->pushes.front().appointmentName, "Chorprobe");

  // A module that is not built yet keeps its tab's empty frame.
  router->go(QStringLiteral("/documents"));
  ASSERT_TRUE(pumpUntil(
      [&] { return shown<QWidget>(QStringLiteral("moduleShell_dokumentverwaltung")) != nullptr; }, 15000));

  // When the root goes, so do its modules' slots.
  EXPECT_TRUE(ModuleBootstraps::get(BootModule::events));
  window_.reset();
  EXPECT_FALSE(ModuleBootstraps::get(BootModule::events));
}

// A module's loads for a tenant run only while the session grants it the module. The demo user
// "carla.huber" has every module in St. Martin (101) and only the dashboard and work time in
// Heilig Kreuz (102).
class TenantGrantsRoad : public test::AppRoadFixture {
 protected:
  static constexpr int64_t kWithMembers = 101;
  static constexpr int64_t kWithoutMembers = 102;

  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("carla.huber"));
  }

  // The member service's calls the fake backend saw for the tenant.
  std::size_t memberCallsFor(int64_t tenant) {
    std::size_t n = 0;
    for (const auto& call : backend().calls()) {
      if (call.path.rfind("/communicator.CommunicatorMembers/", 0) != 0) continue;
      const int callTenant = call.query     ? call.query->meta().tenantid()
                             : call.command ? call.command->meta().tenantid()
                                            : 0;
      n += callTenant == tenant;
    }
    return n;
  }
  // Every data call the client started has been answered and handed over (the live stream stays
  // open).
  bool settled() {
    const auto calls = backend().calls();
    return UiDispatcher::queued() == 0 && GrpcCallRegister::openCount() <= backend().openLiveStreams() &&
           std::all_of(calls.begin(), calls.end(),
                       [](const auto& c) { return c.finished || c.isLiveStream(); });
  }

  void switchTo(int64_t tenant) {
    container().notifier(sessionManagerProvider).setActiveTenant(tenant);
    ASSERT_TRUE(pumpUntil([&] { return shell()->activeTenantId() == tenant && !shell()->isRestoring(); }));
  }
};

TEST_F(TenantGrantsRoad, SwitchingFromTheMembersTabToATenantWithoutMembersQueriesNoMembers) {
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  platform::Router* router = root_->app()->router();
  if (shell()->activeTenantId() != kWithMembers) switchTo(kWithMembers);

  // The members tab, opened from the rail, loads the tenant's members.
  auto* membersTab = shell()->findChild<QToolButton*>(QStringLiteral("navTab_personendaten"));
  ASSERT_NE(membersTab, nullptr);
  QTest::mouseClick(membersTab, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return router->location().startsWith(QStringLiteral("/members")); }));
  ASSERT_TRUE(pumpUntil([&] { return memberCallsFor(kWithMembers) > 0 && settled(); }, 15000));

  // The other tenant grants no members: the shell leaves the tab and nothing asks for its members.
  switchTo(kWithoutMembers);
  ASSERT_TRUE(pumpUntil([&] { return router->location() == QStringLiteral("/dashboard"); }));
  const auto tabs = shell()->visibleTabs();
  EXPECT_EQ(std::count(tabs.begin(), tabs.end(), AppTabId::members), 0);
  ASSERT_TRUE(pumpUntil([&] { return settled(); }, 15000));
  EXPECT_EQ(memberCallsFor(kWithoutMembers), 0u);

  // Back in the first tenant the members tab works as before.
  switchTo(kWithMembers);
  ASSERT_TRUE(pumpUntil([&] { return settled(); }, 15000));
  EXPECT_EQ(memberCallsFor(kWithoutMembers), 0u);
}

}  // namespace
