#pragma once

#include <cstdint>

#include "modules/key_management/models/room_key_model.h"

namespace key_management {
class ProtoRaumschluessel;
}
namespace event {
class ProtoRoom;
class ProtoAddress;
}  // namespace event

namespace velmora {

// Room assignments to and from the wire, and the rooms and buildings offered for them.
class KeyManagementRoomKeyMapper {
 public:
  static key_management::ProtoRaumschluessel toProto(const RoomKeyModel& assignment, int64_t tenantId,
                                                     bool forceIdZero = false);
  static RoomKeyModel fromProto(const key_management::ProtoRaumschluessel& proto);
  // The room's name, or "(ID: <id>)" when it has none.
  static KeyRoomOptionModel fromProtoRoom(const event::ProtoRoom& room);
  // "<name> – <street>, <postal code> <location>", blank parts left out; "(ID: <id>)" when empty.
  static KeyBuildingOptionModel fromProtoAddress(const event::ProtoAddress& address);
};

}  // namespace velmora
