#include "modules/documents/sync/document_sync_service.h"

#include <qcoro/qcorofuture.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <algorithm>

#include "core/logging/app_logger.h"
#include "core/utils/beside_window.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/sync/hashing_file_device.h"

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace velmora {

namespace {

QVariantMap syncServiceLogData(const DocumentModel& document) {
  return {{QStringLiteral("tenantId"), QVariant::fromValue<qint64>(document.documentTenantId)},
          {QStringLiteral("documentId"), QVariant::fromValue<qint64>(document.id)}};
}

// A file's state as its directory entry tells it: a write gives it a new size or new times, a
// replacement a new inode.
struct SyncServiceStamp {
  qint64 size = -1;
  qint64 inode = -1;
  qint64 modifiedNs = 0;
  qint64 changedNs = 0;
  bool operator==(const SyncServiceStamp&) const = default;
};

std::optional<SyncServiceStamp> syncServiceStampOf(const QString& path) {
#if defined(Q_OS_LINUX) || defined(Q_OS_DARWIN)
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
#if defined(Q_OS_LINUX)
  const timespec modified = info.st_mtim;
  const timespec changed = info.st_ctim;
#else
  const timespec modified = info.st_mtimespec;
  const timespec changed = info.st_ctimespec;
#endif
  return SyncServiceStamp{static_cast<qint64>(info.st_size), static_cast<qint64>(info.st_ino),
                          static_cast<qint64>(modified.tv_sec) * 1000000000LL + modified.tv_nsec,
                          static_cast<qint64>(changed.tv_sec) * 1000000000LL + changed.tv_nsec};
#else
  const QFileInfo info(path);
  if (!info.exists()) return std::nullopt;
  return SyncServiceStamp{info.size(), -1, info.lastModified().toMSecsSinceEpoch() * 1000000LL,
                          info.metadataChangeTime().toMSecsSinceEpoch() * 1000000LL};
#endif
}

// A write after a look changes a file's times only when the file system's clock has moved on
// since its last write; times this much older than the look always have.
constexpr qint64 kSyncServiceSettledNs = 2000000000LL;

// The working copy as read from disk: its file, the file's stamp and the hash of its bytes.
struct SyncServiceCopy {
  std::optional<QString> file;
  std::optional<SyncServiceStamp> stamp;
  std::optional<QString> hash;
  qint64 lookedAtNs = 0;  // wall-clock time of the look, taken before it
};

// The copy in the document folder (the file of the document's name, else the one workingCopyIn
// finds) with its stamp and hash; the copy may be large, so this runs beside the window's thread.
// When `earlier` looked at the same file, found the same stamp, and the file's times were settled
// then, no write came since: its hash is taken over and the bytes are not read again.
SyncServiceCopy syncServiceLookAtCopy(const QString& named, const QString& directory,
                                      const std::optional<QString>& syncedHash,
                                      const std::optional<SyncServiceCopy>& earlier) {
  SyncServiceCopy copy;
  copy.lookedAtNs = QDateTime::currentMSecsSinceEpoch() * 1000000LL;
  copy.file = QFileInfo(named).isFile() ? std::optional<QString>(named)
                                        : LocalDocumentManager::workingCopyIn(directory, syncedHash);
  if (!copy.file) return copy;
  copy.stamp = syncServiceStampOf(*copy.file);
  if (earlier && earlier->file == copy.file && earlier->stamp && earlier->stamp == copy.stamp &&
      earlier->lookedAtNs - std::max(earlier->stamp->modifiedNs, earlier->stamp->changedNs) >=
          kSyncServiceSettledNs) {
    copy.hash = earlier->hash;
    return copy;
  }
  copy.hash = LocalDocumentManager::fileHash(*copy.file);
  return copy;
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
  // The copy is read (and hashed) beside the window's thread; what it decides is decided here.
  QString named;
  QString directory;
  try {
    named = manager_->getDocumentFile(current);
    directory = manager_->documentDirectoryPath(current);
  } catch (const std::exception& error) {
    AppLogger::error(QStringLiteral("Working copy could not be written"),
                     {.data = syncServiceLogData(current),
                      .source = QStringLiteral("DocumentSyncService/open"),
                      .error = QString::fromUtf8(error.what())});
    co_return std::nullopt;
  }
  const auto metadataBefore = manager_->readMetadata(current);
  const std::optional<QString> syncedBefore = metadataBefore ? metadataBefore->localSyncedHash : std::nullopt;
  auto lookBefore = [named, directory, syncedBefore] {
    return syncServiceLookAtCopy(named, directory, syncedBefore, std::nullopt);
  };
  QFuture<SyncServiceCopy> lookingBefore = besideWindow(std::move(lookBefore));
  // The copy as the decision saw it.
  const SyncServiceCopy before = co_await lookingBefore;
  const DocumentSyncState state =
      LocalDocumentManager::syncStateOf(metadataBefore, before.hash, serverInstant);
  if (before.file && state == DocumentSyncState::conflict)
    co_return DocumentSyncOpenResult{.document = current, .file = *before.file, .hasConflict = true};
  if (before.file && (state == DocumentSyncState::localNewer || state == DocumentSyncState::synced))
    co_return DocumentSyncOpenResult{.document = current, .file = *before.file, .hasConflict = false};

  // The body goes to a hidden file beside the copy; the copy and its metadata change only once
  // it came whole.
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
  const auto metadataNow = manager_->readMetadata(current);
  const std::optional<QString> syncedNow = metadataNow ? metadataNow->localSyncedHash : std::nullopt;
  auto lookNow = [named, directory, syncedNow, before] {
    return syncServiceLookAtCopy(named, directory, syncedNow, before);
  };
  QFuture<SyncServiceCopy> lookingNow = besideWindow(std::move(lookNow));
  const SyncServiceCopy now = co_await lookingNow;
  if (now.file && (now.file != before.file || now.hash != before.hash)) {
    AppLogger::info(
        QStringLiteral("Working copy changed during the download"),
        {.data = syncServiceLogData(current), .source = QStringLiteral("DocumentSyncService/open")});
    co_return DocumentSyncOpenResult{.document = current, .file = *now.file, .hasConflict = true};
  }
  try {
    // Beside the window's thread too: replacing a large copy frees its blocks, which takes a while.
    auto manager = manager_;
    auto saving = [manager, current, received, serverInstant] {
      return manager->saveDownloadedDocument(current, *received, serverInstant);
    };
    QFuture<QString> saved = besideWindow(std::move(saving));
    const QString file = co_await saved;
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
  // The last blocks may still be hashing: that end is awaited beside the window's thread.
  auto finishing = [in] { return in->hashOfBytesRead(); };
  QFuture<std::optional<QString>> hashing = besideWindow(std::move(finishing));
  const std::optional<QString> hash = co_await hashing;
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
