/*
 * Stores, per tenant, the active tab and the last location inside each tab, and resolves that
 * record against the tabs a user may see. Each setter copies the whole map and writes it only when
 * something changed, so listeners are notified only on real changes.
 */
#include "core/providers/router_navigation_provider.h"

namespace velmora {

TenantNavSnapshot TenantNavStore::getSnap(int64_t tenantId) const {
  const auto& map = state();
  const auto it = map.find(tenantId);
  // An unknown tenant reads as the default record: the dashboard tab with no locations.
  return it == map.end() ? TenantNavSnapshot{} : it->second;
}

void TenantNavStore::setActiveTab(int64_t tenantId, AppTabId tab) {
  const TenantNavSnapshot current = getSnap(tenantId);
  // The presence check is needed because the default record also says dashboard. Without it, a
  // first call for dashboard would store no entry for the tenant.
  if (state().count(tenantId) && current.activeTab == tab) return;
  auto next = state();
  next[tenantId] = current.copyWith(tab, std::nullopt);
  setState(std::move(next));
}

void TenantNavStore::setLocation(int64_t tenantId, AppTabId tab, const QString& location) {
  const TenantNavSnapshot current = getSnap(tenantId);
  const auto it = current.tabLocations.find(tab);
  if (it != current.tabLocations.end() && it->second == location) return;
  auto locations = current.tabLocations;
  locations[tab] = location;
  auto next = state();
  next[tenantId] = current.copyWith(std::nullopt, std::move(locations));
  setState(std::move(next));
}

TenantNavSnapshot TenantNavStore::resolveForTenant(int64_t tenantId, const std::set<AppTabId>& allowed) const {
  return resolve(getSnap(tenantId), allowed);
}

TenantNavSnapshot TenantNavStore::resolve(const TenantNavSnapshot& snapshot, const std::set<AppTabId>& allowed) {
  // With no permitted tab at all, the record falls back to the dashboard and its locations are
  // left unfilled.
  if (allowed.empty()) return snapshot.copyWith(AppTabId::dashboard, std::nullopt);
  AppTabId tab = snapshot.activeTab;
  if (!allowed.count(tab)) {
    // This is the order of preference when the remembered tab is not permitted. For example,
    // allowed {events, worktime} with members active gives worktime. If none of these tabs is
    // allowed, the first allowed tab in the set's order is used.
    static const AppTabId fallback[] = {AppTabId::documents, AppTabId::members, AppTabId::worktime, AppTabId::events,
                                        AppTabId::dashboard};
    std::optional<AppTabId> chosen;
    for (AppTabId candidate : fallback) {
      if (allowed.count(candidate)) {
        chosen = candidate;
        break;
      }
    }
    tab = chosen.value_or(*allowed.begin());
  }
  QString location;
  if (const auto it = snapshot.tabLocations.find(tab); it != snapshot.tabLocations.end()) location = it->second;
  if (location.isEmpty()) location = appTabLocation(tab);
  auto locations = snapshot.tabLocations;
  locations[tab] = location;
  return snapshot.copyWith(tab, std::move(locations));
}

}  // namespace velmora
