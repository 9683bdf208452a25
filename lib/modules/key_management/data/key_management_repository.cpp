/*
 * Connects the key-management module to the backend gateway. Each fetch or change is packed into a
 * ProtoQuery or ProtoCommand and sent for the given tenant, and its answer is checked and parsed.
 * List fetches go through streamedList, which collects mapped stream items. Single answers go
 * through unaryQuery or unaryCommand, which run checkedValue before the caller parses the bytes
 * with parsed<>. Commands map the model to a message first and map the answered message back, so
 * callers get a model built from the server's answer, not their input. The class holds only the
 * shared gateway pointer.
 */
#include "modules/key_management/data/key_management_repository.h"

#include <string>
#include <utility>

#include "communicator.pb.h"
#include "core.pb.h"
#include "core/data/skipped_record.h"
#include "core/mappers/core_mappers.h"
#include "core/services/grpc/providers/grpc_client_provider.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "event.pb.h"
#include "key_management.pb.h"
#include "modules/key_management/data/key_management_errors.h"
#include "modules/key_management/mappers/key_management_key_distribution_mapper.h"
#include "modules/key_management/mappers/key_management_key_mappers.h"
#include "modules/key_management/mappers/key_management_room_key_mapper.h"
#include "modules/key_management/mappers/key_management_wire_id.h"
#include "modules/key_management/mappers/key_receipt_template_mapper.h"
#include "wire/any_packing.h"

namespace velmora {

namespace {

using communicator::ProtoAction;
using communicator::ProtoCommand;
using communicator::ProtoOperation;
using communicator::ProtoQuery;

QString messageOf(const communicator::ProtoError& error) {
  return QString::fromStdString(error.message());
}

// The value bytes of an answer's payload after the checks every unary call makes.
std::string checkedValue(const communicator::ProtoError& error, bool hasData,
                         const google::protobuf::Any& data, bool requireValue) {
  // Order matters: the error code is checked first, so an error answer throws
  // KeyManagementException with the server's message even when it carries no data.
  if (error.code() != communicator::ERROR_NONE) throw KeyManagementException(messageOf(error));
  if (!hasData) throw EmptyServerResponseException();
  // With requireValue false, an Any with empty value bytes passes; parsing "" then gives the
  // message's defaults, which is how the receipt-template calls return an all-default template.
  if (requireValue && data.value().empty()) throw EmptyServerResponseException();
  return data.value();
}

template <typename Message>
Message parsed(const std::string& bytes) {
  Message message;
  // Bytes protobuf cannot decode as Message throw UnreadableAnswerException instead of returning a
  // message.
  if (!message.ParseFromString(bytes)) throw UnreadableAnswerException();
  return message;
}

// One command round trip: the request is packed into the command's Any, sent under the tenant, and
// the answer's payload bytes returned after checkedValue; the caller chooses which message to
// parse them as.
QCoro::Task<std::string> unaryCommand(GrpcGatewayService& gateway, ProtoAction action,
                                      ProtoOperation operation, const google::protobuf::Message& message,
                                      int64_t tenantId, bool requireValue = true) {
  ProtoCommand command;
  command.set_action(action);
  command.set_operation(operation);
  proto::packInto(command.mutable_data(), message);
  const ProtoCommand answer = co_await gateway.command(std::move(command), tenantId);
  // checkedValue runs after the await, so its exceptions surface from this task to whoever awaits
  // it.
  co_return checkedValue(answer.error(), answer.has_data(), answer.data(), requireValue);
}

// The query arrives already built by queryOf, so only the send and the checks happen here.
QCoro::Task<std::string> unaryQuery(GrpcGatewayService& gateway, ProtoQuery query, int64_t tenantId,
                                    bool requireValue = true) {
  const ProtoQuery answer = co_await gateway.query(std::move(query), tenantId);
  co_return checkedValue(answer.error(), answer.has_data(), answer.data(), requireValue);
}

// A query that carries only the action; the overload below also packs a request message into its
// data.
ProtoQuery queryOf(ProtoAction action) {
  ProtoQuery query;
  query.set_action(action);
  return query;
}

template <typename Message>
ProtoQuery queryOf(ProtoAction action, const Message& request) {
  ProtoQuery query = queryOf(action);
  proto::packInto(query.mutable_data(), request);
  return query;
}

// How the log names a record of a key list left out because the client cannot represent it.
repo::SkippedRecordLog keySkipped(ProtoAction action, const google::protobuf::Message& message) {
  // The entry names the stream's action and the record's protobuf type, so a skipped record can be
  // traced to the list it came from.
  return {QStringLiteral("KeyManagementRepository"),
          QStringLiteral("Datensatz übersprungen: ein Wert liegt außerhalb des darstellbaren Bereichs"),
          {{QStringLiteral("action"), QString::fromStdString(communicator::ProtoAction_Name(action))},
           {QStringLiteral("record"), QString::fromStdString(message.GetDescriptor()->name())}}};
}

// The items of a stream in arrival order; DATA_NOT_FOUND ends it as an empty list, another error
// code ends it with that error. Items without a payload are skipped, and so (logged) is a record
// the client cannot represent; an item that cannot be read at all fails the list.
template <typename Model, typename Message, typename Map>
QCoro::Task<std::vector<Model>> streamedList(GrpcGatewayService& gateway, ProtoQuery query, int64_t tenantId,
                                             Map map) {
  // Example: for items A, an item without data, B, then DATA_NOT_FOUND, A and B are collected and
  // then dropped, and the result is empty; without that last item the result is [A, B].
  std::vector<Model> out;
  // Read before query is moved into the stream, because the skip log still needs it afterwards.
  const ProtoAction action = query.action();
  auto stream = gateway.queryStream(std::move(query), tenantId);
  auto it = co_await stream.begin();
  while (it != stream.end()) {
    const ProtoQuery& item = *it;
    // An item without an error field counts as ERROR_NONE.
    const auto code = item.has_error() ? item.error().code() : communicator::ERROR_NONE;
    if (code == communicator::DATA_NOT_FOUND) co_return std::vector<Model>{};
    if (code != communicator::ERROR_NONE) throw KeyManagementException(messageOf(item.error()));
    // An empty value is skipped like missing data, whereas a unary answer with one throws
    // EmptyServerResponseException.
    if (item.has_data() && !item.data().value().empty()) {
      const auto message = parsed<Message>(item.data().value());
      auto mapped =
          repo::mappedOrSkipped(message, map, [&](const Message& m) { return keySkipped(action, m); });
      if (mapped) out.push_back(std::move(*mapped));
    }
    // Advancing is awaited, so the next item is read only after this one is handled.
    co_await ++it;
  }
  co_return out;
}

// Shared by every file fetch: the answer is read as a ProtoKeyPdfResponse even for the Excel
// lists, giving the file's bytes and its suggested file name.
KeyFilePayload filePayload(const std::string& bytes) {
  const auto response = parsed<key_management::ProtoKeyPdfResponse>(bytes);
  return {QByteArray::fromStdString(response.pdfbytes()),
          QString::fromStdString(response.suggestedfilename())};
}

}  // namespace

KeyManagementRepository::KeyManagementRepository(std::shared_ptr<GrpcGatewayService> gateway)
    : gateway_(std::move(gateway)) {}

// Every list fetch follows this pattern: a stream query for one action, with each item mapped by
// the given mapper function.
QCoro::Task<std::vector<KeyModel>> KeyManagementRepository::fetchKeys(int64_t tenantId) {
  ProtoQuery query = queryOf(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT);
  auto task = streamedList<KeyModel, key_management::ProtoSchluessel>(
      *gateway_, std::move(query), tenantId, &KeyManagementKeyMappers::fromProtoSchluessel);
  co_return co_await std::move(task);
}

QCoro::Task<std::vector<KeyDistribution>> KeyManagementRepository::fetchDistributionsByTenant(
    int64_t tenantId) {
  ProtoQuery query = queryOf(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT);
  auto task = streamedList<KeyDistribution, key_management::ProtoSchluesselausgabe>(
      *gateway_, std::move(query), tenantId, &KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe);
  co_return co_await std::move(task);
}

QCoro::Task<std::vector<RoomKeyModel>> KeyManagementRepository::fetchRoomAssignments(int64_t keyId,
                                                                                     int64_t tenantId) {
  ProtoQuery query = queryOf(communicator::KEY_QUERY_STREAM_RAUMSCHLUESSEL_BY_SCHLUESSEL);
  // The key id travels in the query's getid field, not in a packed request, after
  // key_wire::int32Of.
  query.set_getid(key_wire::int32Of(keyId, "schluesselId"));
  auto task = streamedList<RoomKeyModel, key_management::ProtoRaumschluessel>(
      *gateway_, std::move(query), tenantId, &KeyManagementRoomKeyMapper::fromProto);
  co_return co_await std::move(task);
}

QCoro::Task<std::vector<KeyRoomOptionModel>> KeyManagementRepository::fetchRooms(int64_t tenantId) {
  // Rooms and buildings come from the events streams and are mapped to this module's room and
  // building option models.
  ProtoQuery query = queryOf(communicator::EVT_QUERY_STREAM_ROOMS);
  auto task = streamedList<KeyRoomOptionModel, event::ProtoRoom>(*gateway_, std::move(query), tenantId,
                                                                 &KeyManagementRoomKeyMapper::fromProtoRoom);
  co_return co_await std::move(task);
}

QCoro::Task<std::vector<KeyBuildingOptionModel>> KeyManagementRepository::fetchBuildings(int64_t tenantId) {
  ProtoQuery query = queryOf(communicator::EVT_QUERY_STREAM_ADDRESSES);
  auto task = streamedList<KeyBuildingOptionModel, event::ProtoAddress>(
      *gateway_, std::move(query), tenantId, &KeyManagementRoomKeyMapper::fromProtoAddress);
  co_return co_await std::move(task);
}

QCoro::Task<KeyReceiptTemplateModel> KeyManagementRepository::fetchReceiptTemplate(int64_t tenantId) {
  key_management::ProtoKeyReceiptRequest request;
  // The tenant goes inside the request as well as being the call's tenantId.
  request.set_pfarreiid(key_wire::int32Of(tenantId, "pfarreiId"));
  ProtoQuery query = queryOf(communicator::KEY_QUERY_RECEIPT_TEMPLATE, request);
  // requireValue false: an answer whose template is empty still succeeds (see checkedValue).
  const std::string value = co_await unaryQuery(*gateway_, std::move(query), tenantId, false);
  co_return KeyReceiptTemplateMapper::fromProto(parsed<key_management::ProtoKeyReceiptTemplate>(value));
}

QCoro::Task<KeyFilePayload> KeyManagementRepository::fetchReceiptPdf(int64_t distributionId,
                                                                     int64_t tenantId) {
  key_management::ProtoKeyReceiptRequest request;
  // The request carries both the distribution id and the tenant id; the answer goes through
  // filePayload like the list files.
  request.set_schluesselausgabeid(key_wire::int32Of(distributionId, "schluesselausgabeId"));
  request.set_pfarreiid(key_wire::int32Of(tenantId, "pfarreiId"));
  ProtoQuery query = queryOf(communicator::KEY_QUERY_RECEIPT_AUSGABE, request);
  const std::string value = co_await unaryQuery(*gateway_, std::move(query), tenantId);
  co_return filePayload(value);
}

QCoro::Task<KeyFilePayload> KeyManagementRepository::fetchListExcel(int64_t keyId, int64_t tenantId,
                                                                    bool includeInactive) {
  key_management::ProtoKeyListPdfRequest request;
  request.set_schluesselid(key_wire::int32Of(keyId, "schluesselId"));
  request.set_pfarreiid(key_wire::int32Of(tenantId, "pfarreiId"));
  request.set_includeinactive(includeInactive);
  ProtoQuery query = queryOf(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL, request);
  const std::string value = co_await unaryQuery(*gateway_, std::move(query), tenantId);
  co_return filePayload(value);
}

QCoro::Task<KeyFilePayload> KeyManagementRepository::fetchAllListExcel(int64_t tenantId,
                                                                       bool includeInactive) {
  key_management::ProtoKeyListPdfRequest request;
  request.set_pfarreiid(key_wire::int32Of(tenantId, "pfarreiId"));
  request.set_includeinactive(includeInactive);
  // Same action as fetchListExcel; the only difference is that schluesselid is left unset here.
  ProtoQuery query = queryOf(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL, request);
  const std::string value = co_await unaryQuery(*gateway_, std::move(query), tenantId);
  co_return filePayload(value);
}

QCoro::Task<KeyModel> KeyManagementRepository::addKey(KeyModel key, int64_t tenantId) {
  // The add mapping takes a trailing true, which in the distribution mapper sends id 0; the
  // returned key is mapped from the server's answer, not from `key`.
  const auto message = KeyManagementKeyMappers::toProtoSchluessel(key, tenantId, true);
  const std::string value = co_await unaryCommand(*gateway_, communicator::KEY_COMMAND_SCHLUESSEL,
                                                  communicator::CRUD_ADD, message, tenantId);
  co_return KeyManagementKeyMappers::fromProtoSchluessel(parsed<key_management::ProtoSchluessel>(value));
}

QCoro::Task<KeyModel> KeyManagementRepository::updateKey(KeyModel key, int64_t tenantId) {
  const auto message = KeyManagementKeyMappers::toProtoSchluessel(key, tenantId);
  const std::string value = co_await unaryCommand(*gateway_, communicator::KEY_COMMAND_SCHLUESSEL,
                                                  communicator::CRUD_UPDATE, message, tenantId);
  co_return KeyManagementKeyMappers::fromProtoSchluessel(parsed<key_management::ProtoSchluessel>(value));
}

// The answer's bytes are not used, yet requireValue keeps its default true, so a delete answer
// without a payload still throws EmptyServerResponseException.
QCoro::Task<void> KeyManagementRepository::removeKey(KeyModel key, int64_t tenantId) {
  const auto message = KeyManagementKeyMappers::toProtoSchluessel(key, tenantId);
  co_await unaryCommand(*gateway_, communicator::KEY_COMMAND_SCHLUESSEL, communicator::CRUD_DELETE, message,
                        tenantId);
}

QCoro::Task<RoomKeyModel> KeyManagementRepository::addRoomAssignment(RoomKeyModel assignment,
                                                                     int64_t tenantId) {
  const auto message = KeyManagementRoomKeyMapper::toProto(assignment, tenantId, true);
  const std::string value = co_await unaryCommand(*gateway_, communicator::KEY_COMMAND_RAUMSCHLUESSEL,
                                                  communicator::CRUD_ADD, message, tenantId);
  co_return KeyManagementRoomKeyMapper::fromProto(parsed<key_management::ProtoRaumschluessel>(value));
}

QCoro::Task<void> KeyManagementRepository::removeRoomAssignment(RoomKeyModel assignment, int64_t tenantId) {
  const auto message = KeyManagementRoomKeyMapper::toProto(assignment, tenantId);
  co_await unaryCommand(*gateway_, communicator::KEY_COMMAND_RAUMSCHLUESSEL, communicator::CRUD_DELETE,
                        message, tenantId);
}

QCoro::Task<KeyDistribution> KeyManagementRepository::addDistribution(KeyDistribution distribution,
                                                                      int64_t tenantId) {
  const auto message =
      KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(distribution, tenantId, true);
  const std::string value = co_await unaryCommand(*gateway_, communicator::KEY_COMMAND_SCHLUESSELAUSGABE,
                                                  communicator::CRUD_ADD, message, tenantId);
  co_return KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe(
      parsed<key_management::ProtoSchluesselausgabe>(value));
}

QCoro::Task<KeyDistribution> KeyManagementRepository::updateDistribution(KeyDistribution distribution,
                                                                         int64_t tenantId) {
  const auto message = KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(distribution, tenantId);
  const std::string value = co_await unaryCommand(*gateway_, communicator::KEY_COMMAND_SCHLUESSELAUSGABE,
                                                  communicator::CRUD_UPDATE, message, tenantId);
  co_return KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe(
      parsed<key_management::ProtoSchluesselausgabe>(value));
}

// Returning a key is its own command action, sent as CRUD_UPDATE with the same message a plain
// update would send.
QCoro::Task<KeyDistribution> KeyManagementRepository::returnDistribution(KeyDistribution distribution,
                                                                         int64_t tenantId) {
  const auto message = KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(distribution, tenantId);
  const std::string value =
      co_await unaryCommand(*gateway_, communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN,
                            communicator::CRUD_UPDATE, message, tenantId);
  co_return KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe(
      parsed<key_management::ProtoSchluesselausgabe>(value));
}

// Like fetchReceiptTemplate, requireValue is false, so an empty answer gives the all-default
// template; this mapper takes no tenantId, though the call is still sent under it.
QCoro::Task<KeyReceiptTemplateModel> KeyManagementRepository::upsertReceiptTemplate(
    KeyReceiptTemplateModel receiptTemplate, int64_t tenantId) {
  const auto message = KeyReceiptTemplateMapper::toProto(receiptTemplate);
  const std::string value = co_await unaryCommand(*gateway_, communicator::KEY_COMMAND_RECEIPT_TEMPLATE,
                                                  communicator::CRUD_UPDATE, message, tenantId, false);
  co_return KeyReceiptTemplateMapper::fromProto(parsed<key_management::ProtoKeyReceiptTemplate>(value));
}

// Code-table entries use the shared CoreMappers and the KEY_COMMAND_TXT action with the usual CRUD
// operation.
QCoro::Task<TxtModel> KeyManagementRepository::addType(TxtModel txt, int64_t tenantId) {
  const auto message = CoreMappers::mapTxtToProto(txt);
  const std::string value = co_await unaryCommand(*gateway_, communicator::KEY_COMMAND_TXT,
                                                  communicator::CRUD_ADD, message, tenantId);
  co_return CoreMappers::mapProtoToTxt(parsed<core::ProtoTxt>(value));
}

QCoro::Task<TxtModel> KeyManagementRepository::updateType(TxtModel txt, int64_t tenantId) {
  const auto message = CoreMappers::mapTxtToProto(txt);
  const std::string value = co_await unaryCommand(*gateway_, communicator::KEY_COMMAND_TXT,
                                                  communicator::CRUD_UPDATE, message, tenantId);
  co_return CoreMappers::mapProtoToTxt(parsed<core::ProtoTxt>(value));
}

QCoro::Task<void> KeyManagementRepository::removeType(TxtModel txt, int64_t tenantId) {
  const auto message = CoreMappers::mapTxtToProto(txt);
  co_await unaryCommand(*gateway_, communicator::KEY_COMMAND_TXT, communicator::CRUD_DELETE, message,
                        tenantId);
}

// Reads grpcGatewayProvider through ref.read and hands that gateway to a new repository; the
// options name the provider and set keepAlive.
const platform::Provider<std::shared_ptr<KeyManagementRepository>> keyManagementRepositoryProvider(
    [](platform::Ref& ref) {
      return std::make_shared<KeyManagementRepository>(ref.read(grpcGatewayProvider));
    },
    platform::ProviderOptions{.name = "keyManagementRepositoryProvider", .keepAlive = true});

}  // namespace velmora
