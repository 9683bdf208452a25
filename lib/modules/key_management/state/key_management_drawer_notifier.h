#pragma once

#include <cstdint>

#include <qcoro/qcorotask.h>

#include "modules/key_management/state/key_management_drawer_state.h"
#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"
#include "platform/state/providers.h"

namespace velmora {

// The drawer state of one tenant. A change goes to the server first; its answer is applied only
// while the state holds a value. A failed call throws to the caller and changes nothing.
class KeyManagementDrawerNotifier : public platform::AsyncNotifier<KeyManagementDrawerState> {
 public:
  explicit KeyManagementDrawerNotifier(int64_t tenantId) : tenantId_(tenantId) {}
  QCoro::Task<KeyManagementDrawerState> build() override;

  // A key set, or none: then the lists show every distribution.
  void selectKey(const std::optional<KeyModel>& key);
  void selectDistribution(const KeyDistribution& distribution);
  void startNewDistributionDraft(const KeyDistribution& draft);
  void setActiveDataViewMode(ActiveDataViewMode mode);

  QCoro::Task<KeyModel> addKey(KeyModel key);
  QCoro::Task<void> updateKey(KeyModel key);
  // Deactivating a key set with open distributions is refused (nothing happens).
  QCoro::Task<void> toggleKeyActive(KeyModel key);
  QCoro::Task<void> removeKey(KeyModel key);
  QCoro::Task<void> addDistribution(KeyDistribution distribution);
  QCoro::Task<void> updateDistribution(KeyDistribution distribution);
  // Returned now (the application clock); the list then shows all data so it stays visible.
  QCoro::Task<void> returnDistribution(KeyDistribution distribution);

  // A new distribution of the key set, not yet saved: a temporary id (now in milliseconds, never
  // sent), issued now.
  static KeyDistribution newDraftFor(const KeyModel& key);

 private:
  // Applies `change` to the current value, if there is one.
  template <typename Change>
  void apply(Change change);

  int64_t tenantId_;
};

extern const platform::AsyncNotifierProviderFamily<KeyManagementDrawerNotifier, int64_t>
    keyManagementDrawerProvider;
// Whether the tenant's drawer has a value and a selected key set.
extern const platform::ProviderFamily<bool, int64_t> canCreateDistributionProvider;

}  // namespace velmora
