#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkReply;
class QNetworkRequest;

#include <qcoro/qcorotask.h>

#include "communicator.pb.h"
#include "core/services/grpc/helper/grpc_call_turn.h"
#include "core/utils/repo_result.h"
#include "document.pb.h"
#include "modules/documents/data/downloaded_file.h"
#include "modules/documents/models/document_folder.h"
#include "modules/documents/models/document_folder_rights.h"
#include "modules/documents/models/document_folder_root_tenant_options.h"
#include "modules/documents/models/document_model.h"
#include "modules/documents/models/document_propagate_rights_result.h"
#include "modules/documents/models/template_root_folder_link_option.h"

namespace velmora {

class GrpcGatewayService;
class RoutedHttpClient;
class Sha256Worker;

// Where file contents travel: the file service's base address of the build track and the track
// name that marks every transfer.
struct DocumentTransferConfig {
  QString restBaseUrl;  // "https://files.example.ch" (no trailing "/" needed)
  QString trackName;    // "dev", "local", "staging", "beta", "stable"
};

// Every backend operation of the documents module. File contents never travel through gRPC:
// a transfer ticket names a path on the file service, which is then read with GET or written
// with one PUT. Every operation returns a RepoResult and never throws; a server error comes back
// unchanged, anything unexpected is logged and becomes the operation's German sentence.
class DocumentRepository {
 public:
  // The release id every transfer carries.
  static constexpr const char* kReleaseId = "102";

  DocumentRepository(std::shared_ptr<GrpcGatewayService> gateway, std::shared_ptr<RoutedHttpClient> http,
                     DocumentTransferConfig transfer);

  // ---- folders and documents ----
  QCoro::Task<RepoResult<std::vector<DocumentFolder>>> queryStreamDocumentFoldersByTenantAsync(int64_t tenantId);
  // The same folders with their places in the tree only (DocumentMapper::mapDocumentFolderPlace).
  QCoro::Task<RepoResult<std::vector<DocumentFolder>>> queryDocumentFolderPlacesByTenant(int64_t tenantId);
  QCoro::Task<RepoResult<std::vector<DocumentModel>>> queryDocumentsByFolder(int64_t tenantId, int64_t folderId);
  QCoro::Task<RepoResult<std::vector<DocumentModel>>> queryTemplatesByRootFolder(int64_t tenantId,
                                                                                 int64_t rootFolderId);
  QCoro::Task<RepoResult<std::vector<DocumentModel>>> queryStreamDocumentsByDocumentFolderId(
      int64_t tenantId, int64_t folderId, document::ProtoDocumentFilterType filterType);
  QCoro::Task<RepoResult<DocumentModel>> queryDocumentById(int64_t tenantId, int64_t documentId);
  // Ids of 0 or less are dropped and duplicates removed (first kept); nothing left: an empty
  // list without a backend call. The documents come in the server's order.
  QCoro::Task<RepoResult<std::vector<DocumentModel>>> queryDocumentsByIds(int64_t tenantId,
                                                                          std::vector<int64_t> documentIds);
  QCoro::Task<RepoResult<DocumentFolder>> queryRootFolderByDocumentId(int64_t tenantId, int64_t documentId);

  // ---- rights, sharing, templates ----
  QCoro::Task<RepoResult<std::vector<DocumentFolderUserRights>>> queryStreamFolderUserRights(int64_t tenantId,
                                                                                             int64_t folderId);
  QCoro::Task<RepoResult<std::vector<DocumentFolderRoleRights>>> queryStreamFolderRoleRights(int64_t tenantId,
                                                                                             int64_t folderId);
  QCoro::Task<RepoResult<std::vector<DocumentFolderRootTenantOptions>>> queryStreamSharedRootTenantOptionsStream(
      int64_t tenantId, int64_t rootFolderId);
  QCoro::Task<RepoResult<std::vector<TemplateRootFolderAssignment>>> queryStreamTemplateRootFolderLinks(
      int64_t tenantId, int64_t templateDocumentId);

  // ---- commands ----
  QCoro::Task<RepoResult<DocumentModel>> updateDocument(int64_t tenantId, DocumentModel document);
  QCoro::Task<RepoResult<DocumentModel>> deleteDocument(int64_t tenantId, DocumentModel document);
  QCoro::Task<RepoResult<DocumentModel>> copyDocument(int64_t tenantId, DocumentModel document);
  QCoro::Task<RepoResult<DocumentFolder>> addFolder(int64_t tenantId, DocumentFolder folder);
  QCoro::Task<RepoResult<DocumentFolder>> updateFolder(int64_t tenantId, DocumentFolder folder);
  QCoro::Task<RepoResult<DocumentFolder>> deleteFolder(int64_t tenantId, DocumentFolder folder);
  QCoro::Task<RepoResult<DocumentFolderUserRights>> commandFolderUserRight(int64_t tenantId,
                                                                           DocumentFolderUserRights rights,
                                                                           communicator::ProtoOperation operation);
  QCoro::Task<RepoResult<DocumentFolderRoleRights>> commandFolderRoleRight(int64_t tenantId,
                                                                           DocumentFolderRoleRights rights,
                                                                           communicator::ProtoOperation operation);
  QCoro::Task<RepoResult<DocumentPropagateRightsResult>> commandPropagateRights(int64_t tenantId, int64_t folderId,
                                                                                std::vector<int64_t> userIds,
                                                                                std::vector<int64_t> profileIds,
                                                                                bool overwriteAll);
  // An answer without data fails with emptyShareAnswerText(): the client's text, not the server's.
  QCoro::Task<RepoResult<DocumentFolderRootTenantOptions>> commandSharedRootTenantOption(int64_t tenantId,
                                                                                         int64_t targetTenantId,
                                                                                         int64_t rootFolderId,
                                                                                         bool shared);
  static QString emptyShareAnswerText();
  // Success without data.
  QCoro::Task<RepoResult<bool>> commandSetTemplateRootFolderLinks(int64_t tenantId, int64_t templateDocumentId,
                                                                  std::vector<int64_t> rootFolderIds);
  QCoro::Task<RepoResult<DocumentModel>> commandCreateDocumentFromTemplate(int64_t tenantId,
                                                                           int64_t templateDocumentId,
                                                                           int64_t targetFolderId,
                                                                           QString documentName);

  // ---- file transfer ----
  // The full address of the file (download) or of its preview, with the routing query
  // ("track", "releaseId"), for components that fetch it themselves.
  QCoro::Task<RepoResult<QString>> getDownloadUrl(int64_t tenantId, int64_t documentId);
  QCoro::Task<RepoResult<QString>> getPreviewUrl(int64_t tenantId, int64_t documentId);
  // A file's address with the length its ticket names (0: none named).
  struct TransferAddress {
    QString address;
    qint64 contentLength = 0;
  };
  // The preview's address (as getPreviewUrl) with the file's length.
  QCoro::Task<RepoResult<TransferAddress>> getPreviewAddress(int64_t tenantId, int64_t documentId);
  // The bytes at an address a ticket named (on the file service only), whole or not at all, as
  // downloadFile gives them: the body checked against its Content-Length and the ticket's length.
  QCoro::Task<RepoResult<QByteArray>> fetchFile(int64_t tenantId, int64_t documentId,
                                                TransferAddress address);
  // Bytes received so far and the bytes announced (-1 when the answer announced none).
  using TransferProgress = std::function<void(qint64 received, qint64 total)>;
  // The file's bytes (ticket, then GET). Redirects are not followed. Only a body that came whole
  // is a success: a body shorter or longer than announced (its Content-Length, or the ticket's
  // length when it names one), a connection closed or reset before the end, a chunked body
  // without its last chunk, or a transfer that moved no byte within the client's stall deadline
  // fails, logged as "downloadFile failed" with "Unerwarteter Fehler beim Download.".
  QCoro::Task<RepoResult<QByteArray>> downloadFile(int64_t tenantId, int64_t documentId);
  // The same, written to a hidden file in `directory` as the body arrives and hashed on the way;
  // the caller moves it into place. A failed download leaves nothing in the directory.
  QCoro::Task<RepoResult<std::shared_ptr<DownloadedFile>>> downloadFileTo(int64_t tenantId,
                                                                          int64_t documentId,
                                                                          QString directory,
                                                                          TransferProgress progress = {});
  // What a transfer that ended with its scope (the client closed, or another parish shown) fails
  // with; not logged, and never shown, as nothing of an ended scope reports.
  static QString transferCancelledText();
  // Stores the bytes as a new document in the folder, or as a new version of `documentId`
  // (ticket, one PUT, then the stored document is loaded). Redirects are not followed.
  QCoro::Task<RepoResult<DocumentModel>> uploadFile(int64_t tenantId, QByteArray bytes, int64_t folderId,
                                                    QString fileName, QString ending,
                                                    std::optional<QString> contentType = std::nullopt,
                                                    std::optional<int64_t> documentId = std::nullopt);
  // The same, with the body read from the device while it is sent (Content-Length: the device's
  // size), so large files are never held in memory. The device is open for reading and not
  // sequential; it is kept alive until the transfer has ended. A device that emits
  // readChannelFinished() during the transfer ends it as failed. The ticket request goes out in
  // the line `ticketOrder` gives, if any (a new document has its place once its ticket request is
  // answered, so uploads whose tickets go in line are listed in that order). `transferEnded`, when
  // given, is called once the file service has answered the PUT (or it failed), before the stored
  // document is loaded; not when the upload ends before getting that far.
  QCoro::Task<RepoResult<DocumentModel>> uploadFile(int64_t tenantId, std::shared_ptr<QIODevice> body,
                                                    int64_t folderId, QString fileName, QString ending,
                                                    std::optional<QString> contentType = std::nullopt,
                                                    std::optional<int64_t> documentId = std::nullopt,
                                                    GrpcCallOrder ticketOrder = {},
                                                    std::function<void()> transferEnded = {});

  // The address of a ticket's endpoint on the file service: the base address followed by the
  // endpoint as it stands. None unless the endpoint is a path ("/" first, not "//", no control
  // characters or backslashes) and the result keeps the base address's scheme, host and port.
  static std::optional<QUrl> transferUrl(const QString& restBaseUrl, const QString& endpoint);
  // The address with "track" and "releaseId" set (replacing those keys, keeping the others).
  static QUrl withRoutingQuery(QUrl url, const QString& trackName);

  const DocumentTransferConfig& transferConfig() const { return transfer_; }

 private:
  struct TicketOutcome;
  // The tenant's folders, each mapped by `map`; `op` names the read in the log.
  QCoro::Task<RepoResult<std::vector<DocumentFolder>>> queryFoldersByTenant(
      int64_t tenantId, QString op, DocumentFolder (*map)(const document::ProtoDocumentFolder&));
  // Streams the body of the document's file into `sink` (which writes and hashes it on a thread
  // of its own), or without one into `out`; the bytes received.
  QCoro::Task<RepoResult<qint64>> receiveFile(int64_t tenantId, int64_t documentId, QIODevice* out,
                                              std::shared_ptr<Sha256Worker> sink, TransferProgress progress);
  // The GET of the address and its body's checks; throws when the body did not come whole.
  QCoro::Task<RepoResult<qint64>> receiveBody(QUrl url, qint64 expectedLength, QIODevice* out,
                                              std::shared_ptr<Sha256Worker> sink, TransferProgress progress);
  // Starts the PUT of an upload's body on the routed client.
  using UploadSend = std::function<QNetworkReply*(RoutedHttpClient&, QNetworkRequest)>;
  QCoro::Task<RepoResult<DocumentModel>> uploadBody(int64_t tenantId, UploadSend send, int64_t folderId,
                                                    QString fileName, QString ending,
                                                    std::optional<QString> contentType,
                                                    std::optional<int64_t> documentId,
                                                    GrpcCallOrder ticketOrder = {},
                                                    std::function<void()> transferEnded = {});
  QCoro::Task<TicketOutcome> requestTicket(int64_t tenantId, communicator::ProtoAction action, int64_t getId,
                                           document::ProtoDocument request, GrpcCallOrder order = {});
  QCoro::Task<RepoResult<TransferAddress>> ticketAddress(int64_t tenantId, int64_t documentId,
                                                         communicator::ProtoAction action, QString operation,
                                                         QString invalidText, QString failureText);
  QCoro::Task<RepoResult<DocumentModel>> commandDocument(int64_t tenantId, DocumentModel document,
                                                         communicator::ProtoOperation operation,
                                                         QString operationName);
  QCoro::Task<RepoResult<DocumentFolder>> commandFolder(int64_t tenantId, DocumentFolder folder,
                                                        communicator::ProtoOperation operation,
                                                        QString operationName);

  std::shared_ptr<GrpcGatewayService> gateway_;
  std::shared_ptr<RoutedHttpClient> http_;
  DocumentTransferConfig transfer_;
};

}  // namespace velmora
