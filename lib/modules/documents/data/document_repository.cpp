/*
 * Loads and changes document folders, documents, folder rights, root-folder sharing and template
 * links through the gRPC gateway, and moves file bodies over HTTP through the routed client. Each
 * gateway call runs inside repo::guarded with a DocumentRepository/<operation> failure log and a
 * German fallback text, turns a set error that isError accepts into a failure, and otherwise maps
 * the answer's Any payload through DocumentMapper. Every transfer first asks the gateway for a
 * ticket in requestTicket and accepts its endpoint only when transferUrl places it on the
 * configured file service. Downloads then go through receiveBody, which paces reading between the
 * window's thread and an optional Sha256Worker sink. Uploads go through uploadBody, which sends
 * via an UploadSend callback and reloads the stored document by the fileId the file service
 * returns.
 */
#include "modules/documents/data/document_repository.h"

#include <qcoro/qcoronetworkreply.h>

#include <qcoro/qcorofuture.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrlQuery>
#include <memory>
#include <stdexcept>
#include <unordered_set>

#include "core/data/repository_helpers.h"
#include "core/logging/app_logger.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/services/rest/routed_http_client.h"
#include "core/utils/beside_window.h"
#include "modules/documents/mappers/document_mapper.h"
#include "modules/documents/sync/file_hash.h"

namespace velmora {

namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;
using repo::guarded;
using repo::isError;
using repo::makeCommand;
using repo::makeQuery;

// "DocumentRepository/<operation>" logging "<operation> failed" with the given data.
repo::RepoCallLog docRepoFailureLog(const QString& operation, QVariantMap data) {
  // The source tag, the log message and the data are brace-initialized in that order, and the data
  // map is moved in, so callers can build a map once and hand it over without copying it.
  return {QStringLiteral("DocumentRepository/") + operation, operation + QStringLiteral(" failed"), std::move(data)};
}

// Takes the map by value, inserts one entry and returns the copy, so a base map such as
// repo::tenantData can be extended inline; inserting a key that is already present replaces its
// value.
QVariantMap docRepoWithData(QVariantMap data, const QString& key, const QVariant& value) {
  data.insert(key, value);
  return data;
}

// Tenant entries plus one id entry stored as qlonglong, so the full 64-bit id survives in the log
// data; docRepoIdData(7, "folderId", 42) gives the tenant entries plus folderId=42.
QVariantMap docRepoIdData(int64_t tenantId, const QString& key, int64_t id) {
  return docRepoWithData(repo::tenantData(tenantId), key, QVariant::fromValue<qlonglong>(id));
}

// Gives the enum's name, such as CRUD_UPDATE, for log data instead of its raw number; the
// generated protobuf function returns an empty string for a value the enum does not define.
QString docRepoOperationName(communicator::ProtoOperation operation) {
  return QString::fromStdString(communicator::ProtoOperation_Name(operation));
}

// A query envelope whose getId is set.
template <typename Message>
ProtoQuery docRepoQueryById(communicator::ProtoAction action, int64_t id, const Message& payload) {
  // makeQuery packs the payload as the query's data, and getId carries the id on the envelope,
  // converted by wireId; most callers pass an empty message of the expected type, while
  // uploadBody's reload passes one whose id is set as well.
  ProtoQuery query = makeQuery(action, payload);
  query.set_getid(DocumentMapper::wireId(id));
  return query;
}

// An Any counts as present when either its type URL or its bytes are non-empty; a
// default-constructed Any, which is what an answer without data holds, has both empty and counts
// as absent.
bool docRepoHasPayload(const google::protobuf::Any& any) { return !any.type_url().empty() || !any.value().empty(); }

// A transfer that got no HTTP answer at all (refused, reset, time-out). The text names the kind
// of failure only: transfer addresses carry the ticket and stay out of logs.
[[noreturn]] void docRepoThrowTransportFailure(QNetworkReply* reply, const char* what) {
  // valueToKey gives the enumerator's name, for example ConnectionRefusedError, or null for a
  // value outside the enum, which is why "unknown" is the fallback; only that name goes into the
  // message, never the reply's URL.
  const char* kind = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
  throw std::runtime_error(std::string(what) + ": " + (kind ? kind : "unknown"));
}

// The reply goes with the frame that awaits it: nothing of it calls back into that frame after.
// The failure of one result as a result of another kind, unreachable or not as it was.
template <typename T, typename U>
RepoResult<T> docRepoFailureOf(const RepoResult<U>& result) {
  // An unreachable result stays unreachable and keeps its message, or an empty one; any other
  // failure keeps its ProtoError. Every caller in this file reaches this only after isFailure() is
  // true, so the value type can change without losing the kind of failure.
  if (result.isUnreachable()) return RepoResult<T>::unreachable(result.message().value_or(QString()));
  return RepoResult<T>::failure(*result.error());
}

// The received body the network side may hand the window's thread before it waits for it.
constexpr qint64 kDocRepoReadBuffer = 1LL << 20;

// Bodies up to this size are read whole when their upload starts instead of being streamed.
constexpr qint64 kDocRepoSmallBody = 256 * 1024;

// Deleter for the unique_ptr that owns each transfer reply. Whichever way the coroutine frame
// ends, whether by co_return, a throw or destruction, the reply stops feeding readyRead handlers
// that capture frame locals, any unfinished transfer is stopped, and the object is deleted later
// from the event loop rather than during the frame's teardown.
struct DocRepoReplyDeleter {
  void operator()(QNetworkReply* reply) const {
    // Only the body's reader points into the frame; what keeps an upload's device alive stays.
    QObject::disconnect(reply, &QNetworkReply::readyRead, nullptr, nullptr);
    // Only a transfer still in progress is aborted, so the network side stops sending or receiving
    // for a frame that no longer exists; a finished reply is left as it is.
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
  }
};

// A transfer request: routing headers and no redirects followed (a redirect is an answer like
// any other, and its status decides).
QNetworkRequest docRepoTransferRequest(const QUrl& url, const QString& trackName) {
  // With ManualRedirectPolicy a 3xx answer comes back as the reply itself, and both transfer paths
  // then fail it because they accept status 200 only.
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // The track name from the transfer config and the build's kReleaseId go along as headers on
  // every transfer; withRoutingQuery puts the same two values into query items for addresses that
  // are handed out rather than requested here.
  request.setRawHeader("X-Track", trackName.toUtf8());
  request.setRawHeader("X-Release-Id", DocumentRepository::kReleaseId);
  return request;
}

// The whole body of a device no larger than kDocRepoSmallBody, read in one go; none when the
// body is larger, sequential or did not read as exactly its size (the device is then back at
// its start).
std::optional<QByteArray> docRepoSmallBody(QIODevice& body) {
  // These checks come before any read: a sequential device has no reliable size, and a device not
  // at its start would give only part of the body. A 300 KiB file, for example, exceeds the 256
  // KiB bound and is left to stream.
  const qint64 size = body.size();
  if (body.isSequential() || size > kDocRepoSmallBody || body.pos() != 0) return std::nullopt;
  // Both conditions must hold: the read returned exactly the size measured before, and the device
  // reports its end, so a file that grew after size() was taken is not sent cut off.
  QByteArray bytes = body.read(size);
  if (bytes.size() == size && body.atEnd()) return bytes;
  // Back to position 0, so the streaming path sends the body from its first byte rather than from
  // wherever the failed read stopped.
  body.reset();
  return std::nullopt;
}

}  // namespace

// requestTicket's result is a server error, an endpoint path with its length, or neither. An
// answer without payload leaves error unset, endpoint empty and contentLength 0, and every caller
// turns the empty endpoint into its own invalid-ticket text.
struct DocumentRepository::TicketOutcome {
  std::optional<communicator::ProtoError> error;  // the server's error, unchanged
  QString endpoint;                               // empty: the ticket names none
  qint64 contentLength = 0;                       // the file's length when the ticket names it
};

// The gateway and the HTTP client are shared with other owners; transfer_ supplies restBaseUrl and
// trackName to every transfer and address method below.
DocumentRepository::DocumentRepository(std::shared_ptr<GrpcGatewayService> gateway,
                                       std::shared_ptr<RoutedHttpClient> http, DocumentTransferConfig transfer)
    : gateway_(std::move(gateway)), http_(std::move(http)), transfer_(std::move(transfer)) {}

// ---------------------------------------------------------------------------------------------
// Folders and documents

QCoro::Task<RepoResult<std::vector<DocumentFolder>>> DocumentRepository::queryStreamDocumentFoldersByTenantAsync(
    int64_t tenantId) {
  // Both folder queries send the same stream action and differ only in the mapper applied to each
  // folder, which queryFoldersByTenant takes as a plain function pointer.
  co_return co_await queryFoldersByTenant(tenantId, QStringLiteral("queryStreamDocumentFoldersByTenantAsync"),
                                          &DocumentMapper::mapDocumentFolder);
}

// Same stream as queryStreamDocumentFoldersByTenantAsync, mapped with mapDocumentFolderPlace; the
// op name keeps the two apart in the failure log.
QCoro::Task<RepoResult<std::vector<DocumentFolder>>> DocumentRepository::queryDocumentFolderPlacesByTenant(
    int64_t tenantId) {
  co_return co_await queryFoldersByTenant(tenantId, QStringLiteral("queryDocumentFolderPlacesByTenant"),
                                          &DocumentMapper::mapDocumentFolderPlace);
}

// op names the caller in the failure log only. The payload is an empty folder message, so only the
// action and the tenant select what the server sends.
QCoro::Task<RepoResult<std::vector<DocumentFolder>>> DocumentRepository::queryFoldersByTenant(
    int64_t tenantId, QString op, DocumentFolder (*map)(const document::ProtoDocumentFolder&)) {
  co_return co_await guarded<std::vector<DocumentFolder>>(
      docRepoFailureLog(op, repo::tenantData(tenantId)), QStringLiteral("Dokumentordner konnten nicht geladen werden."),
      [&]() -> QCoro::Task<RepoResult<std::vector<DocumentFolder>>> {
        // readList receives the gateway, the query, the tenant and map, and each
        // ProtoDocumentFolder it reads is turned into a DocumentFolder by map.
        co_return co_await repo::readList<DocumentFolder, document::ProtoDocumentFolder>(
            *gateway_, makeQuery(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, document::ProtoDocumentFolder()),
            tenantId, map);
      });
}

// Documents and templates come from the same folder stream; the filter type sent with the request
// (DOCUMENT here, TEMPLATE for templates) is what tells them apart.
QCoro::Task<RepoResult<std::vector<DocumentModel>>> DocumentRepository::queryDocumentsByFolder(int64_t tenantId,
                                                                                               int64_t folderId) {
  co_return co_await queryStreamDocumentsByDocumentFolderId(tenantId, folderId, document::DOCUMENT);
}

QCoro::Task<RepoResult<std::vector<DocumentModel>>> DocumentRepository::queryTemplatesByRootFolder(
    int64_t tenantId, int64_t rootFolderId) {
  co_return co_await queryStreamDocumentsByDocumentFolderId(tenantId, rootFolderId, document::TEMPLATE);
}

QCoro::Task<RepoResult<std::vector<DocumentModel>>> DocumentRepository::queryStreamDocumentsByDocumentFolderId(
    int64_t tenantId, int64_t folderId, document::ProtoDocumentFilterType filterType) {
  const QString op = QStringLiteral("queryStreamDocumentsByDocumentFolderId");
  QVariantMap data = docRepoIdData(tenantId, QStringLiteral("folderId"), folderId);
  // The filter is logged by its enum name, such as "TEMPLATE", next to the tenant and folderId, so
  // a failed template load can be told apart from a failed document load.
  data.insert(QStringLiteral("filterType"), QString::fromStdString(document::ProtoDocumentFilterType_Name(filterType)));
  co_return co_await guarded<std::vector<DocumentModel>>(
      docRepoFailureLog(op, data), QStringLiteral("Dokumente konnten nicht geladen werden."),
      [&]() -> QCoro::Task<RepoResult<std::vector<DocumentModel>>> {
        document::ProtoDocumentsByFolderRequest request;
        request.set_folderid(DocumentMapper::wireId(folderId));
        request.set_filtertype(filterType);
        // The mapper here is tryMapDocument rather than mapDocument, the same choice
        // queryDocumentsByIds makes where it visibly skips documents that do not map.
        co_return co_await repo::readList<DocumentModel, document::ProtoDocument>(
            *gateway_, makeQuery(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER, request), tenantId,
            [](const document::ProtoDocument& m) { return DocumentMapper::tryMapDocument(m); });
      });
}

QCoro::Task<RepoResult<DocumentModel>> DocumentRepository::queryDocumentById(int64_t tenantId, int64_t documentId) {
  using Result = RepoResult<DocumentModel>;
  co_return co_await guarded<DocumentModel>(
      docRepoFailureLog(QStringLiteral("queryDocumentById"), docRepoIdData(tenantId, QStringLiteral("documentId"), documentId)),
      QStringLiteral("Das Dokument konnte nicht geladen werden."), [&]() -> QCoro::Task<Result> {
        // The document id travels as getId on an empty ProtoDocument payload.
        const ProtoQuery response = co_await gateway_->query(
            docRepoQueryById(communicator::DOC_QUERY_DOCUMENT_BY_ID, documentId, document::ProtoDocument()), tenantId);
        // An error counts only when it is set and isError accepts it. Any other answer is unpacked
        // as a document without a payload check, unlike queryRootFolderByDocumentId, which fails
        // on an empty payload.
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        co_return Result::success(
            DocumentMapper::mapDocument(proto::unpack<document::ProtoDocument>(response.data())));
      });
}

QCoro::Task<RepoResult<std::vector<DocumentModel>>> DocumentRepository::queryDocumentsByIds(
    int64_t tenantId, std::vector<int64_t> documentIds) {
  using Result = RepoResult<std::vector<DocumentModel>>;
  document::ProtoDocumentsByIdsRequest request;
  // seen and sentIds together drop ids that are zero, negative or already seen, keeping input
  // order; {5, 0, 5, -3, 8} sends 5 and 8.
  std::unordered_set<int64_t> seen;
  QVariantList sentIds;
  for (const int64_t id : documentIds) {
    if (id <= 0 || !seen.insert(id).second) continue;
    sentIds.push_back(QVariant::fromValue<qlonglong>(id));
  }
  // When no valid id is left, the result is success with an empty list, reached with no gateway
  // call and no log.
  if (sentIds.isEmpty()) co_return Result::success({});
  co_return co_await guarded<std::vector<DocumentModel>>(
      docRepoFailureLog(QStringLiteral("queryDocumentsByIds"),
                 docRepoWithData(repo::tenantData(tenantId), QStringLiteral("documentIds"), sentIds)),
      QStringLiteral("Dokumente konnten nicht geladen werden."), [&]() -> QCoro::Task<Result> {
        // The cleaned ids fill the request inside the guarded call; the same list is what the
        // failure log shows as documentIds.
        for (const QVariant& id : sentIds) request.add_documentids(DocumentMapper::wireId(id.toLongLong()));
        const ProtoQuery response =
            co_await gateway_->query(makeQuery(communicator::DOC_QUERY_DOCUMENTS_BY_IDS, request), tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        // An answer without payload means none were found: success with an empty list, not a
        // failure.
        if (!response.has_data() || !docRepoHasPayload(response.data())) co_return Result::success({});
        const auto answer = proto::unpack<document::ProtoDocumentsByIdsResponse>(response.data());
        std::vector<DocumentModel> documents;
        documents.reserve(answer.documents_size());
        for (const auto& m : answer.documents()) {
          // Documents the mapper cannot turn into a model are left out, so the result can be
          // shorter than the list of ids sent, and its order is the order the server answered in.
          if (auto document = DocumentMapper::tryMapDocument(m)) documents.push_back(std::move(*document));
        }
        co_return Result::success(std::move(documents));
      });
}

QCoro::Task<RepoResult<DocumentFolder>> DocumentRepository::queryRootFolderByDocumentId(int64_t tenantId,
                                                                                       int64_t documentId) {
  using Result = RepoResult<DocumentFolder>;
  // One text serves both as guarded's fallback and as the failure when the server sends no folder,
  // so both cases show the user the same message.
  const QString failure = QStringLiteral("Root-Ordner konnte nicht geladen werden.");
  co_return co_await guarded<DocumentFolder>(
      docRepoFailureLog(QStringLiteral("queryRootFolderByDocumentId"),
                 docRepoIdData(tenantId, QStringLiteral("documentId"), documentId)),
      failure, [&]() -> QCoro::Task<Result> {
        // The document id goes as getId; the payload is an empty folder message of the type the
        // answer is unpacked into.
        const ProtoQuery response = co_await gateway_->query(
            docRepoQueryById(communicator::DOC_QUERY_ROOT_FOLDER_BY_DOCUMENT_ID, documentId, document::ProtoDocumentFolder()),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        if (!response.has_data() || !docRepoHasPayload(response.data())) co_return Result::failureMessage(failure);
        co_return Result::success(
            DocumentMapper::mapDocumentFolder(proto::unpack<document::ProtoDocumentFolder>(response.data())));
      });
}

// ---------------------------------------------------------------------------------------------
// Rights, sharing, templates

QCoro::Task<RepoResult<std::vector<DocumentFolderUserRights>>> DocumentRepository::queryStreamFolderUserRights(
    int64_t tenantId, int64_t folderId) {
  // Each rights or options stream below puts its one id into getId on an empty payload of the
  // streamed message type and maps every streamed item on its own.
  co_return co_await guarded<std::vector<DocumentFolderUserRights>>(
      docRepoFailureLog(QStringLiteral("queryStreamFolderUserRights"), docRepoIdData(tenantId, QStringLiteral("folderId"), folderId)),
      QStringLiteral("Die Ordner-Benutzerrechte konnten nicht geladen werden."),
      [&]() -> QCoro::Task<RepoResult<std::vector<DocumentFolderUserRights>>> {
        // The folder id is sent as getId, and the lambda wraps the mapper for the user-right
        // message type.
        co_return co_await repo::readList<DocumentFolderUserRights, document::ProtoFolderUserRight>(
            *gateway_,
            docRepoQueryById(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS, folderId, document::ProtoFolderUserRight()),
            tenantId,
            [](const document::ProtoFolderUserRight& m) { return DocumentMapper::mapDocumentFolderUserRights(m); });
      });
}

QCoro::Task<RepoResult<std::vector<DocumentFolderRoleRights>>> DocumentRepository::queryStreamFolderRoleRights(
    int64_t tenantId, int64_t folderId) {
  co_return co_await guarded<std::vector<DocumentFolderRoleRights>>(
      docRepoFailureLog(QStringLiteral("queryStreamFolderRoleRights"), docRepoIdData(tenantId, QStringLiteral("folderId"), folderId)),
      QStringLiteral("Fehler beim Laden der Rollen-Berechtigungen."),
      [&]() -> QCoro::Task<RepoResult<std::vector<DocumentFolderRoleRights>>> {
        // Same shape as the user-rights stream, with role rights and their own mapper and fallback
        // text.
        co_return co_await repo::readList<DocumentFolderRoleRights, document::ProtoFolderRoleRight>(
            *gateway_,
            docRepoQueryById(communicator::DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS, folderId, document::ProtoFolderRoleRight()),
            tenantId,
            [](const document::ProtoFolderRoleRight& m) { return DocumentMapper::mapDocumentFolderRoleRights(m); });
      });
}

QCoro::Task<RepoResult<std::vector<DocumentFolderRootTenantOptions>>>
DocumentRepository::queryStreamSharedRootTenantOptionsStream(int64_t tenantId, int64_t rootFolderId) {
  co_return co_await guarded<std::vector<DocumentFolderRootTenantOptions>>(
      docRepoFailureLog(QStringLiteral("queryStreamSharedRootTenantOptionsStream"),
                 docRepoIdData(tenantId, QStringLiteral("rootFolderId"), rootFolderId)),
      QStringLiteral("Fehler beim Laden der freigegebenen Root-Folder-Tenant-Optionen."),
      [&]() -> QCoro::Task<RepoResult<std::vector<DocumentFolderRootTenantOptions>>> {
        // getId carries the root folder id here, and each share option the stream yields becomes
        // one DocumentFolderRootTenantOptions.
        co_return co_await repo::readList<DocumentFolderRootTenantOptions,
                                          document::ProtoTenantDocumentFolderShareOption>(
            *gateway_,
            docRepoQueryById(communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS, rootFolderId,
                      document::ProtoTenantDocumentFolderShareOption()),
            tenantId, [](const document::ProtoTenantDocumentFolderShareOption& m) {
              return DocumentMapper::mapDocumentFolderRootTenantOptions(m);
            });
      });
}

QCoro::Task<RepoResult<std::vector<TemplateRootFolderAssignment>>>
DocumentRepository::queryStreamTemplateRootFolderLinks(int64_t tenantId, int64_t templateDocumentId) {
  co_return co_await guarded<std::vector<TemplateRootFolderAssignment>>(
      docRepoFailureLog(QStringLiteral("queryStreamTemplateRootFolderLinks"),
                 docRepoIdData(tenantId, QStringLiteral("templateDocumentId"), templateDocumentId)),
      QStringLiteral("Vorlagen-Verlinkungen konnten nicht geladen werden."),
      [&]() -> QCoro::Task<RepoResult<std::vector<TemplateRootFolderAssignment>>> {
        // getId carries the template document's id; each link option becomes one
        // TemplateRootFolderAssignment.
        co_return co_await repo::readList<TemplateRootFolderAssignment, document::ProtoTemplateRootFolderLinkOption>(
            *gateway_,
            docRepoQueryById(communicator::DOC_QUERY_STREAM_TEMPLATE_ROOT_FOLDER_LINKS, templateDocumentId,
                      document::ProtoTemplateRootFolderLinkOption()),
            tenantId,
            [](const document::ProtoTemplateRootFolderLinkOption& m) {
              return DocumentMapper::mapTemplateRootFolderLink(m);
            });
      });
}

// ---------------------------------------------------------------------------------------------
// Commands

QCoro::Task<RepoResult<DocumentModel>> DocumentRepository::commandDocument(int64_t tenantId, DocumentModel document,
                                                                           communicator::ProtoOperation operation,
                                                                           QString operationName_) {
  using Result = RepoResult<DocumentModel>;
  // The log names the document, its folder and the operation, so this single helper can serve
  // update, delete and copy; operationName_ keeps them apart as the log source.
  QVariantMap data = docRepoIdData(tenantId, QStringLiteral("documentId"), document.id);
  data.insert(QStringLiteral("folderId"), QVariant::fromValue<qlonglong>(document.folderId));
  data.insert(QStringLiteral("operation"), docRepoOperationName(operation));
  co_return co_await guarded<DocumentModel>(
      docRepoFailureLog(operationName_, data), QStringLiteral("Dokument konnte nicht verarbeitet werden."),
      [&]() -> QCoro::Task<Result> {
        // The whole model goes out through mapDocumentToProto with the caller's CRUD operation,
        // and the document in the answer is what the caller gets back.
        const ProtoCommand response = co_await gateway_->command(
            makeCommand(communicator::DOC_COMMAND_DOCUMENT, operation, DocumentMapper::mapDocumentToProto(document)),
            tenantId);
        // As in queryDocumentById, the answer's payload is unpacked without an emptiness check
        // once no error is set.
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        co_return Result::success(
            DocumentMapper::mapDocument(proto::unpack<document::ProtoDocument>(response.data())));
      });
}

// updateDocument, deleteDocument and copyDocument differ only in the operation and the log name
// they pass to commandDocument.
QCoro::Task<RepoResult<DocumentModel>> DocumentRepository::updateDocument(int64_t tenantId, DocumentModel document) {
  co_return co_await commandDocument(tenantId, std::move(document), communicator::CRUD_UPDATE,
                                     QStringLiteral("updateDocument"));
}

QCoro::Task<RepoResult<DocumentModel>> DocumentRepository::deleteDocument(int64_t tenantId, DocumentModel document) {
  co_return co_await commandDocument(tenantId, std::move(document), communicator::CRUD_DELETE,
                                     QStringLiteral("deleteDocument"));
}

QCoro::Task<RepoResult<DocumentModel>> DocumentRepository::copyDocument(int64_t tenantId, DocumentModel document) {
  co_return co_await commandDocument(tenantId, std::move(document), communicator::CRUD_COPY,
                                     QStringLiteral("copyDocument"));
}

QCoro::Task<RepoResult<DocumentFolder>> DocumentRepository::commandFolder(int64_t tenantId, DocumentFolder folder,
                                                                          communicator::ProtoOperation operation,
                                                                          QString operationName_) {
  using Result = RepoResult<DocumentFolder>;
  QVariantMap data = docRepoIdData(tenantId, QStringLiteral("folderId"), folder.id);
  // A folder with no parentId, such as a root folder, is logged as parentId 0.
  data.insert(QStringLiteral("parentId"), QVariant::fromValue<qlonglong>(folder.parentId.value_or(0)));
  data.insert(QStringLiteral("operation"), docRepoOperationName(operation));
  co_return co_await guarded<DocumentFolder>(
      docRepoFailureLog(operationName_, data), QStringLiteral("Ordner konnte nicht gespeichert werden."),
      [&]() -> QCoro::Task<Result> {
        // The folder goes out through DocumentMapper::mapProtoDocumentFolder and the answer comes
        // back through mapDocumentFolder.
        const ProtoCommand response = co_await gateway_->command(
            makeCommand(communicator::DOC_COMMAND_DOCUMENT_FOLDER, operation,
                        DocumentMapper::mapProtoDocumentFolder(folder)),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        co_return Result::success(
            DocumentMapper::mapDocumentFolder(proto::unpack<document::ProtoDocumentFolder>(response.data())));
      });
}

// addFolder, updateFolder and deleteFolder differ only in the operation and the log name they pass
// to commandFolder.
QCoro::Task<RepoResult<DocumentFolder>> DocumentRepository::addFolder(int64_t tenantId, DocumentFolder folder) {
  co_return co_await commandFolder(tenantId, std::move(folder), communicator::CRUD_ADD, QStringLiteral("addFolder"));
}

QCoro::Task<RepoResult<DocumentFolder>> DocumentRepository::updateFolder(int64_t tenantId, DocumentFolder folder) {
  co_return co_await commandFolder(tenantId, std::move(folder), communicator::CRUD_UPDATE,
                                   QStringLiteral("updateFolder"));
}

QCoro::Task<RepoResult<DocumentFolder>> DocumentRepository::deleteFolder(int64_t tenantId, DocumentFolder folder) {
  co_return co_await commandFolder(tenantId, std::move(folder), communicator::CRUD_DELETE,
                                   QStringLiteral("deleteFolder"));
}

QCoro::Task<RepoResult<DocumentFolderUserRights>> DocumentRepository::commandFolderUserRight(
    int64_t tenantId, DocumentFolderUserRights rights, communicator::ProtoOperation operation) {
  using Result = RepoResult<DocumentFolderUserRights>;
  // Logged by folder, user and operation; the operation the caller chooses decides what the server
  // does with the right.
  QVariantMap data = docRepoIdData(tenantId, QStringLiteral("folderId"), rights.folderId);
  data.insert(QStringLiteral("userId"), QVariant::fromValue<qlonglong>(rights.userId));
  data.insert(QStringLiteral("operation"), docRepoOperationName(operation));
  co_return co_await guarded<DocumentFolderUserRights>(
      docRepoFailureLog(QStringLiteral("commandFolderUserRight"), data),
      QStringLiteral("Ordner-Benutzerrecht konnte nicht verarbeitet werden."), [&]() -> QCoro::Task<Result> {
        const ProtoCommand response = co_await gateway_->command(
            makeCommand(communicator::DOC_COMMAND_FOLDER_USER_RIGHT, operation,
                        DocumentMapper::mapDocumentFolderUserRightsToProto(rights)),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        // Unlike commandDocument, an answer without payload is a failure here, with its own
        // message, rather than an empty message being unpacked.
        if (!response.has_data() || !docRepoHasPayload(response.data()))
          co_return Result::failureMessage(QStringLiteral("Keine gültigen Daten vom Server erhalten."));
        co_return Result::success(DocumentMapper::mapDocumentFolderUserRights(
            proto::unpack<document::ProtoFolderUserRight>(response.data())));
      });
}

QCoro::Task<RepoResult<DocumentFolderRoleRights>> DocumentRepository::commandFolderRoleRight(
    int64_t tenantId, DocumentFolderRoleRights rights, communicator::ProtoOperation operation) {
  using Result = RepoResult<DocumentFolderRoleRights>;
  // Role rights are keyed by profileId where user rights use userId; the rest mirrors
  // commandFolderUserRight, including the failure on a missing payload.
  QVariantMap data = docRepoIdData(tenantId, QStringLiteral("folderId"), rights.folderId);
  data.insert(QStringLiteral("profileId"), QVariant::fromValue<qlonglong>(rights.profileId));
  data.insert(QStringLiteral("operation"), docRepoOperationName(operation));
  co_return co_await guarded<DocumentFolderRoleRights>(
      docRepoFailureLog(QStringLiteral("commandFolderRoleRight"), data),
      QStringLiteral("Ordner-Rollenrecht konnte nicht verarbeitet werden."), [&]() -> QCoro::Task<Result> {
        const ProtoCommand response = co_await gateway_->command(
            makeCommand(communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT, operation,
                        DocumentMapper::mapProtoFolderRoleRight(rights)),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        if (!response.has_data() || !docRepoHasPayload(response.data()))
          co_return Result::failureMessage(QStringLiteral("Keine gültigen Daten vom Server erhalten."));
        co_return Result::success(DocumentMapper::mapDocumentFolderRoleRights(
            proto::unpack<document::ProtoFolderRoleRight>(response.data())));
      });
}

QCoro::Task<RepoResult<DocumentPropagateRightsResult>> DocumentRepository::commandPropagateRights(
    int64_t tenantId, int64_t folderId, std::vector<int64_t> userIds, std::vector<int64_t> profileIds,
    bool overwriteAll) {
  using Result = RepoResult<DocumentPropagateRightsResult>;
  // Always sent as CRUD_UPDATE, which is also what the log shows; overwriteAll is logged, while
  // the two id lists are not.
  QVariantMap data = docRepoIdData(tenantId, QStringLiteral("folderId"), folderId);
  data.insert(QStringLiteral("overwriteAll"), overwriteAll);
  data.insert(QStringLiteral("operation"), docRepoOperationName(communicator::CRUD_UPDATE));
  co_return co_await guarded<DocumentPropagateRightsResult>(
      docRepoFailureLog(QStringLiteral("commandPropagateRights"), data),
      QStringLiteral("Propagation der Berechtigungen ist fehlgeschlagen."), [&]() -> QCoro::Task<Result> {
        document::ProtoPropagateRightsRequest request;
        request.set_folderid(DocumentMapper::wireId(folderId));
        // Ids go out as given, with no filter or deduplication, unlike queryDocumentsByIds; an
        // empty list is sent empty.
        for (const int64_t id : userIds) request.add_userids(DocumentMapper::wireId(id));
        for (const int64_t id : profileIds) request.add_profileids(DocumentMapper::wireId(id));
        request.set_overwriteall(overwriteAll);
        const ProtoCommand response = co_await gateway_->command(
            makeCommand(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT, communicator::CRUD_UPDATE, request),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        if (!response.has_data() || !docRepoHasPayload(response.data()))
          co_return Result::failureMessage(QStringLiteral("Keine gültige Antwort vom Server erhalten."));
        co_return Result::success(DocumentMapper::mapPropagateRightsResult(
            proto::unpack<document::ProtoPropagateRightsResult>(response.data())));
      });
}

// One place for the text of the empty-answer failure in commandSharedRootTenantOption.
QString DocumentRepository::emptyShareAnswerText() {
  return QStringLiteral("Leere Antwort vom Server beim Setzen der Freigabe.");
}

QCoro::Task<RepoResult<DocumentFolderRootTenantOptions>> DocumentRepository::commandSharedRootTenantOption(
    int64_t tenantId, int64_t targetTenantId, int64_t rootFolderId, bool shared) {
  using Result = RepoResult<DocumentFolderRootTenantOptions>;
  // Logged by root folder, target tenant and the requested shared flag, so a failed share and a
  // failed unshare can be told apart.
  QVariantMap data = docRepoIdData(tenantId, QStringLiteral("rootFolderId"), rootFolderId);
  data.insert(QStringLiteral("targetTenantId"), QVariant::fromValue<qlonglong>(targetTenantId));
  data.insert(QStringLiteral("shared"), shared);
  co_return co_await guarded<DocumentFolderRootTenantOptions>(
      docRepoFailureLog(QStringLiteral("commandSharedRootTenantOption"), data),
      QStringLiteral("Unerwarteter Fehler beim Setzen der Freigabe."), [&]() -> QCoro::Task<Result> {
        document::ProtoSetTenantDocumentFolderShareRequest request;
        request.set_targettenantid(DocumentMapper::wireId(targetTenantId));
        request.set_rootdocumentfolderid(DocumentMapper::wireId(rootFolderId));
        request.set_shared(shared);
        // applytoall is always false from here; the request names a single target tenant.
        request.set_applytoall(false);
        const ProtoCommand response = co_await gateway_->command(
            makeCommand(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION, communicator::CRUD_UPDATE,
                        request),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        // An answer without payload fails with emptyShareAnswerText rather than yielding a default
        // option.
        if (!response.has_data() || !docRepoHasPayload(response.data()))
          co_return Result::failureMessage(emptyShareAnswerText());
        co_return Result::success(DocumentMapper::mapDocumentFolderRootTenantOptions(
            proto::unpack<document::ProtoTenantDocumentFolderShareOption>(response.data())));
      });
}

QCoro::Task<RepoResult<bool>> DocumentRepository::commandSetTemplateRootFolderLinks(
    int64_t tenantId, int64_t templateDocumentId, std::vector<int64_t> rootFolderIds) {
  using Result = RepoResult<bool>;
  co_return co_await guarded<bool>(
      docRepoFailureLog(QStringLiteral("commandSetTemplateRootFolderLinks"),
                 docRepoIdData(tenantId, QStringLiteral("templateDocumentId"), templateDocumentId)),
      QStringLiteral("Vorlagen-Verlinkungen konnten nicht gespeichert werden."), [&]() -> QCoro::Task<Result> {
        document::ProtoSetTemplateRootFolderLinksRequest request;
        request.set_templatedocumentid(DocumentMapper::wireId(templateDocumentId));
        // The root folder ids go out as given, in order, and an empty list is sent empty.
        for (const int64_t id : rootFolderIds) request.add_rootfolderids(DocumentMapper::wireId(id));
        const ProtoCommand response = co_await gateway_->command(
            makeCommand(communicator::DOC_COMMAND_SET_TEMPLATE_ROOT_FOLDER_LINKS, communicator::CRUD_UPDATE, request),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        // The answer's payload is never read: any answer without an accepted error is a plain
        // success.
        co_return Result::successEmpty();
      });
}

QCoro::Task<RepoResult<DocumentModel>> DocumentRepository::commandCreateDocumentFromTemplate(
    int64_t tenantId, int64_t templateDocumentId, int64_t targetFolderId, QString documentName) {
  using Result = RepoResult<DocumentModel>;
  // Logged with the template and the target folder; the log source is
  // "createDocumentFromTemplate".
  QVariantMap data = docRepoIdData(tenantId, QStringLiteral("templateDocumentId"), templateDocumentId);
  data.insert(QStringLiteral("targetFolderId"), QVariant::fromValue<qlonglong>(targetFolderId));
  co_return co_await guarded<DocumentModel>(
      docRepoFailureLog(QStringLiteral("createDocumentFromTemplate"), data),
      QStringLiteral("Dokument konnte nicht aus Vorlage erstellt werden."), [&]() -> QCoro::Task<Result> {
        document::ProtoCreateDocumentFromTemplateRequest request;
        request.set_templatedocumentid(DocumentMapper::wireId(templateDocumentId));
        request.set_targetfolderid(DocumentMapper::wireId(targetFolderId));
        // toStdString gives UTF-8, so names with characters outside ASCII reach the server intact.
        request.set_documentname(documentName.toStdString());
        const ProtoCommand response = co_await gateway_->command(
            makeCommand(communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE, communicator::CRUD_ADD, request),
            tenantId);
        if (response.has_error() && isError(response.error())) co_return Result::failure(response.error());
        // The created document in the answer is unpacked and mapped without a payload check, as in
        // commandDocument.
        co_return Result::success(
            DocumentMapper::mapDocument(proto::unpack<document::ProtoDocument>(response.data())));
      });
}

// ---------------------------------------------------------------------------------------------
// File transfer

std::optional<QUrl> DocumentRepository::transferUrl(const QString& restBaseUrl, const QString& endpoint) {
  // Only an absolute path passes: "/t/1" is accepted, while "t/1" and anything starting with "//"
  // are refused before any URL is built.
  if (!endpoint.startsWith(QLatin1Char('/')) || endpoint.startsWith(QLatin1String("//"))) return std::nullopt;
  // Any backslash, control character or whitespace anywhere in the endpoint refuses it as a whole
  // rather than having it encoded.
  for (QChar c : endpoint) {
    if (c == QLatin1Char('\\') || c.category() == QChar::Other_Control || c.isSpace()) return std::nullopt;
  }
  // The endpoint is appended to the base as text and the joined string is parsed strictly; a base
  // that has a path keeps it in front of the endpoint.
  const QUrl base(restBaseUrl, QUrl::StrictMode);
  const QUrl url(restBaseUrl + endpoint, QUrl::StrictMode);
  // A base with no host, such as a relative or empty restBaseUrl, refuses every endpoint.
  if (!base.isValid() || !url.isValid() || base.host().isEmpty()) return std::nullopt;
  // Joining text could still move the authority, so the result's scheme, host and port must equal
  // the base's and it may carry no user info; port -1 on both sides, meaning none was given,
  // counts as equal.
  if (url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port() ||
      !url.userInfo().isEmpty()) {
    return std::nullopt;
  }
  return url;
}

QUrl DocumentRepository::withRoutingQuery(QUrl url, const QString& trackName) {
  // Existing track and releaseId items are removed first, so the address ends with exactly one of
  // each, holding the configured values; any other query items stay.
  QUrlQuery query(url);
  query.removeAllQueryItems(QStringLiteral("track"));
  query.removeAllQueryItems(QStringLiteral("releaseId"));
  query.addQueryItem(QStringLiteral("track"), trackName);
  query.addQueryItem(QStringLiteral("releaseId"), QString::fromLatin1(kReleaseId));
  url.setQuery(query);
  return url;
}

QCoro::Task<DocumentRepository::TicketOutcome> DocumentRepository::requestTicket(int64_t tenantId,
                                                                                 communicator::ProtoAction action,
                                                                                 int64_t getId,
                                                                                 document::ProtoDocument request,
                                                                                 GrpcCallOrder order) {
  // getId is the document id, 0 for a new upload, and request is the payload; order is handed to
  // the gateway unchanged.
  ProtoQuery ticketQuery = docRepoQueryById(action, getId, request);
  const ProtoQuery response = co_await gateway_->query(std::move(ticketQuery), tenantId, std::move(order));
  TicketOutcome outcome;
  // A server error takes precedence and leaves endpoint empty and contentLength 0.
  if (response.has_error() && isError(response.error())) {
    outcome.error = response.error();
    co_return outcome;
  }
  // Without a payload the outcome keeps its defaults, so callers see an empty endpoint.
  if (response.has_data() && docRepoHasPayload(response.data())) {
    const auto ticket = proto::unpack<document::ProtoTransferTicket>(response.data());
    outcome.endpoint = QString::fromStdString(ticket.endpoint());
    outcome.contentLength = ticket.contentlength();
  }
  co_return outcome;
}

QCoro::Task<RepoResult<DocumentRepository::TransferAddress>> DocumentRepository::ticketAddress(
    int64_t tenantId, int64_t documentId, communicator::ProtoAction action, QString operation,
    QString invalidText, QString failureText) {
  using Result = RepoResult<TransferAddress>;
  // Shared by download and preview addresses: action picks the ticket kind, operation names the
  // log source, invalidText covers both a missing and a refused endpoint, and failureText is
  // guarded's fallback.
  const QVariantMap data = docRepoIdData(tenantId, QStringLiteral("documentId"), documentId);
  co_return co_await guarded<TransferAddress>(
      docRepoFailureLog(operation, data), failureText, [&]() -> QCoro::Task<Result> {
        const TicketOutcome ticket =
            co_await requestTicket(tenantId, action, documentId, document::ProtoDocument());
        if (ticket.error) co_return Result::failure(*ticket.error);
        if (ticket.endpoint.isEmpty()) co_return Result::failureMessage(invalidText);
        const auto url = transferUrl(transfer_.restBaseUrl, ticket.endpoint);
        // A refused endpoint is logged with tenant and document only, never the endpoint itself,
        // and the caller sees the same text as for a missing endpoint.
        if (!url) {
          AppLogger::warning(
              QStringLiteral("Transfer ticket refused: endpoint is not a path on the file service"),
              LogArgs{data, QStringLiteral("DocumentRepository/") + operation});
          co_return Result::failureMessage(invalidText);
        }
        // Requests sent from this file carry the routing headers, but a handed-out address carries
        // the routing values as query items instead. It is fully encoded, and contentLength
        // travels with it so fetchFile can check the body's length later.
        co_return Result::success(TransferAddress{
            withRoutingQuery(*url, transfer_.trackName).toString(QUrl::FullyEncoded), ticket.contentLength});
      });
}

QCoro::Task<RepoResult<QString>> DocumentRepository::getDownloadUrl(int64_t tenantId, int64_t documentId) {
  // The ticket's task is created first and then moved into co_await.
  auto asking = ticketAddress(tenantId, documentId, communicator::DOC_QUERY_DOWNLOAD_TICKET,
                              QStringLiteral("getDownloadUrl"), QStringLiteral("Download-URL ungültig."),
                              QStringLiteral("Download-Link konnte nicht erstellt werden."));
  const RepoResult<TransferAddress> address = co_await std::move(asking);
  if (address.isFailure()) co_return docRepoFailureOf<QString>(address);
  // A success that carries no data becomes an empty string rather than a failure.
  co_return RepoResult<QString>::success(address.data() ? address.data()->address : QString());
}

QCoro::Task<RepoResult<QString>> DocumentRepository::getPreviewUrl(int64_t tenantId, int64_t documentId) {
  // Preview goes through getPreviewAddress, so getPreviewUrl and getPreviewAddress share one
  // ticket path and its log name.
  auto asking = getPreviewAddress(tenantId, documentId);
  const RepoResult<TransferAddress> address = co_await std::move(asking);
  if (address.isFailure()) co_return docRepoFailureOf<QString>(address);
  co_return RepoResult<QString>::success(address.data() ? address.data()->address : QString());
}

QCoro::Task<RepoResult<DocumentRepository::TransferAddress>> DocumentRepository::getPreviewAddress(
    int64_t tenantId, int64_t documentId) {
  // Preview tickets use their own action and texts but are logged as getPreviewUrl, for both this
  // method and getPreviewUrl.
  co_return co_await ticketAddress(
      tenantId, documentId, communicator::DOC_QUERY_PREVIEW_TICKET, QStringLiteral("getPreviewUrl"),
      QStringLiteral("Preview-Ticket ungültig."), QStringLiteral("Preview konnte nicht geladen werden."));
}

// The one text for every transfer cut short by a closed client or by an ended scope, in both
// receiveBody and uploadBody.
QString DocumentRepository::transferCancelledText() {
  return QStringLiteral("Übertragung abgebrochen.");
}

QCoro::Task<RepoResult<qint64>> DocumentRepository::receiveFile(int64_t tenantId, int64_t documentId,
                                                                QIODevice* out,
                                                                std::shared_ptr<Sha256Worker> sink,
                                                                TransferProgress progress) {
  using Result = RepoResult<qint64>;
  // Logged as downloadFile, the same source fetchFile and downloadFileTo use.
  const QVariantMap data = docRepoIdData(tenantId, QStringLiteral("documentId"), documentId);
  co_return co_await guarded<qint64>(
      docRepoFailureLog(QStringLiteral("downloadFile"), data),
      QStringLiteral("Unerwarteter Fehler beim Download."), [&]() -> QCoro::Task<Result> {
        const TicketOutcome ticket = co_await requestTicket(tenantId, communicator::DOC_QUERY_DOWNLOAD_TICKET,
                                                            documentId, document::ProtoDocument());
        if (ticket.error) co_return Result::failure(*ticket.error);
        // A missing endpoint and one refused by transferUrl get different texts here, unlike in
        // ticketAddress.
        if (ticket.endpoint.isEmpty())
          co_return Result::failureMessage(QStringLiteral("Download-Ticket ungültig (endpoint fehlt)."));
        const auto url = transferUrl(transfer_.restBaseUrl, ticket.endpoint);
        if (!url) {
          AppLogger::warning(
              QStringLiteral("Download ticket refused: endpoint is not a path on the file service"),
              LogArgs{data, QStringLiteral("DocumentRepository/downloadFile")});
          co_return Result::failureMessage(
              QStringLiteral("Download-Ticket ungültig (endpoint nicht auf dem Dateiserver)."));
        }
        // No routing query items are added here; the request's headers carry them. The ticket's
        // contentLength becomes receiveBody's expected length, where 0 turns that check off.
        auto receiving = receiveBody(*url, ticket.contentLength, out, sink, std::move(progress));
        co_return co_await std::move(receiving);
      });
}

QCoro::Task<RepoResult<qint64>> DocumentRepository::receiveBody(QUrl url, qint64 expectedLength, QIODevice* out,
                                                                std::shared_ptr<Sha256Worker> sink,
                                                                TransferProgress progress) {
  using Result = RepoResult<qint64>;
  // A local copy of the shared client keeps it alive until this coroutine ends, whatever happens
  // to the member meanwhile.
  auto http = http_;
  // A closed client's scope has ended: the request is not even handed to the network stack, whose
  // thread might send it before an abort reached it.
  if (http->closed()) co_return Result::failureMessage(transferCancelledText());
  // The unique_ptr owns the reply from here on, so every co_return and every throw below runs
  // DocRepoReplyDeleter.
  std::unique_ptr<QNetworkReply, DocRepoReplyDeleter> reply(
      http->get(docRepoTransferRequest(url, transfer_.trackName)));
  // Raw alias used by the lambdas and calls below; it stays valid for as long as reply owns the
  // object.
  QNetworkReply* const r = reply.get();
  // What the window's thread has not taken yet stays bounded: beyond it the network waits.
  // Without a bound, a body arriving faster than this thread takes it piles up in the reply
  // (all of it, for a large file on a fast line) while this thread does nothing but queue
  // its pieces and never paints. The network side takes the bound only once the request
  // is under way: it is set again when the answer's headers arrive, in case it was early.
  r->setReadBufferSize(kDocRepoReadBuffer);
  QObject::connect(r, &QNetworkReply::metaDataChanged, r,
                   [r] { r->setReadBufferSize(kDocRepoReadBuffer); });
  // received counts the bytes handed to the sink or to out, and writeFailed latches the first
  // short write so that every later take returns at once.
  qint64 received = 0;
  bool writeFailed = false;
  // The body goes to `sink` (or `out`) as it arrives; an answer other than 200 is read and
  // dropped. The sink takes it only while it has room: the rest waits in the reply (and the
  // network with it) until the sink tells that it has room again, so this thread never
  // waits for the disk.
  const auto take = [r, out, sink, &received, &writeFailed, &progress] {
    if (writeFailed) return;
    // The body of any non-200 answer is read and dropped, so the bounded read buffer cannot hold
    // up the reply before it finishes; nothing of it is counted.
    if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
      (void)r->readAll();
      return;
    }
    const qint64 before = received;
    // Without a sink the loop runs until the reply holds no more data. With a sink it stops as
    // soon as hasRoom is false, and the rest waits for the sink's room notice. Each read takes at
    // most 1 MiB.
    while (!sink || sink->hasRoom()) {
      const QByteArray chunk = r->read(kDocRepoReadBuffer);
      if (chunk.isEmpty()) break;
      if (sink) {
        sink->add(chunk);
      } else if (out->write(chunk) != chunk.size()) {
        writeFailed = true;
        r->abort();
        return;
      }
      received += chunk.size();
    }
    // Progress is reported only when this turn moved data. The total is the Content-Length header,
    // or -1 when the server sent none; after the first 1 MiB of a 5 MiB body the call is
    // progress(1048576, 5242880).
    if (progress && received != before) {
      const QVariant announced = r->header(QNetworkRequest::ContentLengthHeader);
      progress(received, announced.isValid() ? announced.toLongLong() : qint64(-1));
    }
  };
  // Taken at a turn of its own, after the pieces the network side posted meanwhile: this
  // thread paints and handles input between two reads, however fast the body comes.
  QTimer turn;
  // A zero-interval single-shot timer: take runs on the next turn of the event loop, not inside
  // the readyRead signal.
  turn.setSingleShot(true);
  turn.setInterval(0);
  QObject::connect(&turn, &QTimer::timeout, take);
  // Any number of readyRead signals before the timer fires collapse into one take, because a
  // running timer is not restarted.
  QObject::connect(r, &QNetworkReply::readyRead, &turn, [&turn] {
    if (!turn.isActive()) turn.start();
  });
  // Woken on this thread, and only while this transfer runs.
  const auto wake = std::make_shared<std::function<void()>>(take);
  if (sink) {
    sink->onRoom([weak = std::weak_ptr<std::function<void()>>(wake)] {
      // The notice is posted to the application object, so take runs in the application object's
      // thread through its event loop; when no application instance exists, the notice is dropped.
      if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application,
            [weak] {
              if (const auto again = weak.lock()) (*again)();
            },
            Qt::QueuedConnection);
    });
  }
  // Resumes once the reply has finished, whatever the outcome; the data that arrived in the
  // meantime was already taken by timer turns.
  co_await r;
  // Ended with its scope: the caller is gone or its parish no longer shows; nothing is told or logged.
  if (http->endedWithScope(r)) co_return Result::failureMessage(transferCancelledText());
  // Status 0 means no HTTP answer came at all, and that case is thrown with the error's enum name
  // only.
  const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status == 0) docRepoThrowTransportFailure(r, "HTTP transfer failed without an answer");
  // A non-200 answer is a plain failure built from the status and the reason phrase, for example
  // "Download fehlgeschlagen: 404 Not Found"; take already dropped its body.
  if (status != 200) {
    const QString reason = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    co_return Result::failureMessage(QStringLiteral("Download fehlgeschlagen: ") + QString::number(status) +
                                     QLatin1Char(' ') + reason);
  }
  // One more take for what arrived after the last timer turn, or what was held back while the sink
  // had no room.
  take();
  // What is left in the reply goes to the sink as it makes room, awaited beside this thread.
  while (sink && !writeFailed && r->bytesAvailable() > 0) {
    auto room = [sink] { sink->waitForRoom(); };
    QFuture<void> waiting = besideWindow(std::move(room));
    co_await waiting;
    take();
  }
  // writeFailed is checked before the cancel error, so an abort caused by a failed write is not
  // reported as a stall.
  if (writeFailed) throw std::runtime_error("the received body could not be written to disk");
  // OperationCanceledError here means the reply was aborted with no failed write; the message
  // reports it as a stall past the transfer deadline.
  if (r->error() == QNetworkReply::OperationCanceledError)
    throw std::runtime_error("HTTP body stalled past the transfer deadline");
  if (r->error() != QNetworkReply::NoError) docRepoThrowTransportFailure(r, "HTTP body ended early");
  // Compared with received, which is what actually reached the sink or out: an announced 1000
  // bytes with 900 taken throws.
  const QVariant announced = r->header(QNetworkRequest::ContentLengthHeader);
  if (announced.isValid() && announced.toLongLong() != received)
    throw std::runtime_error("HTTP body shorter than announced");
  // The ticket's length is a second check, skipped when the ticket gave 0 or less; a body that
  // matches its header but not its ticket still fails.
  if (expectedLength > 0 && expectedLength != received)
    throw std::runtime_error("HTTP body length differs from the ticket's");
  co_return Result::success(received);
}

QCoro::Task<RepoResult<QByteArray>> DocumentRepository::fetchFile(int64_t tenantId, int64_t documentId,
                                                                  TransferAddress address) {
  using Result = RepoResult<QByteArray>;
  const QVariantMap data = docRepoIdData(tenantId, QStringLiteral("documentId"), documentId);
  // The whole body is collected in this in-memory buffer; take writes to it directly because no
  // sink is given.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  auto guarding = guarded<qint64>(
      docRepoFailureLog(QStringLiteral("downloadFile"), data),
      QStringLiteral("Unerwarteter Fehler beim Download."), [&]() -> QCoro::Task<RepoResult<qint64>> {
        // Only an address on the file service: the one a ticket of this repository named.
        const QUrl url(address.address, QUrl::StrictMode);
        const QUrl base(transfer_.restBaseUrl, QUrl::StrictMode);
        // Unlike transferUrl, the path itself is not checked again: scheme, host and port must
        // match the configured base and user info must be empty. The routing query items the
        // address already carries are sent as they are, next to the headers.
        if (!url.isValid() || !base.isValid() || url.scheme() != base.scheme() || url.host() != base.host() ||
            url.port() != base.port() || !url.userInfo().isEmpty())
          co_return RepoResult<qint64>::failureMessage(QStringLiteral("Download-URL ungültig."));
        // No sink and no progress callback; the address's contentLength becomes the expected
        // length.
        auto receiving = receiveBody(url, address.contentLength, &buffer, nullptr, {});
        co_return co_await std::move(receiving);
      });
  const RepoResult<qint64> received = co_await std::move(guarding);
  // On failure whatever partial body the buffer holds is discarded with the frame.
  if (received.isFailure()) co_return docRepoFailureOf<QByteArray>(received);
  co_return Result::success(buffer.data());
}

// Like fetchFile, but receiveFile asks for a fresh download ticket first; the whole body still
// ends up in memory.
QCoro::Task<RepoResult<QByteArray>> DocumentRepository::downloadFile(int64_t tenantId, int64_t documentId) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  TransferProgress unobserved;
  auto receiving = receiveFile(tenantId, documentId, &buffer, nullptr, std::move(unobserved));
  const RepoResult<qint64> received = co_await std::move(receiving);
  if (received.isFailure()) co_return docRepoFailureOf<QByteArray>(received);
  co_return RepoResult<QByteArray>::success(buffer.data());
}

QCoro::Task<RepoResult<std::shared_ptr<DownloadedFile>>> DocumentRepository::downloadFileTo(
    int64_t tenantId, int64_t documentId, QString directory, TransferProgress progress) {
  using Result = RepoResult<std::shared_ptr<DownloadedFile>>;
  // Removed when this ends, unless handed on complete.
  QTemporaryFile file(QDir(directory).filePath(QString::fromLatin1(DownloadedFile::kPartialPrefix) +
                                               QStringLiteral("XXXXXX")));
  // The name is kPartialPrefix plus six random characters inside directory. If the file cannot be
  // created, the error string goes to the log and the caller sees only the generic download text.
  if (!file.open()) {
    AppLogger::error(QStringLiteral("downloadFile failed"),
                     ErrorLogArgs{.data = docRepoIdData(tenantId, QStringLiteral("documentId"), documentId),
                                  .source = QStringLiteral("DocumentRepository/downloadFile"),
                                  .error = QStringLiteral("the download file could not be created: ") +
                                           file.errorString()});
    co_return Result::failureMessage(QStringLiteral("Unerwarteter Fehler beim Download."));
  }
  // Logs the detail and returns the generic failure, so error strings reach the log but never the
  // caller.
  const auto failed = [&](const QString& error) {
    AppLogger::error(QStringLiteral("downloadFile failed"),
                     ErrorLogArgs{.data = docRepoIdData(tenantId, QStringLiteral("documentId"), documentId),
                                  .source = QStringLiteral("DocumentRepository/downloadFile"),
                                  .error = error});
    return Result::failureMessage(QStringLiteral("Unerwarteter Fehler beim Download."));
  };
  // Written and hashed as it arrives, on a thread of its own, through a handle of its own.
  auto out = std::make_unique<QFile>(file.fileName());
  // A second handle on the same path; the temporary file's own handle stays in this frame and is
  // what gets closed and kept later.
  if (!out->open(QIODevice::WriteOnly))
    co_return failed(QStringLiteral("the download file could not be opened: ") + out->errorString());
  // The sink owns the write handle. &file is still passed as out, but take writes to out only when
  // there is no sink.
  auto sink = std::make_shared<Sha256Worker>(Sha256Worker::kDefaultQueuedBytes, std::move(out));
  auto receiving = receiveFile(tenantId, documentId, &file, sink, std::move(progress));
  const RepoResult<qint64> received = co_await std::move(receiving);
  // On failure the temporary file is removed when this frame ends, together with whatever the sink
  // already wrote to it.
  if (received.isFailure()) co_return docRepoFailureOf<std::shared_ptr<DownloadedFile>>(received);
  // The last blocks may still be on their way to the disk: that end is awaited beside this thread.
  auto finishing = [sink] { return sink->finish(); };
  // An empty result means the sink could not write everything, and the partial file is then
  // removed with the frame.
  QFuture<std::optional<QString>> hashing = besideWindow(std::move(finishing));
  const std::optional<QString> sha256 = co_await hashing;
  if (!sha256) co_return failed(QStringLiteral("the download could not be written to disk"));
  // Closed and released from auto-removal only after the hash is known, so every DownloadedFile
  // names a complete file, and the file on disk passes to it.
  file.close();
  file.setAutoRemove(false);
  // Carries the path, the byte count from receiveBody and the hash from the sink.
  co_return Result::success(std::make_shared<DownloadedFile>(file.fileName(), *received.data(), *sha256));
}

QCoro::Task<RepoResult<DocumentModel>> DocumentRepository::uploadFile(int64_t tenantId, QByteArray bytes,
                                                                      int64_t folderId, QString fileName,
                                                                      QString ending,
                                                                      std::optional<QString> contentType,
                                                                      std::optional<int64_t> documentId) {
  // In-memory overload: the bytes are moved into the send callback and put as one block;
  // ticketOrder and transferEnded keep their declared defaults.
  UploadSend send = [bytes = std::move(bytes)](RoutedHttpClient& http, QNetworkRequest request) {
    return http.put(std::move(request), bytes);
  };
  co_return co_await uploadBody(tenantId, std::move(send), folderId, std::move(fileName), std::move(ending),
                                std::move(contentType), documentId);
}

QCoro::Task<RepoResult<DocumentModel>> DocumentRepository::uploadFile(
    int64_t tenantId, std::shared_ptr<QIODevice> body, int64_t folderId, QString fileName, QString ending,
    std::optional<QString> contentType, std::optional<int64_t> documentId,
    GrpcCallOrder ticketOrder, std::function<void()> transferEnded) {
  // Device overload: the shared_ptr captured by the callback keeps the device alive until the
  // callback itself is gone.
  UploadSend send = [body = std::move(body)](RoutedHttpClient& http, QNetworkRequest request) {
    // A small body is read whole here and sent as one block, which spares the network side the
    // device's pieces, its size and end checks and the watch below. It goes so only when it read
    // as exactly its size: a body cut short (or grown) meanwhile is streamed instead from its
    // start, which fails or sends what the announced length says.
    if (const std::optional<QByteArray> whole = docRepoSmallBody(*body))
      return http.put(std::move(request), *whole);
    // The announced length is the device's size at this moment; a body that later reads shorter is
    // aborted by the watch below.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
    QNetworkReply* reply = http.put(std::move(request), body.get());
    // The reply reads the device until it is gone, which may be after this transfer was abandoned.
    QObject::connect(reply, &QObject::destroyed, [keepAlive = body] {});
    // A body that ends before its announced size would leave the transfer waiting for the rest.
    QObject::connect(
        body.get(), &QIODevice::readChannelFinished, reply,
        [reply] {
          if (reply->isRunning()) reply->abort();
        },
        Qt::QueuedConnection);
    // The reply is returned unowned, and uploadBody takes it over right away.
    return reply;
  };
  co_return co_await uploadBody(tenantId, std::move(send), folderId, std::move(fileName), std::move(ending),
                                std::move(contentType), documentId, std::move(ticketOrder),
                                std::move(transferEnded));
}

QCoro::Task<RepoResult<DocumentModel>> DocumentRepository::uploadBody(
    int64_t tenantId, UploadSend send, int64_t folderId, QString fileName, QString ending,
    std::optional<QString> contentType, std::optional<int64_t> documentId,
    GrpcCallOrder ticketOrder, std::function<void()> transferEnded) {
  using Result = RepoResult<DocumentModel>;
  // Logged by file name, ending and folder; documentId is not part of the log data.
  QVariantMap data = repo::tenantData(tenantId);
  data.insert(QStringLiteral("fileName"), fileName);
  data.insert(QStringLiteral("ending"), ending);
  data.insert(QStringLiteral("folderId"), QVariant::fromValue<qlonglong>(folderId));
  co_return co_await guarded<DocumentModel>(
      docRepoFailureLog(QStringLiteral("uploadFile"), data), QStringLiteral("Unerwarteter Fehler beim Upload."),
      [&]() -> QCoro::Task<Result> {
        // A new upload asks with id 0; a given documentId goes out both as getId and as the
        // payload's id.
        const int64_t targetId = documentId.value_or(0);
        document::ProtoDocument request;
        request.set_id(DocumentMapper::wireId(targetId));
        request.set_name(fileName.toStdString());
        request.set_folderid(DocumentMapper::wireId(folderId));
        request.set_ending(ending.toStdString());
        // A missing content type goes out as an empty string.
        request.set_type(contentType.value_or(QString()).toStdString());
        auto asking = requestTicket(tenantId, communicator::DOC_QUERY_UPLOAD_TICKET, targetId, request,
                                    std::move(ticketOrder));
        const TicketOutcome ticket = co_await std::move(asking);
        if (ticket.error) co_return Result::failure(*ticket.error);
        if (ticket.endpoint.isEmpty())
          co_return Result::failureMessage(QStringLiteral("Upload-Ticket ungültig (endpoint fehlt)."));
        // The same endpoint check as for downloads; a refused endpoint is logged without the
        // endpoint itself.
        const auto url = transferUrl(transfer_.restBaseUrl, ticket.endpoint);
        if (!url) {
          AppLogger::warning(QStringLiteral("Upload ticket refused: endpoint is not a path on the file service"),
                             LogArgs{data, QStringLiteral("DocumentRepository/uploadFile")});
          co_return Result::failureMessage(
              QStringLiteral("Upload-Ticket ungültig (endpoint nicht auf dem Dateiserver)."));
        }
        auto http = http_;
        // Checked only after the ticket, so a client closed during the ticket request still sends
        // nothing.
        if (http->closed()) co_return Result::failureMessage(transferCancelledText());
        // send builds and starts the PUT, and the unique_ptr owns the reply from here, so any exit
        // aborts and releases it.
        std::unique_ptr<QNetworkReply, DocRepoReplyDeleter> reply(
            send(*http, docRepoTransferRequest(*url, transfer_.trackName)));
        co_await reply.get();
        // transferEnded runs at most once, right after the body transfer finishes and before any
        // result is judged; exchange clears it before the call.
        if (transferEnded) std::exchange(transferEnded, nullptr)();
        // Ended with its scope: the caller is gone, nothing is told or logged.
        if (http->endedWithScope(reply.get())) co_return Result::failureMessage(transferCancelledText());
        // Status 0, no HTTP answer at all, is thrown; any other status except 200 is a plain
        // failure that names the status.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0) docRepoThrowTransportFailure(reply.get(), "HTTP transfer failed without an answer");
        if (status != 200) {
          co_return Result::failureMessage(QStringLiteral("Upload fehlgeschlagen (HTTP ") + QString::number(status) +
                                           QStringLiteral(")."));
        }
        // The file service took the body, but its answer did not come whole.
        if (reply->error() != QNetworkReply::NoError)
          docRepoThrowTransportFailure(reply.get(), "HTTP answer ended early");
        // The answer must be a JSON object whose fileId is a string of decimal digits, such as
        // {"fileId":"1234"}. A numeric fileId, a missing one or a text like "12a" all fail.
        const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
        const QJsonValue fileIdValue = answer.isObject() ? answer.object().value(QStringLiteral("fileId")) : QJsonValue();
        const QString fileIdText = fileIdValue.isString() ? fileIdValue.toString() : QString();
        if (fileIdText.isEmpty())
          co_return Result::failureMessage(QStringLiteral("Upload erfolgreich, aber keine fileId im Response."));
        bool ok = false;
        const qlonglong uploadedId = fileIdText.toLongLong(&ok, 10);
        if (!ok) co_return Result::failureMessage(QStringLiteral("Ungültige fileId erhalten: ") + fileIdText);
        // The stored document: its id both as getId and in the payload.
        document::ProtoDocument stored;
        stored.set_id(DocumentMapper::wireId(uploadedId));
        const ProtoQuery loaded = co_await gateway_->query(
            docRepoQueryById(communicator::DOC_QUERY_DOCUMENT_BY_ID, uploadedId, stored), tenantId);
        // The reloaded document is the result. A gateway error here fails the upload even though
        // the file service already accepted the body.
        if (loaded.has_error() && isError(loaded.error())) co_return Result::failure(loaded.error());
        co_return Result::success(DocumentMapper::mapDocument(proto::unpack<document::ProtoDocument>(loaded.data())));
      });
}

}  // namespace velmora
