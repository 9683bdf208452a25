#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "communicator.pb.h"
#include "testing/fake_backend/data_store.h"

namespace google::protobuf {
class Message;
}

namespace velmora::fake {

class FileStore;

// Who is calling and for which tenant, plus the data set; handed to every action handler.
struct RequestContext {
  qint64 userId = 0;
  QString userName;
  int tenantId = 0;
  std::set<int> permittedTenants;
  DataStore& store;
  const std::vector<FakeTenant>& tenants;
  FileStore& files;
  // Queues a command on every open live stream (reply::pushToTenant builds one); returns how
  // many streams got it.
  std::function<int(const communicator::ProtoCommand&)> pushLive = {};
};

// A query handler returns the answer items: all of them for QueryStream, the first for Query
// (none: an empty answer). A command handler returns the answer envelope.
using QueryHandler = std::function<std::vector<communicator::ProtoQuery>(const RequestContext&,
                                                                         const communicator::ProtoQuery&)>;
using CommandHandler =
    std::function<communicator::ProtoCommand(const RequestContext&, const communicator::ProtoCommand&)>;

// Action code -> handler. Each area registers the actions it serves; a test may replace one.
// Thread-safe.
class ActionRegistry {
 public:
  void onQuery(int action, QueryHandler handler);
  void onCommand(int action, CommandHandler handler);
  std::optional<QueryHandler> queryHandler(int action) const;
  std::optional<CommandHandler> commandHandler(int action) const;

  // The data service that serves an action: "communicator.CommunicatorDocuments" for 100-199,
  // Events 200-299, Members 300-399, WorkTime 400-499, Core for everything else.
  static std::string serviceForAction(int action);

 private:
  mutable std::mutex mutex_;
  std::map<int, QueryHandler> queries_;
  std::map<int, CommandHandler> commands_;
};

// Helpers for handlers.
namespace reply {

// An answer item for the request: same action and meta, the payload packed into data.
communicator::ProtoQuery item(const communicator::ProtoQuery& request,
                              const google::protobuf::Message& payload);
communicator::ProtoQuery error(const communicator::ProtoQuery& request, int code, const std::string& message);
communicator::ProtoCommand command(const communicator::ProtoCommand& request,
                                   const google::protobuf::Message& payload);
communicator::ProtoCommand error(const communicator::ProtoCommand& request, int code,
                                 const std::string& message);

// A command for the live stream: the action, operation and payload, with the tenant in its meta.
communicator::ProtoCommand liveCommand(int tenantId, communicator::ProtoAction action,
                                       communicator::ProtoOperation operation, const google::protobuf::Message& payload);
// Pushes liveCommand(...) for the caller's tenant on the live stream; how many streams got it.
int pushToTenant(const RequestContext& context, communicator::ProtoAction action,
                 communicator::ProtoOperation operation, const google::protobuf::Message& payload);

// JSON record <-> protocol message (the JSON form of the message; unknown keys are ignored).
bool fromJson(const QJsonObject& record, google::protobuf::Message* message);
QJsonObject toJson(const google::protobuf::Message& message);

// One item per record of a collection (optionally filtered), each converted to M.
template <typename M>
std::vector<communicator::ProtoQuery> collection(const RequestContext& context,
                                                 const communicator::ProtoQuery& request, const QString& name,
                                                 const std::function<bool(const QJsonObject&)>& keep = {}) {
  std::vector<communicator::ProtoQuery> items;
  for (const auto& value : context.store.records(context.tenantId, name)) {
    const QJsonObject record = value.toObject();
    if (keep && !keep(record)) continue;
    M message;
    if (!fromJson(record, &message)) continue;
    items.push_back(item(request, message));
  }
  return items;
}

}  // namespace reply

// The handlers of each area are registered from backend_areas.cpp, one function per area.

// The profile and tenant actions (code tables, tenants, fields, view fields, field search
// configuration, dashboard configuration).
void registerCoreActions(ActionRegistry& registry);

// The documents service: folders, documents, folder rights, sharing, template links and the
// transfer tickets of the file service (pushes folder and folder-right commands).
void registerDocumentActions(ActionRegistry& registry);

// The work-time actions (configuration, booking hierarchy, hour entries, required hours,
// balance years).
void registerWorktimeActions(ActionRegistry& registry);

// The live timer of the work-time module.
void registerWorktimeTimerActions(ActionRegistry& registry);

// The events actions (buildings, rooms, room overlays, appointments, detail links).
void registerEventActions(ActionRegistry& registry);

}  // namespace velmora::fake
