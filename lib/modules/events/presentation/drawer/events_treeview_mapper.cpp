/*
 * Turns the tenant, its addresses and their rooms into the flat nodes of the location tree. Each
 * node carries its own id and type and, except for the tenant, a parent id and parent type that
 * the tree controller uses to hang it under the right node. Only room nodes take a colour from
 * their data.
 */
#include "modules/events/presentation/drawer/events_treeview_mapper.h"

#include <QColor>

#include "modules/events/models/event_tree_node_types.h"

namespace velmora {

namespace {

const QColor kLocationColor(255, 152, 0);

// A room's colour as the backend writes it ("#RRGGBB", with or without the hash); none when it
// is not a colour.
std::optional<QColor> roomColor(const QString& hex) {
  // Example: " 1A2B3C " is trimmed to "1A2B3C" and becomes "#1A2B3C"; an empty or blank text gives
  // no colour.
  QString text = hex.trimmed();
  if (text.isEmpty()) return std::nullopt;
  if (!text.startsWith(QLatin1Char('#'))) text.prepend(QLatin1Char('#'));
  const QColor color = QColor::fromString(text);
  // Text that QColor cannot read, such as "#zz", gives no colour rather than an invalid one.
  if (!color.isValid()) return std::nullopt;
  return color;
}

}  // namespace

SuperTreeNode EventsTreeviewMapper::mapTenantToTreeNode(int64_t tenantId, const QString& name) {
  SuperTreeNode node;
  node.id = tenantId;
  node.title = name;
  node.icon = 0xf04cd;
  node.iconColor = kLocationColor;
  node.type = static_cast<int>(EventTreeNodeTypes::tenant);
  // The tenant node is the root and starts open, so its buildings are visible.
  node.isExpanded = true;
  return node;
}

SuperTreeNode EventsTreeviewMapper::mapAddressToTreeNode(const AddressModel& address) {
  SuperTreeNode node;
  node.id = address.id;
  // The parent is named by id and type together, so an address hangs under the tenant with this
  // id.
  node.parentId = address.tenantId;
  node.parentType = static_cast<int>(EventTreeNodeTypes::tenant);
  node.title = address.name;
  node.icon = 0xe318;
  node.iconColor = kLocationColor;
  node.type = static_cast<int>(EventTreeNodeTypes::address);
  return node;
}

SuperTreeNode EventsTreeviewMapper::mapRoomToTreeNode(const RoomModel& room) {
  SuperTreeNode node;
  node.id = room.id;
  // A room is linked to its address through `adrId`, typed as an address.
  node.parentId = room.adrId;
  node.parentType = static_cast<int>(EventTreeNodeTypes::address);
  node.title = room.name;
  node.icon = 0xe3da;
  // With an unreadable colour the room node gets no icon colour at all.
  node.iconColor = roomColor(room.reservationColor);
  node.type = static_cast<int>(EventTreeNodeTypes::room);
  return node;
}

}  // namespace velmora
