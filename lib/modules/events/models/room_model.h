#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace velmora {

// A bookable room of a building (`adrId`).
struct RoomModel {
  int64_t id = 0;
  QString name;
  bool www = false;
  int64_t txtIdRoomtype = 0;
  int64_t tenantId = 0;
  int64_t adrId = 0;
  int64_t userId = 0;
  QString requestColor;      // colour of booking requests
  QString reservationColor;  // colour of reservations; also the room's colour in the tree
  std::optional<double> leaseRentalChargesIntern;
  std::optional<double> leaseRentalChargesExtern;
  QString textRoomType;
  // Filled only in the room entries of the appointment editor; false and 0 from the backend.
  bool isReservation = false;
  int64_t appointmentTypeTxtId = 0;

  bool operator==(const RoomModel&) const = default;
};

}  // namespace velmora
