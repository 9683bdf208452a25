// Handlers of the key-management actions over the demo parish's key sets, room assignments,
// distributions and receipt templates. Every stored record gets a new version (ts); an update or
// a return names a record of the tenant, else DATA_NOT_FOUND; a key set needs a number and a
// distribution a key set and a recipient, else VALIDATION_FAILED.
#include "testing/fake_backend/key_management_actions.h"

#include <atomic>

#include "key_management.pb.h"
#include "testing/fake_backend/action_registry.h"
#include "wire/any_packing.h"

namespace velmora::fake {
namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// Names of collections in the data store. Assignments and distributions refer to records in kKeys
// through schluesselId, and their handlers check that reference.
const QString kKeys = QStringLiteral("keys");
const QString kRoomKeys = QStringLiteral("roomKeys");
const QString kDistributions = QStringLiteral("keyDistributions");
const QString kTemplates = QStringLiteral("keyReceiptTemplates");

// Each call returns the next value of one function-wide counter, starting at 1001, as the
// counter's raw eight bytes in host byte order. The atomic increment keeps the values distinct
// across concurrent calls.
std::string nextVersion() {
  static std::atomic<quint64> version{1000};
  const quint64 v = ++version;
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename M>
bool unpacked(const ProtoCommand& request, M* message) {
  return request.has_data() && proto::tryUnpackInto(request.data(), message);
}

// Stores the record of the tenant (a new id for an add) and answers with what was stored.
template <typename M>
ProtoCommand stored(const RequestContext& context, const ProtoCommand& request, const QString& collection,
                    M message, const QString& idKey) {
  // ts is overwritten on every store, so a ts sent by the client is never kept.
  message.set_ts(nextVersion());
  M answer;
  // The answer is converted back from the JSON that upsert returns, not echoed from message.
  reply::fromJson(context.store.upsert(context.tenantId, collection, reply::toJson(message), idKey), &answer);
  return reply::command(request, answer);
}

bool exists(const RequestContext& context, const QString& collection, qint64 id, const QString& idKey) {
  // An id of 0 counts as no record and is rejected without a lookup.
  return id != 0 && context.store.find(context.tenantId, collection, id, idKey).has_value();
}

ProtoCommand commandKey(const RequestContext& context, const ProtoCommand& request) {
  key_management::ProtoSchluessel key;
  if (!unpacked(request, &key))
    return reply::error(request, communicator::VALIDATION_FAILED, "expected ProtoSchluessel");
  const QString idKey = QStringLiteral("schluesselId");
  // Only add, update and delete are accepted. An add must come without an id; an update or a
  // delete must name a key set of this tenant.
  switch (request.operation()) {
    case communicator::CRUD_ADD:
      if (key.schluesselid() != 0)
        return reply::error(request, communicator::VALIDATION_FAILED, "new key set with id");
      break;
    case communicator::CRUD_UPDATE:
    case communicator::CRUD_DELETE:
      if (!exists(context, kKeys, key.schluesselid(), idKey))
        return reply::error(request, communicator::DATA_NOT_FOUND, "key set not found");
      break;
    default:
      return reply::error(request, communicator::VALIDATION_FAILED, "unsupported operation");
  }
  // A delete answers with the request's own message and skips the number check, so a key set
  // without a number can still be removed.
  if (request.operation() == communicator::CRUD_DELETE) {
    context.store.remove(context.tenantId, kKeys, key.schluesselid(), idKey);
    return reply::command(request, key);
  }
  if (QString::fromStdString(key.schluesselnummer()).trimmed().isEmpty())
    return reply::error(request, communicator::VALIDATION_FAILED, "Schlüsselnummer fehlt");
  // The tenant id comes from the context and overrides any pfarreiid sent by the client.
  key.set_pfarreiid(context.tenantId);
  return stored(context, request, kKeys, key, idKey);
}

ProtoCommand commandRoomKey(const RequestContext& context, const ProtoCommand& request) {
  key_management::ProtoRaumschluessel assignment;
  if (!unpacked(request, &assignment))
    return reply::error(request, communicator::VALIDATION_FAILED, "expected ProtoRaumschluessel");
  const QString idKey = QStringLiteral("raumschluesselId");
  // For a delete, the result of remove alone decides DATA_NOT_FOUND; there is no separate
  // existence check.
  if (request.operation() == communicator::CRUD_DELETE) {
    if (!context.store.remove(context.tenantId, kRoomKeys, assignment.raumschluesselid(), idKey))
      return reply::error(request, communicator::DATA_NOT_FOUND, "room assignment not found");
    return reply::command(request, assignment);
  }
  // Assignments cannot be updated: any other operation, or an add that carries an id, is
  // unsupported.
  if (request.operation() != communicator::CRUD_ADD || assignment.raumschluesselid() != 0)
    return reply::error(request, communicator::VALIDATION_FAILED, "unsupported operation");
  // An unknown referenced key set yields VALIDATION_FAILED, unlike a missing target record, which
  // yields DATA_NOT_FOUND.
  if (!exists(context, kKeys, assignment.schluesselid(), QStringLiteral("schluesselId")))
    return reply::error(request, communicator::VALIDATION_FAILED, "unknown key set");
  assignment.set_pfarreiid(context.tenantId);
  return stored(context, request, kRoomKeys, assignment, idKey);
}

ProtoCommand commandDistribution(const RequestContext& context, const ProtoCommand& request) {
  key_management::ProtoSchluesselausgabe d;
  if (!unpacked(request, &d))
    return reply::error(request, communicator::VALIDATION_FAILED, "expected ProtoSchluesselausgabe");
  const QString idKey = QStringLiteral("schluesselausgabeId");
  // Only add and update are accepted here; this handler has no delete for distributions.
  if (request.operation() == communicator::CRUD_ADD) {
    if (d.schluesselausgabeid() != 0)
      return reply::error(request, communicator::VALIDATION_FAILED, "new distribution with id");
  } else if (request.operation() == communicator::CRUD_UPDATE) {
    if (!exists(context, kDistributions, d.schluesselausgabeid(), idKey))
      return reply::error(request, communicator::DATA_NOT_FOUND, "distribution not found");
  } else {
    return reply::error(request, communicator::VALIDATION_FAILED, "unsupported operation");
  }
  if (!exists(context, kKeys, d.schluesselid(), QStringLiteral("schluesselId")))
    return reply::error(request, communicator::VALIDATION_FAILED, "unknown key set");
  // An empty schluesselausgabenachname, or one made only of whitespace, is rejected.
  if (QString::fromStdString(d.schluesselausgabenachname()).trimmed().isEmpty())
    return reply::error(request, communicator::VALIDATION_FAILED, "Nachname fehlt");
  d.set_pfarreiid(context.tenantId);
  return stored(context, request, kDistributions, d, idKey);
}

ProtoCommand commandReturn(const RequestContext& context, const ProtoCommand& request) {
  key_management::ProtoSchluesselausgabe d;
  if (!unpacked(request, &d))
    return reply::error(request, communicator::VALIDATION_FAILED, "expected ProtoSchluesselausgabe");
  const QString idKey = QStringLiteral("schluesselausgabeId");
  // An id of 0 gives nullopt without a store lookup, so it ends as DATA_NOT_FOUND.
  const auto existing = d.schluesselausgabeid() != 0 ? context.store.find(context.tenantId, kDistributions,
                                                                          d.schluesselausgabeid(), idKey)
                                                     : std::nullopt;
  if (!existing) return reply::error(request, communicator::DATA_NOT_FOUND, "distribution not found");
  // schluesselausgabezurueck must be positive; 0, the protobuf default when the field is unset,
  // and negative values are rejected.
  if (d.schluesselausgabezurueck() <= 0)
    return reply::error(request, communicator::VALIDATION_FAILED, "Rückgabedatum fehlt");
  // Only schluesselausgabezurueck is taken from the request. Every other field comes from the
  // stored record, so a return cannot change any of them.
  key_management::ProtoSchluesselausgabe record;
  reply::fromJson(*existing, &record);
  record.set_schluesselausgabezurueck(d.schluesselausgabezurueck());
  return stored(context, request, kDistributions, record, idKey);
}

ProtoCommand commandTemplate(const RequestContext& context, const ProtoCommand& request) {
  key_management::ProtoKeyReceiptTemplate receiptTemplate;
  if (!unpacked(request, &receiptTemplate))
    return reply::error(request, communicator::VALIDATION_FAILED, "expected ProtoKeyReceiptTemplate");
  // The tenant id serves both as the owner and as the upsert key (pfarreiId). Unlike records saved
  // through stored(), the template gets no ts.
  receiptTemplate.set_pfarreiid(context.tenantId);
  key_management::ProtoKeyReceiptTemplate answer;
  reply::fromJson(context.store.upsert(context.tenantId, kTemplates, reply::toJson(receiptTemplate),
                                       QStringLiteral("pfarreiId")),
                  &answer);
  return reply::command(request, answer);
}

std::vector<ProtoQuery> receiptTemplate(const RequestContext& context, const ProtoQuery& request) {
  // The lookup uses the tenant id as the record id under pfarreiId, matching the way
  // commandTemplate stores the template.
  if (const auto record =
          context.store.find(context.tenantId, kTemplates, context.tenantId, QStringLiteral("pfarreiId"))) {
    key_management::ProtoKeyReceiptTemplate stored;
    reply::fromJson(*record, &stored);
    return {reply::item(request, stored)};
  }
  // No template yet: the empty template, whose payload has no value bytes.
  return {reply::item(request, key_management::ProtoKeyReceiptTemplate())};
}

}  // namespace

void registerKeyManagementActions(ActionRegistry& registry) {
  registry.onQuery(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT,
                   [](const RequestContext& c, const ProtoQuery& r) {
                     return reply::collection<key_management::ProtoSchluessel>(c, r, kKeys);
                   });
  // Key sets and distributions are streamed without a filter; room assignments are filtered to
  // those whose schluesselId equals the query's getid.
  registry.onQuery(communicator::KEY_QUERY_STREAM_RAUMSCHLUESSEL_BY_SCHLUESSEL,
                   [](const RequestContext& c, const ProtoQuery& r) {
                     return reply::collection<key_management::ProtoRaumschluessel>(
                         c, r, kRoomKeys, [&](const QJsonObject& record) {
                           // toInteger gives 0 for a missing or non-numeric field, so such records
                           // match only a query id of 0.
                           return record.value("schluesselId").toInteger() == r.getid();
                         });
                   });
  registry.onQuery(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT,
                   [](const RequestContext& c, const ProtoQuery& r) {
                     return reply::collection<key_management::ProtoSchluesselausgabe>(c, r, kDistributions);
                   });
  registry.onQuery(communicator::KEY_QUERY_RECEIPT_TEMPLATE, receiptTemplate);
  registry.onCommand(communicator::KEY_COMMAND_SCHLUESSEL, commandKey);
  registry.onCommand(communicator::KEY_COMMAND_RAUMSCHLUESSEL, commandRoomKey);
  registry.onCommand(communicator::KEY_COMMAND_SCHLUESSELAUSGABE, commandDistribution);
  registry.onCommand(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN, commandReturn);
  registry.onCommand(communicator::KEY_COMMAND_RECEIPT_TEMPLATE, commandTemplate);
  // The document actions of key management are registered from here as well, so a caller needs
  // only this one function.
  registerKeyManagementDocumentActions(registry);
  // The types of use and key categories (KEY_COMMAND_TXT) are code-table entries: the core area serves them.
}

}  // namespace velmora::fake
