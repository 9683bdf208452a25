#pragma once
// Small helpers the key-management views share: the active tenant and the module's icons.

#include <cstdint>

#include "core/session/providers/session_manager_provider.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/provider_container.h"

namespace velmora::key_views {

inline constexpr char32_t kIconAdd = 0xE047;
inline constexpr char32_t kIconExport = 0xE201;
inline constexpr char32_t kIconSettings = 0xE683;
inline constexpr char32_t kIconEdit = 0xE21A;
inline constexpr char32_t kIconDelete = 0xE1B9;
inline constexpr char32_t kIconKey = 0xF052B;
inline constexpr char32_t kIconKeyOff = 0xF052C;
inline constexpr char32_t kIconReturn = 0xF198;
inline constexpr char32_t kIconReceipt = 0xE50D;
inline constexpr char32_t kIconMore = 0xF1E7;
inline constexpr char32_t kIconExpand = 0xE353;
inline constexpr char32_t kIconCollapse = 0xE356;

// The session's active tenant, watched; 0 while none is active.
inline int64_t watchActiveTenant(platform::ConsumerBinding& binding) {
  const auto session = binding.watch(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  return value && !session.hasError() ? value->activeTenantId : 0;
}

// The same, read once.
inline int64_t activeTenant(platform::ProviderContainer& container) {
  const auto session = container.read(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  return value && !session.hasError() ? value->activeTenantId : 0;
}

}  // namespace velmora::key_views
