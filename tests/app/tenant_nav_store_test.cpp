/*
 * Tests the per-tenant navigation store and the per-module shell controller, both reached through
 * a platform::ProviderContainer. The table-driven resolve test fixes which tab is picked when the
 * stored tab is not permitted, and which location comes with it. The store test checks that writes
 * are kept per tenant and that rewriting stored values notifies no listener. It also checks that
 * resolveForTenant computes a fallback without writing it back. The shell test checks drawer width
 * clamping, collapse toggling and activation counting, each kept separately per module key.
 */
#include <gtest/gtest.h>

#include "core/providers/router_navigation_provider.h"
#include "core/providers/shell_provider.h"

using namespace velmora;

namespace {

// Builds a snapshot from a tab and its per-tab locations; leaving the map out means no tab has a
// stored location.
TenantNavSnapshot snap(AppTabId tab, std::map<AppTabId, QString> locations = {}) { return {tab, std::move(locations)}; }

}  // namespace

TEST(TenantNavStore, ResolveForTenantPicksAPermittedTabAndItsLocation) {
  using T = AppTabId;
  // One row of the resolve table: the stored snapshot, the set of permitted tabs, and the tab and
  // location resolve must return.
  struct Case {
    const char* name;
    TenantNavSnapshot stored;
    std::set<AppTabId> allowed;
    AppTabId tab;
    QString location;
  };
  // Read together, the rows fix the fallback order as documents, members, worktime, events, then
  // dashboard. Key management is never a fallback but is still chosen when it is the only tab
  // allowed. A missing or empty stored location resolves to the tab's own path, e.g. "/events".
  const std::vector<Case> cases = {
      {"stored tab allowed, stored location", snap(T::documents, {{T::documents, "/documents/12"}}),
       {T::dashboard, T::documents}, T::documents, "/documents/12"},
      {"stored tab allowed, no location", snap(T::events), {T::dashboard, T::events}, T::events, "/events"},
      {"empty stored location means the tab's own", snap(T::members, {{T::members, ""}}), {T::members},
       T::members, "/members"},
      {"fallback prefers documents", snap(T::keyManagement), {T::dashboard, T::members, T::documents}, T::documents,
       "/documents"},
      {"fallback then members", snap(T::keyManagement), {T::dashboard, T::events, T::members}, T::members,
       "/members"},
      {"fallback then worktime", snap(T::documents), {T::dashboard, T::events, T::worktime}, T::worktime,
       "/worktime"},
      {"fallback then events", snap(T::documents), {T::dashboard, T::events}, T::events, "/events"},
      {"fallback then dashboard", snap(T::documents), {T::dashboard, T::keyManagement}, T::dashboard, "/dashboard"},
      {"key management is no fallback, first allowed instead", snap(T::documents), {T::keyManagement},
       T::keyManagement, "/key-management"},
      {"nothing allowed gives the dashboard", snap(T::documents, {{T::documents, "/documents/3"}}), {},
       T::dashboard, ""},
  };
  for (const auto& c : cases) {
    const TenantNavSnapshot result = TenantNavStore::resolve(c.stored, c.allowed);
    EXPECT_EQ(result.activeTab, c.tab) << c.name;
    // With no tab allowed only the chosen tab is checked, because the row expects the dashboard
    // without any location.
    if (!c.allowed.empty()) {
      // at() needs an entry for the chosen tab, so resolve must fill in the tab's default path
      // even when none was stored.
      EXPECT_EQ(result.tabLocations.at(c.tab), c.location) << c.name;
    }
  }
}

TEST(TenantNavStore, KeepsNavigationPerTenantWithoutChangingOnResolve) {
  platform::ProviderContainer container;
  auto& store = container.notifier(tenantNavStoreProvider);
  int changes = 0;
  // Counts each notification the listener receives; the subscription stays active as long as sub
  // is alive.
  auto sub = container.listen(tenantNavStoreProvider, [&](const auto*, const auto&) { ++changes; });

  store.setActiveTab(101, AppTabId::documents);
  store.setLocation(101, AppTabId::documents, QStringLiteral("/documents/7"));
  store.setActiveTab(102, AppTabId::members);
  // Pending notifications reach the listener only on flush, so changes is read after it.
  container.flush();
  const int afterWrites = changes;
  EXPECT_GT(afterWrites, 0);

  // Writing what is already stored changes nothing.
  store.setActiveTab(101, AppTabId::documents);
  store.setLocation(101, AppTabId::documents, QStringLiteral("/documents/7"));
  container.flush();
  // Setting an equal tab and an equal location must not produce another notification.
  EXPECT_EQ(changes, afterWrites);

  EXPECT_EQ(store.getSnap(101).activeTab, AppTabId::documents);
  EXPECT_EQ(store.getSnap(101).tabLocations.at(AppTabId::documents), QStringLiteral("/documents/7"));
  EXPECT_EQ(store.getSnap(102).activeTab, AppTabId::members);
  // A tenant that was never written reads as a default-constructed snapshot, not as an error.
  EXPECT_EQ(store.getSnap(999), TenantNavSnapshot{});  // unknown tenant: the empty record

  // Resolving for a tenant without the stored tab falls back but leaves the store as it was.
  const auto resolved = store.resolveForTenant(101, {AppTabId::dashboard, AppTabId::members});
  // Documents is not allowed, so the fallback order skips it and takes members before the
  // dashboard, which comes last.
  EXPECT_EQ(resolved.activeTab, AppTabId::members);
  // The fallback is only returned: tenant 101 still holds documents as its active tab.
  EXPECT_EQ(store.getSnap(101).activeTab, AppTabId::documents);
}

TEST(ShellController, DrawerStatePerModuleKey) {
  platform::ProviderContainer container;
  // Each module key gets its own controller; the notifier and the reads below use the same key
  // string.
  auto& members = container.notifier(shellControllerProvider(QStringLiteral("personendaten")));
  // A key that was never written reads as the default ShellState.
  EXPECT_EQ(container.read(shellControllerProvider(QStringLiteral("personendaten"))), ShellState{});

  // Each pair is (asked, stored) and shows the width clamped to 180..600: 100 becomes 180, 900
  // becomes 600, and values in range are kept.
  for (const auto& [asked, stored] : std::vector<std::pair<double, double>>{{100, 180}, {180, 180}, {420, 420},
                                                                           {600, 600}, {900, 600}}) {
    members.setDrawerWidth(asked);
    EXPECT_EQ(container.read(shellControllerProvider(QStringLiteral("personendaten"))).drawerWidth, stored) << asked;
  }
  // Toggling from the default state leaves the drawer collapsed.
  members.toggleDrawer();
  EXPECT_TRUE(container.read(shellControllerProvider(QStringLiteral("personendaten"))).isCollapsed);
  members.expandDrawer();
  EXPECT_FALSE(container.read(shellControllerProvider(QStringLiteral("personendaten"))).isCollapsed);
  // Collapsing is kept through the activations that follow; each markActivated adds one to
  // activationTick, which starts at 0, so two calls give 2.
  members.collapseDrawer();
  members.markActivated();
  members.markActivated();
  const ShellState after = container.read(shellControllerProvider(QStringLiteral("personendaten")));
  EXPECT_TRUE(after.isCollapsed);
  EXPECT_EQ(after.activationTick, 2);
  // Another module's state is its own.
  EXPECT_EQ(container.read(shellControllerProvider(QStringLiteral("dokumentverwaltung"))), ShellState{});
}
