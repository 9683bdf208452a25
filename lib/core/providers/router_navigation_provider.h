#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include <QString>

#include "core/models/app_tab_id.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// Which tab a tenant was on and where inside each tab.
struct TenantNavSnapshot {
  AppTabId activeTab = AppTabId::dashboard;
  std::map<AppTabId, QString> tabLocations;

  TenantNavSnapshot copyWith(std::optional<AppTabId> tab, std::optional<std::map<AppTabId, QString>> locations) const {
    return {tab.value_or(activeTab), locations.value_or(tabLocations)};
  }
  bool operator==(const TenantNavSnapshot&) const = default;
};

// The navigation memory per tenant, in memory only (the logout reset empties it).
class TenantNavStore : public platform::Notifier<std::map<int64_t, TenantNavSnapshot>> {
 public:
  std::map<int64_t, TenantNavSnapshot> build() override { return {}; }

  TenantNavSnapshot getSnap(int64_t tenantId) const;
  void setActiveTab(int64_t tenantId, AppTabId tab);
  void setLocation(int64_t tenantId, AppTabId tab, const QString& location);
  // The tenant's record with a permitted tab and its location filled in; the store is unchanged.
  TenantNavSnapshot resolveForTenant(int64_t tenantId, const std::set<AppTabId>& allowed) const;

  // The rule itself on a given record.
  static TenantNavSnapshot resolve(const TenantNavSnapshot& snapshot, const std::set<AppTabId>& allowed);
};

inline const platform::NotifierProvider<TenantNavStore> tenantNavStoreProvider(
    platform::ProviderOptions{.name = "tenantNavStoreProvider", .keepAlive = true});

}  // namespace velmora
