// Handlers of the work-time actions over the demo data set: the tenant's work-time configuration,
// the booking hierarchy (projects, structures, segments, articles), the signed-in user's hour
// entries, required hours and balance years. A stored, changed or deleted hour entry is also
// pushed to the tenant on the live stream, like the real service does.
#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/worktime_booking_names.h"
#include "wire/any_packing.h"
#include "worktime.pb.h"

namespace velmora::fake {
namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// The signed-in user's own records of a collection.
template <typename M>
std::vector<ProtoQuery> worktimeUserCollection(const RequestContext& context, const ProtoQuery& request,
                                               const QString& name) {
  // Records whose userId differs from the signed-in user are left out; a record without userId
  // reads as 0.
  return reply::collection<M>(context, request, name, [&](const QJsonObject& record) {
    return record.value("userId").toInteger() == context.userId;
  });
}

std::vector<ProtoQuery> worktimeConfig(const RequestContext& context, const ProtoQuery& request) {
  // Only the first record that parses as a configuration is answered; records that fail to parse
  // are passed over.
  const QJsonArray configs = context.store.records(context.tenantId, "zembraCfg");
  for (const auto& value : configs) {
    worktime::ProtoZembraCfg config;
    if (reply::fromJson(value.toObject(), &config)) return {reply::item(request, config)};
  }
  return {};  // a tenant without configuration gets an answer without data
}

ProtoCommand worktimeCommandHour(const RequestContext& context, const ProtoCommand& request) {
  worktime::ProtoHourData hour;
  if (!request.has_data() || !proto::tryUnpackInto(request.data(), &hour)) {
    return reply::error(request, communicator::VALIDATION_FAILED, "expected worktime.ProtoHourData");
  }
  // Id 0 never looks anything up, so an update or delete with id 0 fails as not found.
  const auto existing =
      hour.id() != 0 ? context.store.find(context.tenantId, "hours", hour.id()) : std::nullopt;
  // Another user's entry counts as absent, so its id gets the same not-found answer as a missing
  // one.
  const bool owned = existing && existing->value("userId").toInteger() == context.userId;
  switch (request.operation()) {
    case communicator::CRUD_ADD:
    case communicator::CRUD_COPY:
      // Add and copy drop whatever id the request carried and need no ownership.
      hour.set_id(0);
      break;
    case communicator::CRUD_UPDATE:
    case communicator::CRUD_DELETE:
      if (!owned) return reply::error(request, communicator::DATA_NOT_FOUND, "hour entry not found");
      break;
    default:
      return reply::error(request, communicator::VALIDATION_FAILED, "unsupported operation");
  }
  if (request.operation() == communicator::CRUD_DELETE) {
    worktime::ProtoHourData deleted;
    // The record is read before removal, because afterwards it is gone. The reply and the push
    // carry the stored entry, not the request's payload.
    reply::fromJson(*existing, &deleted);
    context.store.remove(context.tenantId, "hours", hour.id());
    reply::pushToTenant(context, communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_DELETE, deleted);
    return reply::command(request, deleted);
  }
  // userId comes from the session and overrides any the request carried. Booking names the request
  // left empty are filled in from the hierarchy before storing.
  QJsonObject record = reply::toJson(hour);
  record.insert("userId", context.userId);
  addBookingNames(context, record);
  worktime::ProtoHourData stored;
  // The reply and the push are built from what upsert returns rather than from the request.
  reply::fromJson(context.store.upsert(context.tenantId, "hours", record), &stored);
  // Pushed with the request's own operation, so tenant listeners see an add, copy or update under
  // its own kind.
  reply::pushToTenant(context, communicator::WT_COMMAND_HOUR_DATA, request.operation(), stored);
  return reply::command(request, stored);
}

}  // namespace

// Hour data, required hours and balance years are limited to the signed-in user. Projects,
// structures, segments and articles go through reply::collection without a filter.
void registerWorktimeActions(ActionRegistry& registry) {
  registry.onQuery(communicator::WT_QUERY_ZEMBRA_CFG, worktimeConfig);
  registry.onQuery(communicator::WT_QUERY_STREAM_PROJECTS, [](const RequestContext& c, const ProtoQuery& r) {
    return reply::collection<worktime::ProtoProject>(c, r, "projects");
  });
  registry.onQuery(communicator::WT_QUERY_STREAM_PROJECT_STRUCTURES,
                   [](const RequestContext& c, const ProtoQuery& r) {
                     return reply::collection<worktime::ProtoProjectStructure>(c, r, "projectStructures");
                   });
  registry.onQuery(communicator::WT_QUERY_STREAM_PROJECT_SEGMENTS,
                   [](const RequestContext& c, const ProtoQuery& r) {
                     return reply::collection<worktime::ProtoProjectSegment>(c, r, "projectSegments");
                   });
  registry.onQuery(communicator::WT_QUERY_STREAM_PROJECT_ARTICLES,
                   [](const RequestContext& c, const ProtoQuery& r) {
                     return reply::collection<worktime::ProtoProjectArticle>(c, r, "projectArticles");
                   });
  registry.onQuery(communicator::WT_QUERY_STREAM_HOUR_DATA, [](const RequestContext& c, const ProtoQuery& r) {
    return worktimeUserCollection<worktime::ProtoHourData>(c, r, "hours");
  });
  registry.onQuery(communicator::WT_QUERY_STREAM_REQUIRED_HOURS,
                   [](const RequestContext& c, const ProtoQuery& r) {
                     return worktimeUserCollection<worktime::ProtoRequiredHours>(c, r, "requiredHours");
                   });
  registry.onQuery(communicator::WT_QUERY_STREAM_YEARLY_BALANCE,
                   [](const RequestContext& c, const ProtoQuery& r) {
                     return worktimeUserCollection<worktime::ProtoYearBalance>(c, r, "yearBalances");
                   });
  // Hour entries are the only work-time records registered here that accept commands; every other
  // action here is a query.
  registry.onCommand(communicator::WT_COMMAND_HOUR_DATA, worktimeCommandHour);
}

}  // namespace velmora::fake
