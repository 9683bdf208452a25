#pragma once

#include <optional>

#include "event.pb.h"
#include "modules/events/models/address_model.h"
#include "modules/events/models/appointment_model.h"
#include "modules/events/models/appointment_summary_model.h"
#include "modules/events/models/room_model.h"
#include "modules/events/models/room_overlay_model.h"

namespace velmora {

// Between the events service's messages and the module's models.
class EventsMapper {
 public:
  // Keeps only id, tenant and name.
  static AddressModel mapAddress(const event::ProtoAddress& message);
  static RoomModel mapRoom(const event::ProtoRoom& message);
  static RoomOverlayModel mapRoomOverlay(const event::ProtoRoomOverlay& message);
  // Absent optional fields stay absent; without a sent `readOnly` a member of a series is read-only.
  static AppointmentModel mapProtoToAppointment(const event::ProtoAppointment& message);
  // The same, or none for a record the client cannot represent (a start or end outside the range of
  // times it supports); such a record is logged and left out, so that the others still show.
  static std::optional<AppointmentModel> tryMapProtoToAppointment(const event::ProtoAppointment& message);
  // The record as received (when there is one) with the model's values written over it: tags 1 to
  // 8 always, 9 to 14 when set (cleared otherwise), `readOnly` never. A colour is sent as "#RRGGBB".
  static event::ProtoAppointment mapAppointmentToProto(const AppointmentModel& model);
  static event::ProtoRoomOverlay mapRoomOverlayToProto(const RoomOverlayModel& model);
  static AppointmentSummaryModel fromProtoToSummary(const event::ProtoAppointmentSummary& message);
  // The same, or none (logged) for a search hit whose times the client cannot represent.
  static std::optional<AppointmentSummaryModel> tryFromProtoToSummary(const event::ProtoAppointmentSummary& message);

  // "#AARRGGBB" becomes "#RRGGBB"; any other text is returned as it is.
  static QString colorForWire(const QString& colorHex);
};

}  // namespace velmora
