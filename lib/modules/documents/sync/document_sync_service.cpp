#include "modules/documents/sync/document_sync_service.h"

#include <qcoro/qcorofuture.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

#include "core/logging/app_logger.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/sync/hashing_file_device.h"

namespace velmora {

namespace {

QVariantMap syncServiceLogData(const DocumentModel& document) {
  return {{QStringLiteral("tenantId"), QVariant::fromValue<qint64>(document.documentTenantId)},
          {QStringLiteral("documentId"), QVariant::fromValue<qint64>(document.id)}};
}

std::optional<QString> syncServiceHashOf(const std::optional<QString>& file) {
  if (!file) return std::nullopt;
  return LocalDocumentManager::fileHash(*file);
}

}  // namespace

DocumentSyncService::DocumentSyncService(std::shared_ptr<LocalDocumentManager> manager)
    : manager_(std::move(manager)) {}

QCoro::Task<std::optional<DocumentSyncOpenResult>> DocumentSyncService::open(
    std::shared_ptr<DocumentRepository> repository, DocumentModel document,
    DocumentRepository::TransferProgress progress) {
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

  // The copy as the decision saw it.
  const auto fileBefore = manager_->getIfExists(current);
  const auto hashBefore = syncServiceHashOf(fileBefore);
  // The body goes to a hidden file beside the copy; the copy and its metadata change only once
  // it came whole.
  QString directory;
  try {
    directory = manager_->documentDirectoryPath(current);
    (void)manager_->getDocumentFile(current);
  } catch (const std::exception& error) {
    AppLogger::error(QStringLiteral("Working copy could not be written"),
                     {.data = syncServiceLogData(current),
                      .source = QStringLiteral("DocumentSyncService/open"),
                      .error = QString::fromUtf8(error.what())});
    co_return std::nullopt;
  }
  if (!QDir().mkpath(directory)) {
    AppLogger::error(QStringLiteral("Working copy could not be written"),
                     {.data = syncServiceLogData(current),
                      .source = QStringLiteral("DocumentSyncService/open"),
                      .error = QStringLiteral("cannot create the document folder")});
    co_return std::nullopt;
  }
  auto downloading = repository->downloadFileTo(current.documentTenantId, current.id, directory, progress);
  const auto downloaded = co_await std::move(downloading);
  if (downloaded.isFailure() || !downloaded.data() || !*downloaded.data()) co_return std::nullopt;
  const std::shared_ptr<DownloadedFile> received = *downloaded.data();
  // The editor may have saved the copy while the download ran: replacing it now would lose that
  // save, so the user decides as for any conflict.
  const auto fileNow = manager_->getIfExists(current);
  if (fileNow && (fileNow != fileBefore || syncServiceHashOf(fileNow) != hashBefore)) {
    AppLogger::info(
        QStringLiteral("Working copy changed during the download"),
        {.data = syncServiceLogData(current), .source = QStringLiteral("DocumentSyncService/open")});
    co_return DocumentSyncOpenResult{.document = current, .file = *fileNow, .hasConflict = true};
  }
  try {
    const QString file = manager_->saveDownloadedDocument(current, *received, serverInstant);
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
  // Wait for the upload of this document asked for before this one; the file is read only then.
  const auto key = std::make_pair(document.documentTenantId, document.id);
  std::optional<QFuture<void>> previous;
  if (const auto found = uploads_->last.find(key); found != uploads_->last.end())
    previous = found->second.done;
  auto turn = std::make_shared<QPromise<void>>();
  turn->start();
  const uint64_t number = ++uploads_->counter;
  uploads_->last[key] = UploadTurn{turn->future(), number};
  // Ends this upload's turn however the upload ends.
  struct TurnEnd {
    std::shared_ptr<UploadQueue> queue;
    std::pair<int64_t, int64_t> key;
    uint64_t number;
    std::shared_ptr<QPromise<void>> turn;
    ~TurnEnd() {
      turn->finish();
      const auto found = queue->last.find(key);
      if (found != queue->last.end() && found->second.number == number) queue->last.erase(found);
    }
  };
  const TurnEnd end{uploads_, key, number, turn};
  if (previous && !previous->isFinished()) {
    AppLogger::info(
        QStringLiteral("Upload waits for the earlier upload of the document"),
        {.data = syncServiceLogData(document), .source = QStringLiteral("DocumentSyncService/upload")});
    QFuture<void> waitFor = *previous;
    co_await waitFor;
  }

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
