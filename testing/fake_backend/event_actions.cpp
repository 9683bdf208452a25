// Handlers of the events service over the demo data set: buildings, rooms, room overlays and
// appointments. Changes to appointments, buildings and rooms are pushed to the tenant's live
// streams, as the real backend does.
#include <QRegularExpression>

#include "event.pb.h"
#include "testing/fake_backend/action_registry.h"
#include "wire/any_packing.h"

namespace velmora::fake {
namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// Unreadable payloads, unsupported operations and invalid records answer with the validation code;
// ids missing from the tenant's data answer with the not-found code.
constexpr int kValidationFailed = communicator::VALIDATION_FAILED;
constexpr int kNotFound = communicator::DATA_NOT_FOUND;

// Collection names in the store. Each is shared by a stream query and a command, so a record a
// command stores is one its query lists.
const QString kAddresses = QStringLiteral("addresses");
const QString kRooms = QStringLiteral("rooms");
const QString kOverlays = QStringLiteral("roomOverlays");
const QString kAppointments = QStringLiteral("appointments");

// Answers with an appointment that carries only the requested id and the stored detail link. Every
// other field is left unset.
std::vector<ProtoQuery> detailLink(const RequestContext& context, const ProtoQuery& request) {
  event::ProtoAppointment asked;
  // An absent payload, or one that is not an appointment, fails validation before the store is
  // touched.
  if (!request.has_data() || !proto::tryUnpackInto(request.data(), &asked)) {
    return {reply::error(request, kValidationFailed, "expected event.ProtoAppointment with id")};
  }
  // The lookup is scoped to the caller's tenant, so another tenant's appointment with the same id
  // answers not found.
  const auto record = context.store.find(context.tenantId, kAppointments, asked.id());
  if (!record) return {reply::error(request, kNotFound, "appointment not found")};
  event::ProtoAppointment answer;
  answer.set_id(asked.id());
  answer.set_detaillink(record->value("detailLink").toString().toStdString());
  return {reply::item(request, answer)};
}

// Adds (id 0), updates (the id must exist) or deletes (the id must exist) a record of a
// collection; the stored record comes back and, with `push`, goes to the tenant's live streams.
template <typename M>
ProtoCommand storeCommand(const RequestContext& context, const ProtoCommand& request, const QString& collection,
                          const char* expected, bool push,
                          const std::function<std::optional<std::string>(const M&)>& validate = {}) {
  M record;
  if (!request.has_data() || !proto::tryUnpackInto(request.data(), &record)) {
    return reply::error(request, kValidationFailed, std::string("expected ") + expected);
  }
  const auto operation = request.operation();
  // Delete is handled before validation, so its payload needs only the id. The record is read
  // before removal so that the reply and the push carry the stored record, not the request's
  // payload.
  if (operation == communicator::CRUD_DELETE) {
    const auto existing = context.store.find(context.tenantId, collection, record.id());
    if (!existing || !context.store.remove(context.tenantId, collection, record.id())) {
      return reply::error(request, kNotFound, "record not found");
    }
    M removed;
    reply::fromJson(*existing, &removed);
    if (push) reply::pushToTenant(context, request.action(), operation, removed);
    return reply::command(request, removed);
  }
  // Copy is accepted and, like add, has its id reset below, so it stores a new record.
  if (operation != communicator::CRUD_ADD && operation != communicator::CRUD_UPDATE &&
      operation != communicator::CRUD_COPY) {
    return reply::error(request, kValidationFailed, "unsupported operation");
  }
  // Validation runs before the existence check, so an invalid update of a missing id reports the
  // validation problem.
  if (validate) {
    if (const auto problem = validate(record)) return reply::error(request, kValidationFailed, *problem);
  }
  if (operation == communicator::CRUD_UPDATE) {
    if (!context.store.find(context.tenantId, collection, record.id())) {
      return reply::error(request, kNotFound, "record not found");
    }
  } else {
    record.set_id(0);
  }
  // The tenant id always comes from the request context, overwriting whatever the payload carried.
  record.set_tenantid(context.tenantId);
  M stored;
  // The reply is read back from what upsert returns, so it carries the id the store assigned to an
  // add or copy, not the 0 sent in.
  reply::fromJson(context.store.upsert(context.tenantId, collection, reply::toJson(record)), &stored);
  // The push uses the request's own operation, so a copy is pushed as a copy.
  if (push) reply::pushToTenant(context, request.action(), operation, stored);
  return reply::command(request, stored);
}

// The colour of an appointment travels as "#" and six hexadecimal digits.
std::optional<std::string> validateAppointment(const event::ProtoAppointment& appointment) {
  // Static, so the pattern is compiled once. "#1a2B3c" matches, while "#12345" and "1a2b3c" do
  // not. An absent or empty colour skips the check.
  static const QRegularExpression kColor(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
  if (appointment.has_colorhex() && !appointment.colorhex().empty() &&
      !kColor.match(QString::fromStdString(appointment.colorhex())).hasMatch()) {
    return "colorHex must be # followed by six hexadecimal digits";
  }
  // Only an end strictly before the start fails: start 100 with end 99 is rejected, equal times
  // pass.
  if (appointment.endtime() < appointment.starttime()) return "endTime before startTime";
  return std::nullopt;
}

}  // namespace

// Registers the four stream queries, the detail-link query and the four store commands;
// appointment, address and room commands push to live streams, while room-overlay commands do not.
void registerEventActions(ActionRegistry& registry) {
  registry.onQuery(communicator::EVT_QUERY_STREAM_ADDRESSES, [](const RequestContext& c, const ProtoQuery& r) {
    return reply::collection<event::ProtoAddress>(c, r, kAddresses);
  });
  registry.onQuery(communicator::EVT_QUERY_STREAM_ROOMS, [](const RequestContext& c, const ProtoQuery& r) {
    return reply::collection<event::ProtoRoom>(c, r, kRooms);
  });
  registry.onQuery(communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS, [](const RequestContext& c, const ProtoQuery& r) {
    return reply::collection<event::ProtoRoomOverlay>(c, r, kOverlays);
  });
  registry.onQuery(communicator::EVT_QUERY_STREAM_APPOINTMENTS, [](const RequestContext& c, const ProtoQuery& r) {
    return reply::collection<event::ProtoAppointment>(c, r, kAppointments);
  });
  registry.onQuery(communicator::EVT_QUERY_APPOINTMENT_DETAIL_LINK, detailLink);
  registry.onCommand(communicator::EVT_COMMAND_APPOINTMENT, [](const RequestContext& c, const ProtoCommand& r) {
    return storeCommand<event::ProtoAppointment>(c, r, kAppointments, "event.ProtoAppointment", true,
                                                 validateAppointment);
  });
  registry.onCommand(communicator::EVT_COMMAND_ADDRESS, [](const RequestContext& c, const ProtoCommand& r) {
    return storeCommand<event::ProtoAddress>(c, r, kAddresses, "event.ProtoAddress", true);
  });
  registry.onCommand(communicator::EVT_COMMAND_ROOM, [](const RequestContext& c, const ProtoCommand& r) {
    return storeCommand<event::ProtoRoom>(c, r, kRooms, "event.ProtoRoom", true);
  });
  registry.onCommand(communicator::EVT_COMMAND_ROOM_OVERLAY, [](const RequestContext& c, const ProtoCommand& r) {
    // Overlay changes are stored and answered, but never pushed.
    return storeCommand<event::ProtoRoomOverlay>(c, r, kOverlays, "event.ProtoRoomOverlay", false);
  });
}

}  // namespace velmora::fake
