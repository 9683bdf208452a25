#pragma once

#include <cstdint>

namespace velmora {

// One room of a room overlay.
struct RoomOverlayItemModel {
  int64_t id = 0;
  int64_t roomOverlayId = 0;
  int64_t tenantId = 0;
  int64_t adrId = 0;
  int64_t roomId = 0;

  bool operator==(const RoomOverlayItemModel&) const = default;
};

}  // namespace velmora
