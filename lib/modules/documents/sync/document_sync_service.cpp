#include "modules/documents/sync/document_sync_service.h"

#include <QFile>
#include <QFileInfo>

#include "core/logging/app_logger.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/sync/hashing_file_device.h"

namespace velmora {

namespace {

QVariantMap syncServiceLogData(const DocumentModel& document) {
  return {{QStringLiteral("tenantId"), QVariant::fromValue<qint64>(document.documentTenantId)},
          {QStringLiteral("documentId"), QVariant::fromValue<qint64>(document.id)}};
}

}  // namespace

DocumentSyncService::DocumentSyncService(std::shared_ptr<LocalDocumentManager> manager)
    : manager_(std::move(manager)) {}

QCoro::Task<std::optional<DocumentSyncOpenResult>> DocumentSyncService::open(
    std::shared_ptr<DocumentRepository> repository, DocumentModel document) {
  const auto fresh = co_await repository->queryDocumentById(document.documentTenantId, document.id);
  if (fresh.isFailure() || !fresh.data()) co_return std::nullopt;
  // The answer names the document; the owning tenant is the one it was asked for.
  DocumentModel current = *fresh.data();
  if (current.documentTenantId == 0) current.documentTenantId = document.documentTenantId;

  const auto serverInstant = LocalDocumentManager::serverChangedAt(current);
  const DocumentSyncInfo info = manager_->getSyncInfo(current, serverInstant);
  if (info.state == DocumentSyncState::conflict) {
    const auto file = manager_->getIfExists(current);
    if (!file) co_return std::nullopt;
    co_return DocumentSyncOpenResult{.document = current, .file = *file, .hasConflict = true};
  }
  if (info.state == DocumentSyncState::localNewer || (info.state == DocumentSyncState::synced && info.hasLocalCopy)) {
    if (const auto file = manager_->getIfExists(current)) {
      co_return DocumentSyncOpenResult{.document = current, .file = *file, .hasConflict = false};
    }
  }

  const auto bytes = co_await repository->downloadFile(current.documentTenantId, current.id);
  if (bytes.isFailure() || !bytes.data()) co_return std::nullopt;
  try {
    const QString file = manager_->saveDocument(current, *bytes.data(), serverInstant);
    co_return DocumentSyncOpenResult{.document = current, .file = file, .hasConflict = false};
  } catch (const std::exception& error) {
    AppLogger::error(QStringLiteral("Working copy could not be written"),
                     {.data = syncServiceLogData(current),
                      .source = QStringLiteral("DocumentSyncService/open"),
                      .error = QString::fromUtf8(error.what())});
    co_return std::nullopt;
  }
}

QCoro::Task<RepoResult<DocumentSaveCheck>> DocumentSyncService::checkBeforeSave(
    std::optional<int64_t> currentUserId, DocumentModel document, std::shared_ptr<DocumentRepository> repository) {
  const auto fresh = co_await repository->queryDocumentById(document.documentTenantId, document.id);
  if (fresh.isFailure() || !fresh.data()) {
    co_return RepoResult<DocumentSaveCheck>::failureMessage(QStringLiteral("Dokument konnte vor dem Speichern nicht geprüft werden."));
  }
  DocumentModel current = *fresh.data();
  if (current.documentTenantId == 0) current.documentTenantId = document.documentTenantId;
  const auto serverInstant = LocalDocumentManager::serverChangedAt(current);
  const auto metadata = manager_->readMetadata(current);
  const bool serverUnchanged = serverInstant && metadata && metadata->serverChangedAtUtc &&
                               serverInstant->toUTC() == metadata->serverChangedAtUtc->toUTC();
  const auto lastEditor = current.changedUserId ? current.changedUserId : current.createdUserId;
  const bool byCurrentUser = currentUserId && lastEditor && *lastEditor == *currentUserId;
  co_return RepoResult<DocumentSaveCheck>::success(
      {.document = current, .serverUnchanged = serverUnchanged, .lastChangedByCurrentUser = byCurrentUser});
}

QCoro::Task<RepoResult<DocumentModel>> DocumentSyncService::upload(DocumentModel document, QString file,
                                                                   std::shared_ptr<DocumentRepository> repository,
                                                                   std::optional<QString> contentType) {
  // The file streams from disk and is hashed as it is sent: what the metadata records is what was
  // uploaded, even when the editor writes again meanwhile.
  auto in = std::make_shared<HashingFileDevice>(file);
  if (!in->open(QIODevice::ReadOnly)) {
    co_return RepoResult<DocumentModel>::failureMessage(QStringLiteral("Die lokale Datei konnte nicht gelesen werden."));
  }
  const auto modifiedBefore = QFileInfo(file).lastModified().toUTC();

  const QString name = document.name && !document.name->trimmed().isEmpty() ? *document.name : QStringLiteral("no_name");
  QString ending = document.ending.value_or(QString());
  if (ending.trimmed().isEmpty()) ending = document.type.value_or(QString());
  auto uploaded = co_await repository->uploadFile(document.documentTenantId, in, document.folderId, name, ending,
                                                  contentType, document.id);
  if (uploaded.isFailure() || !uploaded.data()) co_return uploaded;
  const std::optional<QString> hash = in->hashOfBytesRead();
  if (!hash) {
    // The server took the version, but what it got is unknown here: the copy keeps counting as
    // changed, so the next upload sends it again.
    AppLogger::error(QStringLiteral("Uploaded working copy could not be hashed"),
                     {.data = syncServiceLogData(document), .source = QStringLiteral("DocumentSyncService/upload")});
    co_return uploaded;
  }

  LocalDocumentMetadata metadata;
  metadata.tenantId = document.documentTenantId;
  metadata.documentId = document.id;
  metadata.serverChangedAtUtc = LocalDocumentManager::serverChangedAt(*uploaded.data());
  if (modifiedBefore.isValid()) metadata.localChangedAtUtc = modifiedBefore;
  metadata.localSyncedHash = *hash;
  try {
    manager_->saveMetadata(document, metadata);
  } catch (const std::exception& error) {
    // The server has the new version; the copy keeps counting as changed until the next upload.
    AppLogger::error(QStringLiteral("Working copy metadata could not be written"),
                     {.data = syncServiceLogData(document),
                      .source = QStringLiteral("DocumentSyncService/upload"),
                      .error = QString::fromUtf8(error.what())});
  }
  co_return uploaded;
}

}  // namespace velmora
