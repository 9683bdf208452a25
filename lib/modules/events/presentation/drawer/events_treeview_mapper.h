#pragma once

#include <cstdint>

#include <QString>

#include "modules/events/models/address_model.h"
#include "modules/events/models/room_model.h"
#include "shared/controls/super_treeview/models/super_tree_node.h"

namespace velmora {

// The nodes of the location tree: the tenant, its buildings and their rooms. Each is a leaf; the
// tree controller links them by their parent keys.
class EventsTreeviewMapper {
 public:
  static SuperTreeNode mapTenantToTreeNode(int64_t tenantId, const QString& name);
  static SuperTreeNode mapAddressToTreeNode(const AddressModel& address);
  static SuperTreeNode mapRoomToTreeNode(const RoomModel& room);
};

}  // namespace velmora
