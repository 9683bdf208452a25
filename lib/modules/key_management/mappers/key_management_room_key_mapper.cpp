/*
 * Converts room-key assignments between the model and the wire. It also turns the events data's
 * rooms and addresses into labelled options, so a room can be chosen and grouped under its
 * building. Outgoing ids and the caller's tenant are narrowed with int32Of, so a value outside
 * int32 throws std::out_of_range. When every text part is blank after trimming, a label falls back
 * to "(ID: n)".
 */
#include "modules/key_management/mappers/key_management_room_key_mapper.h"

#include "event.pb.h"
#include "key_management.pb.h"
#include "modules/key_management/mappers/key_management_wire_id.h"

namespace velmora {

namespace {

// The two parts joined by the separator, a part blank after trimming left out.
QString joined(const QString& first, const QString& separator, const QString& second) {
  const QString a = first.trimmed();
  const QString b = second.trimmed();
  // Example: first "  " and second "Main St" give "Main St" with no separator, and two blank parts
  // give an empty string.
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return a + separator + b;
}

QString idLabel(int64_t id) {
  return QStringLiteral("(ID: %1)").arg(id);
}

}  // namespace

key_management::ProtoRaumschluessel KeyManagementRoomKeyMapper::toProto(const RoomKeyModel& assignment,
                                                                        int64_t tenantId, bool forceIdZero) {
  key_management::ProtoRaumschluessel proto;
  // With forceIdZero the assignment id is sent as 0 and is not range-checked.
  proto.set_raumschluesselid(
      forceIdZero ? 0 : key_wire::int32Of(assignment.raumschluesselId, "raumschluesselId"));
  proto.set_raumid(key_wire::int32Of(assignment.raumId, "raumId"));
  proto.set_schluesselid(key_wire::int32Of(assignment.schluesselId, "schluesselId"));
  proto.set_pfarreiid(key_wire::int32Of(tenantId, "pfarreiId"));
  proto.set_raumschluesselbem(assignment.raumschluesselBem.toStdString());
  if (assignment.ts) proto.set_ts(assignment.ts->toStdString());
  proto.set_raumschluesseldelete(assignment.raumschluesselDelete);
  return proto;
}

// The wire's pfarreiid is not read back, because RoomKeyModel has no tenant field.
RoomKeyModel KeyManagementRoomKeyMapper::fromProto(const key_management::ProtoRaumschluessel& proto) {
  RoomKeyModel assignment;
  assignment.raumschluesselId = proto.raumschluesselid();
  assignment.raumId = proto.raumid();
  assignment.schluesselId = proto.schluesselid();
  assignment.raumschluesselBem = QString::fromStdString(proto.raumschluesselbem());
  if (!proto.ts().empty()) assignment.ts = QByteArray::fromStdString(proto.ts());
  assignment.raumschluesselDelete = proto.raumschluesseldelete();
  return assignment;
}

KeyRoomOptionModel KeyManagementRoomKeyMapper::fromProtoRoom(const event::ProtoRoom& room) {
  // A name of only spaces counts as none, so room 7 named "  " is labelled "(ID: 7)". The address
  // id is kept so the room can be grouped under its building.
  const QString name = QString::fromStdString(room.name()).trimmed();
  return {room.id(), name.isEmpty() ? idLabel(room.id()) : name, room.adrid()};
}

KeyBuildingOptionModel KeyManagementRoomKeyMapper::fromProtoAddress(const event::ProtoAddress& address) {
  // The label is built from the inside out: postal code and location, then street, then name.
  // Example: name "Hall", a blank street, plz "12345" and location "Town" give "Hall – 12345
  // Town".
  const QString place = joined(QString::fromStdString(address.plz()), QStringLiteral(" "),
                               QString::fromStdString(address.location()));
  const QString streetAndPlace =
      joined(QString::fromStdString(address.street()), QStringLiteral(", "), place);
  const QString label =
      joined(QString::fromStdString(address.name()), QString::fromUtf8(" – "), streetAndPlace);
  return {address.id(), label.isEmpty() ? idLabel(address.id()) : label};
}

}  // namespace velmora
