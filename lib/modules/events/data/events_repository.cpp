/*
 * Talks to the events service for one tenant at a time through the shared gateway, turning proto
 * replies into address, room, room overlay and appointment models with EventsMapper. The four
 * stream queries and the two commands each run inside repo::guarded, which gets a call log naming
 * this repository and method plus a German failure message. The detail-link query awaits the
 * gateway directly and builds its RepoResult by hand. Commands send the model converted to proto
 * under the caller's operation and return the server's copy mapped back.
 */
#include "modules/events/data/events_repository.h"

#include "core/data/repository_helpers.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "event.pb.h"
#include "modules/events/mappers/events_mapper.h"

namespace velmora {

namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;
using repo::guarded;
using repo::isError;
using repo::makeQuery;
using repo::tenantData;

// Prefix of every log source, so a failure in queryStreamRooms is logged as
// "EventsRepository/queryStreamRooms()".
const QString kSource = QStringLiteral("EventsRepository");

// Builds the log handed to guarded from three parts: the source made of kSource and the operation
// name, the fixed English text, and the data map moved in.
repo::RepoCallLog failureLog(const char* operation, const char* text, QVariantMap data) {
  return {kSource + QLatin1Char('/') + QLatin1String(operation) + QStringLiteral("()"), QLatin1String(text),
          std::move(data)};
}

// Tenant data plus the operation's enum name under "operation", so a failed command's log tells
// which operation was sent.
QVariantMap commandData(int64_t tenantId, communicator::ProtoOperation operation) {
  QVariantMap data = tenantData(tenantId);
  data.insert(QStringLiteral("operation"), QString::fromStdString(communicator::ProtoOperation_Name(operation)));
  return data;
}

}  // namespace

// Every method dereferences the gateway, so it must not be null.
EventsRepository::EventsRepository(std::shared_ptr<GrpcGatewayService> gateway) : gateway_(std::move(gateway)) {}

// Sends an empty ProtoAddress as the query and lets repo::readList map each returned record with
// mapAddress. The rooms and overlay queries below differ only in query kind, proto type and
// mapper.
QCoro::Task<RepoResult<std::vector<AddressModel>>> EventsRepository::queryStreamAddresses(int64_t tenantId) {
  // The lambda captures by reference; this holds because the whole guarded call, lambda included,
  // is awaited before this coroutine's frame ends.
  co_return co_await guarded<std::vector<AddressModel>>(
      failureLog("queryStreamAddresses", "Failed stream Addresses", tenantData(tenantId)),
      QStringLiteral("Die Adressen konnten nicht geladen werden."),
      [&]() -> QCoro::Task<RepoResult<std::vector<AddressModel>>> {
        co_return co_await repo::readList<AddressModel, event::ProtoAddress>(
            *gateway_, makeQuery(communicator::EVT_QUERY_STREAM_ADDRESSES, event::ProtoAddress()), tenantId,
            &EventsMapper::mapAddress);
      });
}

QCoro::Task<RepoResult<std::vector<RoomModel>>> EventsRepository::queryStreamRooms(int64_t tenantId) {
  co_return co_await guarded<std::vector<RoomModel>>(
      failureLog("queryStreamRooms", "Failed stream Rooms", tenantData(tenantId)),
      QStringLiteral("Die Räume konnten nicht geladen werden."),
      [&]() -> QCoro::Task<RepoResult<std::vector<RoomModel>>> {
        co_return co_await repo::readList<RoomModel, event::ProtoRoom>(
            *gateway_, makeQuery(communicator::EVT_QUERY_STREAM_ROOMS, event::ProtoRoom()), tenantId,
            &EventsMapper::mapRoom);
      });
}

QCoro::Task<RepoResult<std::vector<RoomOverlayModel>>> EventsRepository::queryStreamRoomOverlays(int64_t tenantId) {
  co_return co_await guarded<std::vector<RoomOverlayModel>>(
      failureLog("queryStreamRoomOverlays", "Failed stream RoomOverlays", tenantData(tenantId)),
      QStringLiteral("Die Raumüberlagerungen konnten nicht geladen werden."),
      [&]() -> QCoro::Task<RepoResult<std::vector<RoomOverlayModel>>> {
        co_return co_await repo::readList<RoomOverlayModel, event::ProtoRoomOverlay>(
            *gateway_, makeQuery(communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS, event::ProtoRoomOverlay()), tenantId,
            &EventsMapper::mapRoomOverlay);
      });
}

QCoro::Task<RepoResult<std::vector<AppointmentModel>>> EventsRepository::queryStreamAppointments(int64_t tenantId) {
  co_return co_await guarded<std::vector<AppointmentModel>>(
      failureLog("queryStreamAppointments", "Failed stream Appointments", tenantData(tenantId)),
      QStringLiteral("Die Termine konnten nicht geladen werden."),
      [&]() -> QCoro::Task<RepoResult<std::vector<AppointmentModel>>> {
        // A record the client cannot represent is left out (and logged); the others are shown.
        co_return co_await repo::readList<AppointmentModel, event::ProtoAppointment>(
            *gateway_, makeQuery(communicator::EVT_QUERY_STREAM_APPOINTMENTS, event::ProtoAppointment()), tenantId,
            &EventsMapper::tryMapProtoToAppointment);
      });
}

// Not run through guarded: the gateway's reply is examined here and turned into a RepoResult
// directly.
QCoro::Task<RepoResult<QString>> EventsRepository::queryAppointmentDetailLink(int64_t tenantId,
                                                                              int64_t appointmentId) {
  using Result = RepoResult<QString>;
  event::ProtoAppointment request;
  request.set_id(static_cast<int32_t>(appointmentId));
  const ProtoQuery response =
      co_await gateway_->query(makeQuery(communicator::EVT_QUERY_APPOINTMENT_DETAIL_LINK, request), tenantId);
  // An error field fails the call only when isError treats it as one; otherwise the data is still
  // read.
  if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
  event::ProtoAppointment answer;
  // No data, data that does not unpack as ProtoAppointment, and an empty link all give the same
  // kMissingAppointmentDetailLink message.
  if (!response.has_data() || !proto::tryUnpackInto(response.data(), &answer) || answer.detaillink().empty()) {
    co_return Result::failureMessage(QString::fromLatin1(kMissingAppointmentDetailLink));
  }
  co_return Result::success(QString::fromStdString(answer.detaillink()));
}

// Converts the appointment to proto, sends it under the given operation, and maps the server's
// reply back into a model.
QCoro::Task<RepoResult<AppointmentModel>> EventsRepository::commandAppointment(
    int64_t tenantId, AppointmentModel appointment, communicator::ProtoOperation operation) {
  using Result = RepoResult<AppointmentModel>;
  co_return co_await guarded<AppointmentModel>(
      failureLog("commandAppointment", "Failed command Appointment", commandData(tenantId, operation)),
      QStringLiteral("Der Termin konnte nicht verarbeitet werden."), [&]() -> QCoro::Task<Result> {
        const ProtoCommand response = co_await gateway_->command(
            repo::makeCommand(communicator::EVT_COMMAND_APPOINTMENT, operation,
                              EventsMapper::mapAppointmentToProto(appointment)),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        // A reply without data or with an empty packed value fails with a German message even when
        // no error was set.
        if (!response.has_data() || response.data().value().empty()) {
          co_return Result::failureMessage(QStringLiteral("Keine gültigen Termindaten vom Server erhalten."));
        }
        co_return Result::success(
            EventsMapper::mapProtoToAppointment(proto::unpack<event::ProtoAppointment>(response.data())));
      });
}

// Same flow as commandAppointment; the reply is mapped with mapRoomOverlay, the mapper the overlay
// stream query also uses.
QCoro::Task<RepoResult<RoomOverlayModel>> EventsRepository::commandRoomOverlay(int64_t tenantId,
                                                                               RoomOverlayModel overlay,
                                                                               communicator::ProtoOperation operation) {
  using Result = RepoResult<RoomOverlayModel>;
  co_return co_await guarded<RoomOverlayModel>(
      failureLog("commandRoomOverlay", "Failed command RoomOverlay", commandData(tenantId, operation)),
      QStringLiteral("Das Raum-Overlay konnte nicht verarbeitet werden."), [&]() -> QCoro::Task<Result> {
        const ProtoCommand response = co_await gateway_->command(
            repo::makeCommand(communicator::EVT_COMMAND_ROOM_OVERLAY, operation,
                              EventsMapper::mapRoomOverlayToProto(overlay)),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        if (!response.has_data() || response.data().value().empty()) {
          co_return Result::failureMessage(QStringLiteral("Keine gültigen Raum-Overlay-Daten vom Server erhalten."));
        }
        co_return Result::success(
            EventsMapper::mapRoomOverlay(proto::unpack<event::ProtoRoomOverlay>(response.data())));
      });
}

}  // namespace velmora
