// Handlers of the profile actions and the tenant list over the demo data set.
#include "core.pb.h"
#include "tenant.pb.h"
#include "testing/fake_backend/action_registry.h"
#include "wire/any_packing.h"

namespace velmora::fake {
namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// Passed to reply::error by the handlers below when a payload is missing or malformed, or when a
// record to delete does not exist.
constexpr int kValidationFailed = communicator::VALIDATION_FAILED;
constexpr int kNotFound = communicator::DATA_NOT_FOUND;

// Each handler treats false, like a request without data, as a validation failure, so an Any
// holding another message type is answered with VALIDATION_FAILED.
bool unpack(const google::protobuf::Any& data, google::protobuf::Message* message) {
  return proto::tryUnpackInto(data, message);
}

// Answers with the "txts" records of the filter's txtArt and language; a missing or unreadable
// filter gives a one-item reply holding the error instead of records.
std::vector<ProtoQuery> txtsByArt(const RequestContext& context, const ProtoQuery& request) {
  core::ProtoTxt filter;
  if (!request.has_data() || !unpack(request.data(), &filter)) {
    return {reply::error(request, kValidationFailed, "expected core.ProtoTxt with txtArt")};
  }
  const QString art = QString::fromStdString(filter.txtart());
  // Language 0 counts as unset and becomes 1, and a record without langId also counts as language
  // 1, so a filter with langId 0 or 1 matches such records.
  const int langId = filter.langid() == 0 ? 1 : filter.langid();
  return reply::collection<core::ProtoTxt>(context, request, "txts", [&](const QJsonObject& record) {
    return record.value("txtArt").toString() == art && record.value("langId").toInt(1) == langId;
  });
}

// Only tenants listed in context.permittedTenants are sent, in the order of context.tenants, each
// with just its id and name; none permitted gives an empty reply.
std::vector<ProtoQuery> tenants(const RequestContext& context, const ProtoQuery& request) {
  std::vector<ProtoQuery> items;
  for (const auto& tenant : context.tenants) {
    if (!context.permittedTenants.count(tenant.id)) continue;
    tenant::ProtoTenant message;
    message.set_id(tenant.id);
    message.set_tenantname(tenant.tenantName.toStdString());
    items.push_back(reply::item(request, message));
  }
  return items;
}

// Only the current user's saved entries among the tenant's "fieldConfSearch" records are streamed.
std::vector<ProtoQuery> fieldConfSearch(const RequestContext& context, const ProtoQuery& request) {
  return reply::collection<core::ProtoFieldConfSearch>(
      context, request, "fieldConfSearch",
      [&](const QJsonObject& r) { return r.value("userId").toInteger() == context.userId; });
}

ProtoCommand commandFieldConfSearch(const RequestContext& context, const ProtoCommand& request) {
  core::ProtoFieldConfSearch entry;
  if (!request.has_data() || !unpack(request.data(), &entry)) {
    return reply::error(request, kValidationFailed, "expected core.ProtoFieldConfSearch");
  }
  // A delete echoes the request's entry when a record of that id was removed; an unknown id gives
  // DATA_NOT_FOUND.
  if (request.operation() == communicator::CRUD_DELETE) {
    if (!context.store.remove(context.tenantId, "fieldConfSearch", entry.id())) {
      return reply::error(request, kNotFound, "entry not found");
    }
    return reply::command(request, entry);
  }
  // Owner and tenant come from the context, and whatever the payload carries in those fields is
  // replaced.
  entry.set_userid(static_cast<int>(context.userId));
  entry.set_pfarreiid(context.tenantId);
  // A zero id makes upsert add a record with the next free id; for other operations a non-zero id
  // replaces that record, while a zero id still adds one.
  if (request.operation() == communicator::CRUD_ADD) entry.set_id(0);
  core::ProtoFieldConfSearch stored;
  // The reply carries the stored form, so an added entry comes back with the id the store gave it.
  reply::fromJson(context.store.upsert(context.tenantId, "fieldConfSearch", reply::toJson(entry)), &stored);
  return reply::command(request, stored);
}

std::vector<ProtoQuery> dashboardConfig(const RequestContext& context, const ProtoQuery& request) {
  core::ProtoDashboardConfig config;
  // The config is found by userId rather than id, so the user's first record of "dashboardConfigs"
  // is used; when there is none, an empty default config is still sent as the single item.
  if (const auto record =
          context.store.find(context.tenantId, "dashboardConfigs", context.userId, "userId")) {
    reply::fromJson(*record, &config);
  }
  return {reply::item(request, config)};
}

ProtoCommand commandDashboardConfig(const RequestContext& context, const ProtoCommand& request) {
  core::ProtoDashboardConfig config;
  if (!request.has_data() || !unpack(request.data(), &config)) {
    return reply::error(request, kValidationFailed, "expected core.ProtoDashboardConfig");
  }
  QJsonObject record = reply::toJson(config);
  // Keying the record by the current user lets the upsert by "userId" replace this user's earlier
  // config instead of adding a second one; the reply echoes the request's config, not the stored
  // record.
  record.insert("userId", context.userId);
  context.store.upsert(context.tenantId, "dashboardConfigs", record, "userId");
  return reply::command(request, config);
}

ProtoCommand commandTxt(const RequestContext& context, const ProtoCommand& request) {
  core::ProtoTxt txt;
  if (!request.has_data() || !unpack(request.data(), &txt)) {
    return reply::error(request, kValidationFailed, "expected core.ProtoTxt");
  }
  // A delete replies with the request's text whether or not a record of that id existed.
  if (request.operation() == communicator::CRUD_DELETE) {
    context.store.remove(context.tenantId, "txts", txt.id());
    return reply::command(request, txt);
  }
  if (request.operation() == communicator::CRUD_ADD) {
    txt.set_id(0);
    // A new entry without an ident gets the next one of its kind, as the server numbers them.
    if (txt.ident() == 0) {
      // Example: texts of the same txtArt with idents 1 and 4 make the new one 5; with none of
      // that kind it gets 1.
      qint64 highest = 0;
      for (const QJsonValue& record : context.store.records(context.tenantId, "txts")) {
        if (record.toObject().value("txtArt").toString() == QString::fromStdString(txt.txtart()))
          highest = std::max(highest, record.toObject().value("ident").toInteger());
      }
      txt.set_ident(static_cast<int>(highest + 1));
    }
  }
  core::ProtoTxt stored;
  // Replying with the stored form returns the id the store assigned to an added text.
  reply::fromJson(context.store.upsert(context.tenantId, "txts", reply::toJson(txt)), &stored);
  return reply::command(request, stored);
}

}  // namespace

// Binds each action code to its handler; view fields and fields are streamed as whole collections
// without a filter.
void registerCoreActions(ActionRegistry& registry) {
  registry.onQuery(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, txtsByArt);
  registry.onQuery(communicator::PROF_QUERY_STREAM_TENANTS, tenants);
  registry.onQuery(communicator::PROF_QUERY_STREAM_VIEW_FIELDS,
                   [](const RequestContext& c, const ProtoQuery& r) {
                     return reply::collection<core::ProtoViewField>(c, r, "viewFields");
                   });
  registry.onQuery(communicator::PROF_QUERY_STREAM_FIELDS, [](const RequestContext& c, const ProtoQuery& r) {
    return reply::collection<core::ProtoField>(c, r, "fields");
  });
  registry.onQuery(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH, fieldConfSearch);
  registry.onQuery(communicator::PROF_QUERY_DASHBOARD_CONFIG, dashboardConfig);
  registry.onCommand(communicator::PROF_COMMAND_FIELDCONFSEARCH, commandFieldConfSearch);
  registry.onCommand(communicator::PROF_COMMAND_DASHBOARD_CONFIG, commandDashboardConfig);
  registry.onCommand(communicator::KEY_COMMAND_TXT, commandTxt);
}

}  // namespace velmora::fake
