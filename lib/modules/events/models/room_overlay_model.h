#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "modules/events/models/room_overlay_item_model.h"

namespace velmora {

// A named selection of rooms of one user, shown together in the calendar.
struct RoomOverlayModel {
  int64_t id = 0;
  QString name;
  int64_t tenantId = 0;
  std::vector<RoomOverlayItemModel> items;

  RoomOverlayModel copyWithName(QString newName) const {
    RoomOverlayModel copy = *this;
    copy.name = std::move(newName);
    return copy;
  }

  bool operator==(const RoomOverlayModel&) const = default;
};

}  // namespace velmora
