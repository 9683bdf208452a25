#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace velmora {

// A key set assigned to a room. The tenant goes on the wire only when sending.
struct RoomKeyModel {
  int64_t raumschluesselId = 0;
  int64_t raumId = 0;
  int64_t schluesselId = 0;
  QString raumschluesselBem;
  std::optional<QByteArray> ts;
  int raumschluesselDelete = 0;
  bool operator==(const RoomKeyModel&) const = default;
};

// A room offered for an assignment.
struct KeyRoomOptionModel {
  int64_t id = 0;
  QString label;
  int64_t addressId = 0;
  bool operator==(const KeyRoomOptionModel&) const = default;
};

// A building (an address of the events data) offered to group the rooms.
struct KeyBuildingOptionModel {
  int64_t id = 0;
  QString label;
  bool operator==(const KeyBuildingOptionModel&) const = default;
};

}  // namespace velmora
