/*
 * Converts the events service's protobuf messages to the module's models and back. Incoming
 * records are copied field by field, and optional proto fields map to optional model fields. An
 * appointment keeps its whole serialised message, so that mapAppointmentToProto can rebuild the
 * record from it and write only the model's fields over it. The try variants wrap the plain
 * mappers in repo::mappedOrSkipped and describe a skipped record through skippedAppointment.
 */
#include "modules/events/mappers/events_mapper.h"

#include <QRegularExpression>

#include "core/data/skipped_record.h"
#include "core/utils/app_time.h"

namespace velmora {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// How the log names an appointment or a hit that was left out because its times cannot be shown.
repo::SkippedRecordLog skippedAppointment(int64_t id, int64_t start, int64_t end) {
  // The log entry carries the start and end millisecond values exactly as received, since those
  // are the values that could not be converted.
  return {QStringLiteral("EventsMapper"),
          QStringLiteral("Termin übersprungen: seine Zeit liegt außerhalb des darstellbaren Bereichs"),
          {{"id", QVariant::fromValue<qlonglong>(id)},
           {"start", QVariant::fromValue<qlonglong>(start)},
           {"end", QVariant::fromValue<qlonglong>(end)}}};
}

}  // namespace

AddressModel EventsMapper::mapAddress(const event::ProtoAddress& message) {
  return AddressModel{message.id(), message.tenantid(), text(message.name())};
}

RoomModel EventsMapper::mapRoom(const event::ProtoRoom& message) {
  RoomModel room;
  room.id = message.id();
  room.name = text(message.name());
  room.www = message.www();
  room.txtIdRoomtype = message.txtidroomtype();
  room.tenantId = message.tenantid();
  room.adrId = message.adrid();
  room.userId = message.userid();
  room.requestColor = text(message.requestcolor());
  room.reservationColor = text(message.reservationcolor());
  // The charges are set only when the message carries them, so a room without a sent charge keeps
  // none instead of 0.
  if (message.has_leaserentalchargesintern()) room.leaseRentalChargesIntern = message.leaserentalchargesintern().value();
  if (message.has_leaserentalchargesextern()) room.leaseRentalChargesExtern = message.leaserentalchargesextern().value();
  room.textRoomType = text(message.textroomtype());
  return room;
}

RoomOverlayModel EventsMapper::mapRoomOverlay(const event::ProtoRoomOverlay& message) {
  RoomOverlayModel overlay;
  overlay.id = message.id();
  overlay.name = text(message.name());
  overlay.tenantId = message.tenantid();
  overlay.items.reserve(static_cast<std::size_t>(message.items_size()));
  for (const auto& item : message.items()) {
    overlay.items.push_back({item.id(), item.roomoverlayid(), item.tenantid(), item.adrid(), item.roomid()});
  }
  return overlay;
}

AppointmentModel EventsMapper::mapProtoToAppointment(const event::ProtoAppointment& message) {
  AppointmentModel model;
  model.id = message.id();
  model.tenantId = message.tenantid();
  model.roomId = message.roomid();
  model.name = text(message.name());
  model.fullDay = message.fullday();
  model.txtIdAppointmentTyp = message.txtidappointmenttyp();
  model.start = *AppTime::fromProtoMillis(message.starttime());
  model.end = *AppTime::fromProtoMillis(message.endtime());
  if (message.has_description()) model.description = text(message.description());
  if (message.has_colorhex()) model.colorHex = text(message.colorhex());
  if (message.has_recurrenceid()) model.recurrenceId = message.recurrenceid();
  if (message.has_recrrencepattern()) model.recurrencePattern = text(message.recrrencepattern());
  if (message.has_exception()) model.exception = text(message.exception());
  if (message.has_userid()) model.userId = message.userid();
  if (message.has_readonly()) {
    model.readOnly = message.readonly();
  } else {
    // Without a sent flag, any sign of a series makes the record read-only: a non-empty pattern, a
    // non-zero recurrence id or a non-empty exception list. A plain appointment with none of these
    // stays editable.
    model.readOnly = !message.recrrencepattern().empty() || message.recurrenceid() != 0 || !message.exception().empty();
  }
  // The whole message is kept as bytes. mapAppointmentToProto parses it back so that fields the
  // model does not hold are preserved.
  model.received = QByteArray::fromStdString(message.SerializeAsString());
  return model;
}

std::optional<AppointmentModel> EventsMapper::tryMapProtoToAppointment(const event::ProtoAppointment& message) {
  return repo::mappedOrSkipped(message, &EventsMapper::mapProtoToAppointment, [](const auto& m) {
    return skippedAppointment(m.id(), m.starttime(), m.endtime());
  });
}

QString EventsMapper::colorForWire(const QString& colorHex) {
  // Only a nine-character ARGB text matches. For example "#FF336699" gives "#336699", while
  // "#336699" or "red" come back unchanged.
  static const QRegularExpression kArgb(QStringLiteral("^#[0-9A-Fa-f]{2}([0-9A-Fa-f]{6})$"));
  const auto match = kArgb.match(colorHex);
  return match.hasMatch() ? QLatin1Char('#') + match.captured(1) : colorHex;
}

event::ProtoAppointment EventsMapper::mapAppointmentToProto(const AppointmentModel& model) {
  event::ProtoAppointment message;
  // Starting from the received record keeps the fields the model does not carry. Bytes that fail
  // to parse are cleared, so no partly read record is sent.
  if (!model.received.isEmpty() && !message.ParseFromArray(model.received.constData(), static_cast<int>(model.received.size())))
    message.Clear();
  // The wire fields are 32-bit, so each id is narrowed with static_cast.
  message.set_id(static_cast<int32_t>(model.id));
  message.set_tenantid(static_cast<int32_t>(model.tenantId));
  message.set_roomid(static_cast<int32_t>(model.roomId));
  message.set_name(model.name.toStdString());
  message.set_fullday(model.fullDay);
  message.set_txtidappointmenttyp(static_cast<int32_t>(model.txtIdAppointmentTyp));
  message.set_starttime(AppTime::toProtoMillis(model.start));
  message.set_endtime(AppTime::toProtoMillis(model.end));
  // Each optional is either written or cleared, so a value the user removed does not survive from
  // the received record.
  if (model.description) message.set_description(model.description->toStdString());
  else message.clear_description();
  if (model.colorHex) message.set_colorhex(colorForWire(*model.colorHex).toStdString());
  else message.clear_colorhex();
  if (model.recurrenceId) message.set_recurrenceid(static_cast<int32_t>(*model.recurrenceId));
  else message.clear_recurrenceid();
  if (model.recurrencePattern) message.set_recrrencepattern(model.recurrencePattern->toStdString());
  else message.clear_recrrencepattern();
  if (model.exception) message.set_exception(model.exception->toStdString());
  else message.clear_exception();
  if (model.userId) message.set_userid(static_cast<int32_t>(*model.userId));
  else message.clear_userid();
  // readOnly is dropped from what is sent, whatever the received record held.
  message.clear_readonly();
  return message;
}

event::ProtoRoomOverlay EventsMapper::mapRoomOverlayToProto(const RoomOverlayModel& model) {
  event::ProtoRoomOverlay message;
  message.set_id(static_cast<int32_t>(model.id));
  message.set_name(model.name.toStdString());
  message.set_tenantid(static_cast<int32_t>(model.tenantId));
  for (const auto& item : model.items) {
    auto* out = message.add_items();
    out->set_id(static_cast<int32_t>(item.id));
    out->set_roomoverlayid(static_cast<int32_t>(item.roomOverlayId));
    out->set_tenantid(static_cast<int32_t>(item.tenantId));
    out->set_adrid(static_cast<int32_t>(item.adrId));
    out->set_roomid(static_cast<int32_t>(item.roomId));
  }
  return message;
}

AppointmentSummaryModel EventsMapper::fromProtoToSummary(const event::ProtoAppointmentSummary& message) {
  AppointmentSummaryModel summary;
  summary.id = message.appointmentid();
  summary.title = text(message.title());
  // A hit without a start gets 0 milliseconds, which is the epoch; a missing end stays empty.
  summary.startDate = AppTime::fromMillisecondsSinceEpoch(message.has_startdatets() ? message.startdatets() : 0);
  if (message.has_enddatets()) summary.endDate = AppTime::fromMillisecondsSinceEpoch(message.enddatets());
  return summary;
}

std::optional<AppointmentSummaryModel> EventsMapper::tryFromProtoToSummary(
    const event::ProtoAppointmentSummary& message) {
  // Summaries are logged with the same entry as appointments, using the hit's appointment id.
  return repo::mappedOrSkipped(message, &EventsMapper::fromProtoToSummary, [](const auto& m) {
    return skippedAppointment(m.appointmentid(), m.startdatets(), m.enddatets());
  });
}

}  // namespace velmora
