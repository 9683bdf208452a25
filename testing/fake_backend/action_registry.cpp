/*
 * Keeps two maps from action number to query handler and to command handler, both under one mutex,
 * plus the helpers handlers use to build answers. Registering overwrites any earlier handler for
 * the same number. Lookups hand back a copy of the stored function, so the caller runs it after
 * the lock is released. The reply helpers copy the action, the getid or operation, and the meta
 * from the request, then set either a packed payload or an error. The JSON helpers convert between
 * stored records and protocol messages.
 */
#include "testing/fake_backend/action_registry.h"

#include <google/protobuf/util/json_util.h>
#include <QJsonDocument>

#include "wire/any_packing.h"
#include "wire/communicator_services.h"

namespace velmora::fake {

// Assignment rather than insert, so a later registration (such as a test's) replaces the area's
// handler for that action.
void ActionRegistry::onQuery(int action, QueryHandler handler) {
  std::lock_guard lock(mutex_);
  queries_[action] = std::move(handler);
}

void ActionRegistry::onCommand(int action, CommandHandler handler) {
  std::lock_guard lock(mutex_);
  commands_[action] = std::move(handler);
}

// Returns a copy of the std::function, not a reference into the map, so a concurrent onQuery
// cannot change what the caller is about to run.
std::optional<QueryHandler> ActionRegistry::queryHandler(int action) const {
  std::lock_guard lock(mutex_);
  const auto it = queries_.find(action);
  if (it == queries_.end()) return std::nullopt;
  return it->second;
}

std::optional<CommandHandler> ActionRegistry::commandHandler(int action) const {
  std::lock_guard lock(mutex_);
  const auto it = commands_.find(action);
  if (it == commands_.end()) return std::nullopt;
  return it->second;
}

// Goes through the shared proto table: action 150 gives "communicator.CommunicatorDocuments", and
// -7 gives "communicator.CommunicatorCore".
std::string ActionRegistry::serviceForAction(int action) {
  return proto::serviceFullName(proto::serviceForAction(action));
}

namespace reply {

communicator::ProtoQuery item(const communicator::ProtoQuery& request,
                              const google::protobuf::Message& payload) {
  communicator::ProtoQuery answer;
  answer.set_action(request.action());
  answer.set_getid(request.getid());
  // Meta is copied only when the request carries it, so a request without meta gets an answer
  // without meta.
  if (request.has_meta()) *answer.mutable_meta() = request.meta();
  proto::packInto(answer.mutable_data(), payload);
  return answer;
}

communicator::ProtoQuery error(const communicator::ProtoQuery& request, int code,
                               const std::string& message) {
  communicator::ProtoQuery answer;
  answer.set_action(request.action());
  answer.set_getid(request.getid());
  if (request.has_meta()) *answer.mutable_meta() = request.meta();
  // The int code is cast to ProtoErrorCode as given, and data stays unset on an error answer.
  answer.mutable_error()->set_code(static_cast<communicator::ProtoErrorCode>(code));
  answer.mutable_error()->set_message(message);
  return answer;
}

communicator::ProtoCommand command(const communicator::ProtoCommand& request,
                                   const google::protobuf::Message& payload) {
  communicator::ProtoCommand answer;
  answer.set_action(request.action());
  // Command answers echo the operation where query answers echo getid.
  answer.set_operation(request.operation());
  if (request.has_meta()) *answer.mutable_meta() = request.meta();
  proto::packInto(answer.mutable_data(), payload);
  return answer;
}

communicator::ProtoCommand error(const communicator::ProtoCommand& request, int code,
                                 const std::string& message) {
  communicator::ProtoCommand answer;
  answer.set_action(request.action());
  answer.set_operation(request.operation());
  if (request.has_meta()) *answer.mutable_meta() = request.meta();
  answer.mutable_error()->set_code(static_cast<communicator::ProtoErrorCode>(code));
  answer.mutable_error()->set_message(message);
  return answer;
}

// A live command has no request to echo, so its meta is built fresh with only the tenant id set.
communicator::ProtoCommand liveCommand(int tenantId, communicator::ProtoAction action,
                                       communicator::ProtoOperation operation,
                                       const google::protobuf::Message& payload) {
  communicator::ProtoCommand command;
  command.set_action(action);
  command.set_operation(operation);
  command.mutable_meta()->set_tenantid(tenantId);
  proto::packInto(command.mutable_data(), payload);
  return command;
}

int pushToTenant(const RequestContext& context, communicator::ProtoAction action,
                 communicator::ProtoOperation operation, const google::protobuf::Message& payload) {
  // A context whose pushLive is the default empty function sends nothing and reports 0 streams.
  if (!context.pushLive) return 0;
  return context.pushLive(liveCommand(context.tenantId, action, operation, payload));
}

bool fromJson(const QJsonObject& record, google::protobuf::Message* message) {
  google::protobuf::util::JsonParseOptions options;
  // Unknown keys are ignored so that fixture records with extra keys still parse; any other parse
  // error returns false.
  options.ignore_unknown_fields = true;
  const QByteArray json = QJsonDocument(record).toJson(QJsonDocument::Compact);
  return google::protobuf::util::JsonStringToMessage(json.toStdString(), message, options).ok();
}

QJsonObject toJson(const google::protobuf::Message& message) {
  google::protobuf::util::JsonPrintOptions options;
  // Keys keep the names written in the .proto file instead of lowerCamelCase, so they match the
  // stored records' keys.
  options.preserve_proto_field_names = true;
  std::string json;
  // A failed print yields an empty object, the same result as a message whose fields all hold
  // default values.
  if (!google::protobuf::util::MessageToJsonString(message, &json, options).ok()) return {};
  return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

}  // namespace reply
}  // namespace velmora::fake
