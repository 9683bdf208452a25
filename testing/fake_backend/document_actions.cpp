// Handlers of the documents service over the demo data set: folders, documents, folder rights,
// tenant sharing, template links and the transfer tickets of the file service. Folder and
// folder-right commands are pushed to the caller's tenant on the live stream, as the real
// backend does.
#include <QDateTime>
#include <algorithm>
#include <deque>
#include <functional>
#include <set>

#include "document.pb.h"
#include "testing/fake_backend/action_registry.h"
#include "testing/fake_backend/file_store.h"
#include "wire/any_packing.h"

namespace velmora::fake {
namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// Error code for requests whose data is missing or does not unpack into the expected message;
// every handler checks this before it reads the store.
constexpr int kDocValidationFailed = communicator::VALIDATION_FAILED;
// Error code used for every missing document, template, folder, right entry or share option,
// always paired with a German message naming what was not found.
constexpr int kDocNotFound = communicator::DATA_NOT_FOUND;

// Collections of the area (see fixtures/documents.json).
const QString kFolders = QStringLiteral("documentFolders");
const QString kDocuments = QStringLiteral("documents");  // "isTemplate", "linkedRootFolderIds" are ours
// Read only by docEnsureFileContent, which copies a document's decoded bytes into the FileStore
// the first time they are needed.
const QString kFiles = QStringLiteral("documentFiles");  // {"id": document id, "contentBase64": ...}
const QString kUserRights = QStringLiteral("folderUserRights");
const QString kRoleRights = QStringLiteral("folderRoleRights");
// Share options are stored under the owning tenant; each names the receiving tenant ("tenantId"),
// the shared root folder ("rootDocumentFolderId") and a "shared" flag.
const QString kShares = QStringLiteral("folderShareOptions");
// The tenant's users and roles that may get rights on a folder ({"userId", "userName", "mandant"},
// {"profileId", "roleName"}): the rights lists name each of them, with ordnerRightId 0 when it has
// no entry on the folder.
const QString kRightUsers = QStringLiteral("documentRightUsers");
// Read by docRightsList as the candidate list of role rights, matched on "profileId" as the user
// list is matched on "userId".
const QString kRightRoles = QStringLiteral("documentRightRoles");

// Returns false when the Any holds another message type; the callers then answer
// kDocValidationFailed instead of working on a half-filled message.
bool docUnpack(const google::protobuf::Any& data, google::protobuf::Message* message) {
  return proto::tryUnpackInto(data, message);
}

// Milliseconds since the epoch; the handlers store it as a decimal string in "createdDate" and
// "changedDate", and docVersionOnStore reads it back with toLongLong.
qint64 docNow() { return QDateTime::currentMSecsSinceEpoch(); }

// Builds the reply message of type M from a stored JSON record; used for each document, folder and
// share option that goes back to the client.
template <typename M>
M docMessage(const QJsonObject& record) {
  M message;
  reply::fromJson(record, &message);
  return message;
}

// The record with the new message's fields laid over the stored ones (our own keys survive).
QJsonObject docMerged(const std::optional<QJsonObject>& stored, const google::protobuf::Message& message) {
  // An absent record starts empty, so the result is then just the message's fields. Example:
  // stored {"id": 5, "isTemplate": true, "name": "A"} and a message named "B" give a record named
  // "B" that keeps "isTemplate", a key the message type does not carry.
  QJsonObject record = stored.value_or(QJsonObject());
  const QJsonObject fields = reply::toJson(message);
  for (auto it = fields.begin(); it != fields.end(); ++it) record.insert(it.key(), it.value());
  return record;
}

// Looks only in the caller's tenant, so a root folder shared by another tenant is not found here.
std::optional<QJsonObject> docFolderRecord(const RequestContext& context, qint64 id) {
  return context.store.find(context.tenantId, kFolders, id);
}

// Ids of every folder below `folderId` (cycles end the walk).
std::vector<qint64> docDescendants(const RequestContext& context, qint64 folderId) {
  // Child lists are built once from "parentId"; a parentId of 0 (or none) marks a root and is
  // never a key.
  std::map<qint64, std::vector<qint64>> children;
  for (const auto& value : context.store.records(context.tenantId, kFolders)) {
    const QJsonObject folder = value.toObject();
    const qint64 parent = folder.value("parentId").toInteger();
    if (parent != 0) children[parent].push_back(folder.value("id").toInteger());
  }
  std::vector<qint64> out;
  // The start folder counts as seen, so a cycle that leads back to it neither lists it nor walks
  // it again.
  std::set<qint64> seen{folderId};
  // Breadth-first: for A with children B and C, and D below B, the result is [B, C, D].
  std::deque<qint64> pending{folderId};
  while (!pending.empty()) {
    const qint64 id = pending.front();
    pending.pop_front();
    for (qint64 child : children[id]) {
      // insert fails for an id already reached, which ends the walk at cycles and skips
      // duplicates.
      if (!seen.insert(child).second) continue;
      out.push_back(child);
      pending.push_back(child);
    }
  }
  return out;
}

// ---- transfer tickets ----

void docEnsureFileContent(const RequestContext& context, qint64 documentId) {
  // Bytes already in the FileStore win, so content uploaded in this run is never replaced by the
  // collection's seed.
  if (context.files.content(documentId)) return;
  // Without a seed record nothing is set and the content stays absent; a download ticket then
  // carries no length.
  if (const auto file = context.store.find(context.tenantId, kFiles, documentId)) {
    context.files.setContent(documentId,
                             QByteArray::fromBase64(file->value("contentBase64").toString().toLatin1()));
  }
}

// Builds a ticket for one document; the endpoint comes from the FileStore, which receives onStored
// with the ticket (empty for downloads and new documents).
document::ProtoTransferTicket docTicket(const RequestContext& context, FileStore::TicketKind kind,
                                        const QJsonObject& record, const char* method,
                                        std::function<void()> onStored = {}) {
  const auto doc = docMessage<document::ProtoDocument>(record);
  document::ProtoTransferTicket ticket;
  // The file id is the document id in decimal.
  ticket.set_fileid(std::to_string(doc.id()));
  // Name plus extension: name "Offer" with ending "pdf" gives "Offer.pdf", an empty ending gives
  // "Offer".
  ticket.set_filename(doc.name() + (doc.ending().empty() ? "" : "." + doc.ending()));
  ticket.set_endpoint(context.files.issueTicket(kind, context.tenantId, doc.id(), std::move(onStored)));
  ticket.set_method(method);
  ticket.set_timestamp(docNow());
  ticket.set_contenttype(doc.type());
  ticket.set_tenantid(context.tenantId);
  return ticket;
}

// Serves both download and preview tickets, as the registration below shows.
std::vector<ProtoQuery> docDownloadTicket(const RequestContext& context, const ProtoQuery& request) {
  const auto record = context.store.find(context.tenantId, kDocuments, request.getid());
  if (!record) return {reply::error(request, kDocNotFound, "Dokument nicht gefunden.")};
  // Seeding must come before the ticket so that the length below can be read from the FileStore.
  docEnsureFileContent(context, request.getid());
  auto ticket = docTicket(context, FileStore::TicketKind::Download, *record, "GET");
  // A download ticket names the file's length, as the file service will announce it.
  if (const auto content = context.files.content(request.getid())) ticket.set_contentlength(content->size());
  return {reply::item(request, ticket)};
}

// A new version of a document counts once its bytes are stored: a ticket that is never used, or
// an upload that fails, leaves the document as it was.
std::function<void()> docVersionOnStore(const RequestContext& context, qint64 documentId) {
  // The callback outlives the request, so it copies the tenant, document and user it needs and
  // keeps a pointer to the store, which must still exist when the upload completes.
  return [store = &context.store, tenantId = context.tenantId, documentId, userId = context.userId,
          userName = context.userName] {
    auto record = store->find(tenantId, kDocuments, documentId);
    // A document deleted before its bytes arrive is left deleted.
    if (!record) return;
    // Never earlier than the version it replaces, whatever the tests planted.
    const qint64 previous = std::max(record->value("changedDate").toString().toLongLong(),
                                     record->value("createdDate").toString().toLongLong());
    // Example: changedDate "1000", createdDate "900" and a clock at 950 give max(950, 1001) =
    // "1001"; missing dates read as 0.
    record->insert("changedDate", QString::number(std::max(docNow(), previous + 1)));
    record->insert("changedUserId", userId);
    record->insert("changedUserName", userName);
    store->upsert(tenantId, kDocuments, *record);
  };
}

// Two paths: a nonzero getid asks to upload a new version of that document, a zero getid creates a
// new document in the message's folderId.
std::vector<ProtoQuery> docUploadTicket(const RequestContext& context, const ProtoQuery& request) {
  document::ProtoDocument wanted;
  if (!request.has_data() || !docUnpack(request.data(), &wanted)) {
    return {reply::error(request, kDocValidationFailed, "expected document.ProtoDocument")};
  }
  // The version's metadata only changes once the bytes are stored, through docVersionOnStore.
  if (request.getid() != 0) {
    const auto stored = context.store.find(context.tenantId, kDocuments, request.getid());
    if (!stored) return {reply::error(request, kDocNotFound, "Dokument nicht gefunden.")};
    return {reply::item(request, docTicket(context, FileStore::TicketKind::Upload, *stored, "PUT",
                                           docVersionOnStore(context, request.getid())))};
  }
  // A new document must go into a folder of the caller's tenant; nothing is stored otherwise.
  if (!docFolderRecord(context, wanted.folderid())) {
    return {reply::error(request, kDocNotFound, "Ordner nicht gefunden.")};
  }
  QJsonObject record = reply::toJson(wanted);
  // With id 0 the store adds a record; the ticket is built from the returned record so that it
  // names the id the store gave.
  record.insert("id", 0);
  record.insert("documentTenantId", context.tenantId);
  record.insert("createdDate", QString::number(docNow()));
  record.insert("createdUserId", context.userId);
  record.insert("createdUserName", context.userName);
  // Only the exact type string "template" makes a template; any other type is a plain document.
  if (wanted.type() == "template") {
    // A template goes up into its root folder and is a template of that folder from then on.
    record.insert("isTemplate", true);
    record.insert("linkedRootFolderIds", QJsonArray{qint64(wanted.folderid())});
  }
  // The new document is stored right away, before its bytes are uploaded, so it is listed even if
  // the upload never happens.
  const QJsonObject stored = context.store.upsert(context.tenantId, kDocuments, record);
  return {reply::item(request, docTicket(context, FileStore::TicketKind::Upload, stored, "PUT"))};
}

// ---- documents ----

std::vector<ProtoQuery> docById(const RequestContext& context, const ProtoQuery& request) {
  // Document lookup by id within the caller's tenant only.
  const auto record = context.store.find(context.tenantId, kDocuments, request.getid());
  if (!record) return {reply::error(request, kDocNotFound, "Dokument nicht gefunden.")};
  return {reply::item(request, docMessage<document::ProtoDocument>(*record))};
}

// Duplicate ids in the request collapse in the set; the answer follows the store's order and
// silently leaves out ids with no record.
std::vector<ProtoQuery> docsByIds(const RequestContext& context, const ProtoQuery& request) {
  document::ProtoDocumentsByIdsRequest wanted;
  if (!request.has_data() || !docUnpack(request.data(), &wanted)) {
    return {reply::error(request, kDocValidationFailed, "expected document.ProtoDocumentsByIdsRequest")};
  }
  const std::set<qint64> ids(wanted.documentids().begin(), wanted.documentids().end());
  document::ProtoDocumentsByIdsResponse answer;
  for (const auto& value : context.store.records(context.tenantId, kDocuments)) {
    const QJsonObject record = value.toObject();
    if (ids.count(record.value("id").toInteger())) *answer.add_documents() = docMessage<document::ProtoDocument>(record);
  }
  return {reply::item(request, answer)};
}

// With the TEMPLATE filter a document matches if it is a template linked to the given folder,
// whatever its own folderId; with DOCUMENT templates are left out; any other filter matches every
// document whose folderId is the given folder.
std::vector<ProtoQuery> docsByFolder(const RequestContext& context, const ProtoQuery& request) {
  document::ProtoDocumentsByFolderRequest wanted;
  if (!request.has_data() || !docUnpack(request.data(), &wanted)) {
    return {reply::error(request, kDocValidationFailed, "expected document.ProtoDocumentsByFolderRequest")};
  }
  const bool templates = wanted.filtertype() == document::TEMPLATE;
  return reply::collection<document::ProtoDocument>(context, request, kDocuments, [&](const QJsonObject& r) {
    const bool isTemplate = r.value("isTemplate").toBool();
    if (templates) {
      if (!isTemplate) return false;
      for (const auto& id : r.value("linkedRootFolderIds").toArray())
        if (id.toInteger() == wanted.folderid()) return true;
      return false;
    }
    if (isTemplate && wanted.filtertype() == document::DOCUMENT) return false;
    return r.value("folderId").toInteger() == wanted.folderid();
  });
}

// Walks up "parentId" from the document's folder to a folder without a parent. Example: a document
// in folder 7, whose parent 3 has parent 0, yields folder 3.
std::vector<ProtoQuery> docRootFolder(const RequestContext& context, const ProtoQuery& request) {
  const auto doc = context.store.find(context.tenantId, kDocuments, request.getid());
  if (!doc) return {reply::error(request, kDocNotFound, "Dokument nicht gefunden.")};
  auto folder = docFolderRecord(context, doc->value("folderId").toInteger());
  std::set<qint64> seen;
  // A missing parent ends the walk with no folder (answered as not found); a folder reached twice
  // ends it at that folder instead of looping.
  while (folder && folder->value("parentId").toInteger() != 0 && seen.insert(folder->value("id").toInteger()).second)
    folder = docFolderRecord(context, folder->value("parentId").toInteger());
  if (!folder) return {reply::error(request, kDocNotFound, "Ordner nicht gefunden.")};
  return {reply::item(request, docMessage<document::ProtoDocumentFolder>(*folder))};
}

// One item per root folder of the caller's tenant, marked linked if its id is in the document's
// "linkedRootFolderIds"; the document need not be a template, in which case every item is
// unlinked.
std::vector<ProtoQuery> docTemplateLinks(const RequestContext& context, const ProtoQuery& request) {
  const auto doc = context.store.find(context.tenantId, kDocuments, request.getid());
  if (!doc) return {reply::error(request, kDocNotFound, "Vorlage nicht gefunden.")};
  std::set<qint64> linked;
  for (const auto& id : doc->value("linkedRootFolderIds").toArray()) linked.insert(id.toInteger());
  std::vector<ProtoQuery> items;
  for (const auto& value : context.store.records(context.tenantId, kFolders)) {
    const QJsonObject folder = value.toObject();
    if (folder.value("parentId").toInteger() != 0) continue;
    document::ProtoTemplateRootFolderLinkOption option;
    option.set_rootfolderid(folder.value("id").toInt());
    option.set_rootfoldername(folder.value("name").toString().toStdString());
    option.set_linked(linked.count(option.rootfolderid()) != 0);
    items.push_back(reply::item(request, option));
  }
  return items;
}

// The tenant's folders, then the root folders other tenants share with it: the real server lists
// a shared root folder (with its owner's tenant id and name) among the folders of every tenant it
// is shared with.
std::vector<ProtoQuery> docFoldersByTenant(const RequestContext& context, const ProtoQuery& request) {
  // The caller's own folders come first, in the order the collection helper gives them.
  std::vector<ProtoQuery> items = reply::collection<document::ProtoDocumentFolder>(context, request, kFolders);
  // Every other tenant is scanned for share options that name the caller's tenant.
  for (const int owner : context.store.tenantIds()) {
    if (owner == context.tenantId) continue;
    for (const auto& value : context.store.records(owner, kShares)) {
      const QJsonObject share = value.toObject();
      // Only options that target the caller and have "shared" set count.
      if (share.value("tenantId").toInteger() != context.tenantId || !share.value("shared").toBool()) continue;
      const auto folder = context.store.find(owner, kFolders, share.value("rootDocumentFolderId").toInteger());
      // Only an existing root folder of the owner is listed; a share naming a subfolder or a
      // missing folder adds nothing.
      if (!folder || folder->value("parentId").toInteger() != 0) continue;
      document::ProtoDocumentFolder message;
      // A folder record that does not convert is skipped rather than failing the whole list.
      if (reply::fromJson(*folder, &message)) items.push_back(reply::item(request, message));
    }
  }
  return items;
}

// Every operation needs an existing document of the caller's tenant, so this command cannot add
// documents; new documents arrive through the upload ticket.
ProtoCommand docCommandDocument(const RequestContext& context, const ProtoCommand& request) {
  document::ProtoDocument doc;
  if (!request.has_data() || !docUnpack(request.data(), &doc)) {
    return reply::error(request, kDocValidationFailed, "expected document.ProtoDocument");
  }
  const auto stored = context.store.find(context.tenantId, kDocuments, doc.id());
  if (!stored) return reply::error(request, kDocNotFound, "Dokument nicht gefunden.");
  switch (request.operation()) {
    case communicator::CRUD_DELETE:
      context.store.remove(context.tenantId, kDocuments, doc.id());
      // The answer is the record as it was before removal.
      return reply::command(request, docMessage<document::ProtoDocument>(*stored));
    case communicator::CRUD_COPY: {
      // The message's fields override the stored ones, so a copy can be given another name or
      // folderId in the same request.
      QJsonObject copy = docMerged(stored, doc);
      copy.insert("id", 0);
      copy.insert("createdDate", QString::number(docNow()));
      // A copy starts unchanged, with only its creation date.
      copy.remove("changedDate");
      const QJsonObject added = context.store.upsert(context.tenantId, kDocuments, copy);
      // The source's bytes are seeded first and then stored under the copy's new id, so the copy
      // downloads on its own.
      docEnsureFileContent(context, doc.id());
      if (const auto bytes = context.files.content(doc.id()))
        context.files.setContent(added.value("id").toInteger(), *bytes);
      return reply::command(request, docMessage<document::ProtoDocument>(added));
    }
    default: {
      // Any operation other than delete and copy is treated as an update of the stored record.
      QJsonObject record = docMerged(stored, doc);
      record.insert("changedDate", QString::number(docNow()));
      record.insert("changedUserId", context.userId);
      record.insert("changedUserName", context.userName);
      return reply::command(request,
                            docMessage<document::ProtoDocument>(context.store.upsert(context.tenantId, kDocuments, record)));
    }
  }
}

// Creates a plain document from a template; the source must carry "isTemplate" and the target
// folder must exist in the caller's tenant.
ProtoCommand docCreateFromTemplate(const RequestContext& context, const ProtoCommand& request) {
  document::ProtoCreateDocumentFromTemplateRequest wanted;
  if (!request.has_data() || !docUnpack(request.data(), &wanted)) {
    return reply::error(request, kDocValidationFailed, "expected document.ProtoCreateDocumentFromTemplateRequest");
  }
  const auto templ = context.store.find(context.tenantId, kDocuments, wanted.templatedocumentid());
  if (!templ || !templ->value("isTemplate").toBool()) return reply::error(request, kDocNotFound, "Vorlage nicht gefunden.");
  if (!docFolderRecord(context, wanted.targetfolderid())) return reply::error(request, kDocNotFound, "Ordner nicht gefunden.");
  QJsonObject record = *templ;
  // Template-only keys are dropped so that the new document is a plain document in the target
  // folder rather than another template.
  record.remove("isTemplate");
  record.remove("linkedRootFolderIds");
  record.remove("changedDate");
  record.insert("id", 0);
  record.insert("name", QString::fromStdString(wanted.documentname()));
  record.insert("folderId", wanted.targetfolderid());
  record.insert("documentTenantId", context.tenantId);
  record.insert("createdDate", QString::number(docNow()));
  record.insert("createdUserId", context.userId);
  record.insert("createdUserName", context.userName);
  // "origId" keeps the id of the template the document came from.
  record.insert("origId", wanted.templatedocumentid());
  const QJsonObject added = context.store.upsert(context.tenantId, kDocuments, record);
  // The template's bytes are copied to the new document's id, as for a copied document.
  docEnsureFileContent(context, wanted.templatedocumentid());
  if (const auto bytes = context.files.content(wanted.templatedocumentid()))
    context.files.setContent(added.value("id").toInteger(), *bytes);
  return reply::command(request, docMessage<document::ProtoDocument>(added));
}

// Replaces the template's whole list of linked root folders and marks the document as a template
// even if it was none; an empty list leaves a template linked nowhere.
ProtoCommand docSetTemplateLinks(const RequestContext& context, const ProtoCommand& request) {
  document::ProtoSetTemplateRootFolderLinksRequest wanted;
  if (!request.has_data() || !docUnpack(request.data(), &wanted)) {
    return reply::error(request, kDocValidationFailed, "expected document.ProtoSetTemplateRootFolderLinksRequest");
  }
  auto templ = context.store.find(context.tenantId, kDocuments, wanted.templatedocumentid());
  if (!templ) return reply::error(request, kDocNotFound, "Vorlage nicht gefunden.");
  QJsonArray ids;
  for (int id : wanted.rootfolderids()) ids.append(id);
  templ->insert("isTemplate", true);
  templ->insert("linkedRootFolderIds", ids);
  context.store.upsert(context.tenantId, kDocuments, *templ);
  // The reply echoes the request rather than the stored record.
  return reply::command(request, wanted);
}

// ---- folders and rights ----

// The folder's entries of `collection` for every candidate of `candidates` (an empty entry for a
// candidate without one), then the entries of subjects that are no candidates.
template <typename M>
std::vector<ProtoQuery> docRightsList(const RequestContext& context, const ProtoQuery& request,
                                      const QString& collection, const QString& candidates,
                                      const char* subjectKey) {
  // Every entry of this folder in the rights collection, in store order.
  std::vector<QJsonObject> entries;
  for (const auto& value : context.store.records(context.tenantId, collection)) {
    const QJsonObject r = value.toObject();
    if (r.value("folderId").toInteger() == request.getid()) entries.push_back(r);
  }
  std::vector<ProtoQuery> items;
  std::set<qint64> listed;
  const auto add = [&](const QJsonObject& record) {
    M message;
    if (reply::fromJson(record, &message)) items.push_back(reply::item(request, message));
  };
  // Candidates are listed in the store's order, each once, whether or not it has an entry on the
  // folder.
  for (const auto& value : context.store.records(context.tenantId, candidates)) {
    QJsonObject candidate = value.toObject();
    const qint64 subject = candidate.value(subjectKey).toInteger();
    listed.insert(subject);
    // The first entry for the candidate's subject is the one listed.
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const QJsonObject& r) {
      return r.value(subjectKey).toInteger() == subject;
    });
    if (entry != entries.end()) {
      add(*entry);
      continue;
    }
    // A candidate without an entry is listed as an empty right (ordnerRightId 0, right 0) on this
    // folder. Example: users 1 and 2 with entries for 2 and 9 list an empty right for 1, then 2's
    // entry, then 9's entry.
    candidate.insert("ordnerRightId", 0);
    candidate.insert("folderId", request.getid());
    candidate.insert("right", 0);
    add(candidate);
  }
  // Entries of subjects missing from the candidate list still appear, after all candidates.
  for (const QJsonObject& entry : entries)
    if (!listed.count(entry.value(subjectKey).toInteger())) add(entry);
  return items;
}

// Adds, deletes or updates a folder of the caller's tenant; each result is pushed to the tenant's
// live stream before the caller gets its reply.
ProtoCommand docCommandFolder(const RequestContext& context, const ProtoCommand& request) {
  document::ProtoDocumentFolder folder;
  if (!request.has_data() || !docUnpack(request.data(), &folder)) {
    return reply::error(request, kDocValidationFailed, "expected document.ProtoDocumentFolder");
  }
  document::ProtoDocumentFolder answer;
  if (request.operation() == communicator::CRUD_ADD) {
    QJsonObject record = reply::toJson(folder);
    record.insert("id", 0);
    record.insert("tenantId", context.tenantId);
    record.insert("right", 2);
    reply::fromJson(context.store.upsert(context.tenantId, kFolders, record), &answer);
  } else {
    const auto stored = docFolderRecord(context, folder.id());
    if (!stored) return reply::error(request, kDocNotFound, "Ordner nicht gefunden.");
    if (request.operation() == communicator::CRUD_DELETE) {
      // Descendants go first, then the folder itself; documents and rights entries that name these
      // folders are not touched.
      for (qint64 child : docDescendants(context, folder.id())) context.store.remove(context.tenantId, kFolders, child);
      context.store.remove(context.tenantId, kFolders, folder.id());
      // The delete answer is the folder as it was stored.
      answer = docMessage<document::ProtoDocumentFolder>(*stored);
    } else {
      QJsonObject record = docMerged(stored, folder);
      // An update without a parent makes the folder a root: the walks in this file read a missing
      // "parentId" as 0.
      if (!folder.has_parentid()) record.remove("parentId");
      reply::fromJson(context.store.upsert(context.tenantId, kFolders, record), &answer);
    }
  }
  // The push carries the same operation and folder message as the reply.
  reply::pushToTenant(context, communicator::DOC_COMMAND_DOCUMENT_FOLDER, request.operation(), answer);
  return reply::command(request, answer);
}

// Handles one folder right entry of type M in `collection`, identified by "ordnerRightId";
// subjectKey names the user or role field used to find duplicates on add.
template <typename M>
ProtoCommand docCommandRight(const RequestContext& context, const ProtoCommand& request,
                             const QString& collection, communicator::ProtoAction action,
                             const char* subjectKey) {
  M entry;
  if (!request.has_data() || !docUnpack(request.data(), &entry)) {
    // The error message names M's full protobuf type.
    return reply::error(request, kDocValidationFailed, "expected " + M::descriptor()->full_name());
  }
  // The answer starts as the request's entry, which is what a delete echoes back.
  M answer = entry;
  if (request.operation() == communicator::CRUD_DELETE) {
    // Deletion goes by ordnerRightId; if no entry has it, nothing is pushed and the caller gets
    // not found.
    if (!context.store.remove(context.tenantId, collection, entry.ordnerrightid(), "ordnerRightId"))
      return reply::error(request, kDocNotFound, "Recht nicht gefunden.");
  } else {
    if (request.operation() == communicator::CRUD_ADD) {
      // One entry per subject and folder: adding again changes the existing entry.
      const QJsonObject wanted = reply::toJson(entry);
      // Reset so that an add with no matching entry creates a new one whatever id the client sent;
      // a match takes its id, so the upsert overwrites it (with several matches the last one
      // wins).
      entry.set_ordnerrightid(0);
      for (const auto& value : context.store.records(context.tenantId, collection)) {
        const QJsonObject r = value.toObject();
        if (r.value("folderId").toInteger() == wanted.value("folderId").toInteger() &&
            r.value(subjectKey).toInteger() == wanted.value(subjectKey).toInteger())
          entry.set_ordnerrightid(static_cast<int>(r.value("ordnerRightId").toInteger()));
      }
    }
    // Updates use the client's ordnerRightId as it is; the stored record is converted back into
    // the answer.
    reply::fromJson(context.store.upsert(context.tenantId, collection, reply::toJson(entry), "ordnerRightId"), &answer);
  }
  reply::pushToTenant(context, action, request.operation(), answer);
  return reply::command(request, answer);
}

// Copies the folder's right entries onto every descendant folder, overwriting a descendant's entry
// for the same subject or adding one.
ProtoCommand docPropagate(const RequestContext& context, const ProtoCommand& request) {
  document::ProtoPropagateRightsRequest wanted;
  if (!request.has_data() || !docUnpack(request.data(), &wanted)) {
    return reply::error(request, kDocValidationFailed, "expected document.ProtoPropagateRightsRequest");
  }
  if (!docFolderRecord(context, wanted.folderid())) return reply::error(request, kDocNotFound, "Ordner nicht gefunden.");
  const std::set<qint64> users(wanted.userids().begin(), wanted.userids().end());
  const std::set<qint64> roles(wanted.profileids().begin(), wanted.profileids().end());
  const auto children = docDescendants(context, wanted.folderid());
  document::ProtoPropagateRightsResult result;
  // Counts all descendants, even when no entries end up copied.
  result.set_affectedchildren(static_cast<int>(children.size()));
  const auto copyRights = [&](const QString& collection, const char* subjectKey, const std::set<qint64>& chosen) {
    int updated = 0;
    std::vector<QJsonObject> source;
    for (const auto& value : context.store.records(context.tenantId, collection)) {
      const QJsonObject r = value.toObject();
      // With overwriteAll every entry of the folder is copied; otherwise only the entries of the
      // chosen users or roles.
      if (r.value("folderId").toInteger() == wanted.folderid() &&
          (wanted.overwriteall() || chosen.count(r.value(subjectKey).toInteger())))
        source.push_back(r);
    }
    // The count is one per descendant and source entry: 3 descendants and 2 chosen user entries
    // give 6 updated user entries.
    for (qint64 child : children) {
      // Each source entry is copied by value, so rewriting its folder and id for one child leaves
      // it intact for the next.
      for (QJsonObject r : source) {
        qint64 existing = 0;
        for (const auto& value : context.store.records(context.tenantId, collection)) {
          const QJsonObject o = value.toObject();
          // Subjects are compared as JSON values here, while the source selection above compares
          // integers.
          if (o.value("folderId").toInteger() == child && o.value(subjectKey) == r.value(subjectKey))
            existing = o.value("ordnerRightId").toInteger();
        }
        // 0 makes the upsert add a new entry; a found id overwrites the child's existing entry.
        r.insert("ordnerRightId", existing);
        r.insert("folderId", child);
        context.store.upsert(context.tenantId, collection, r, "ordnerRightId");
        ++updated;
      }
    }
    return updated;
  };
  result.set_updateduserentries(copyRights(kUserRights, "userId", users));
  result.set_updatedroleentries(copyRights(kRoleRights, "profileId", roles));
  // Changed folders are listed in the walk's breadth-first order.
  for (qint64 child : children) result.add_changedfolderids(static_cast<int>(child));
  // Pushed as an update whatever operation the request carried.
  reply::pushToTenant(context, communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT, communicator::CRUD_UPDATE, result);
  return reply::command(request, result);
}

// Only changes an existing share option of the caller's tenant, the first one with the target
// tenant and root folder; no option is ever created here.
ProtoCommand docShareOption(const RequestContext& context, const ProtoCommand& request) {
  document::ProtoSetTenantDocumentFolderShareRequest wanted;
  if (!request.has_data() || !docUnpack(request.data(), &wanted)) {
    return reply::error(request, kDocValidationFailed, "expected document.ProtoSetTenantDocumentFolderShareRequest");
  }
  for (const auto& value : context.store.records(context.tenantId, kShares)) {
    QJsonObject r = value.toObject();
    if (r.value("tenantId").toInteger() != wanted.targettenantid() ||
        r.value("rootDocumentFolderId").toInteger() != wanted.rootdocumentfolderid())
      continue;
    r.insert("shared", wanted.shared());
    context.store.upsert(context.tenantId, kShares, r);
    return reply::command(request, docMessage<document::ProtoTenantDocumentFolderShareOption>(r));
  }
  return reply::error(request, kDocNotFound, "Freigabe-Option nicht gefunden.");
}

}  // namespace

// Query handlers may answer with several items, command handlers with one reply; the rights
// queries and commands are lambdas that bind the collection, candidate list and subject key to the
// shared templates.
void registerDocumentActions(ActionRegistry& registry) {
  registry.onQuery(communicator::DOC_QUERY_DOWNLOAD_TICKET, docDownloadTicket);
  registry.onQuery(communicator::DOC_QUERY_PREVIEW_TICKET, docDownloadTicket);
  registry.onQuery(communicator::DOC_QUERY_UPLOAD_TICKET, docUploadTicket);
  registry.onQuery(communicator::DOC_QUERY_ROOT_FOLDER_BY_DOCUMENT_ID, docRootFolder);
  registry.onQuery(communicator::DOC_QUERY_DOCUMENT_BY_ID, docById);
  registry.onQuery(communicator::DOC_QUERY_DOCUMENTS_BY_IDS, docsByIds);
  registry.onQuery(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, docFoldersByTenant);
  registry.onQuery(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER, docsByFolder);
  registry.onQuery(
      communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS, [](const RequestContext& c, const ProtoQuery& r) {
        return docRightsList<document::ProtoFolderUserRight>(c, r, kUserRights, kRightUsers, "userId");
      });
  registry.onQuery(
      communicator::DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS, [](const RequestContext& c, const ProtoQuery& r) {
        return docRightsList<document::ProtoFolderRoleRight>(c, r, kRoleRights, kRightRoles, "profileId");
      });
  registry.onQuery(communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS,
                   [](const RequestContext& c, const ProtoQuery& r) {
                     // Share options of the root folder named by the request id, taken from the
                     // caller's tenant only.
                     return reply::collection<document::ProtoTenantDocumentFolderShareOption>(
                         c, r, kShares,
                         [&](const QJsonObject& o) { return o.value("rootDocumentFolderId").toInteger() == r.getid(); });
                   });
  registry.onQuery(communicator::DOC_QUERY_STREAM_TEMPLATE_ROOT_FOLDER_LINKS, docTemplateLinks);
  registry.onCommand(communicator::DOC_COMMAND_DOCUMENT, docCommandDocument);
  registry.onCommand(communicator::DOC_COMMAND_DOCUMENT_FOLDER, docCommandFolder);
  registry.onCommand(communicator::DOC_COMMAND_FOLDER_USER_RIGHT,
                     [](const RequestContext& c, const ProtoCommand& r) {
                       return docCommandRight<document::ProtoFolderUserRight>(
                           c, r, kUserRights, communicator::DOC_COMMAND_FOLDER_USER_RIGHT, "userId");
                     });
  registry.onCommand(communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT,
                     [](const RequestContext& c, const ProtoCommand& r) {
                       return docCommandRight<document::ProtoFolderRoleRight>(
                           c, r, kRoleRights, communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT, "profileId");
                     });
  registry.onCommand(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT, docPropagate);
  registry.onCommand(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION, docShareOption);
  registry.onCommand(communicator::DOC_COMMAND_SET_TEMPLATE_ROOT_FOLDER_LINKS, docSetTemplateLinks);
  registry.onCommand(communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE, docCreateFromTemplate);
}

}  // namespace velmora::fake
