/*
 * Maps each document to a folder under the root, then the server folder, then the tenant folder
 * and then the document folder. Each document folder holds one working copy beside
 * "metadata.json", which records the server change instant and the hash of the bytes last
 * synchronised. Saves put the new bytes in place, clear the rest of the folder with keepOnlyCopy
 * and write the metadata last. Reads find the copy under its current name, or else with
 * workingCopyIn, and compare its hash with the recorded one to derive the sync state.
 */
#include "modules/documents/sync/local_document_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <stdexcept>

#include "core/config/env.h"
#include "core/logging/app_logger.h"
#include "modules/documents/data/document_path_helper.h"
#include "modules/documents/sync/file_hash.h"
#include "modules/documents/sync/working_copy_paths.h"

namespace velmora {

namespace {

std::optional<QDateTime> managerModifiedUtc(const QString& file) {
  const QFileInfo info(file);
  const QDateTime modified = info.lastModified();
  // None for a missing file or an invalid timestamp; the result is converted to UTC so the stored
  // local instant is in the same zone as the server one.
  if (!info.exists() || !modified.isValid()) return std::nullopt;
  return modified.toUTC();
}

void managerWriteAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile out(path);
  // QSaveFile writes to a temporary file and replaces `path` only on commit(), so a failure here
  // leaves the previous file as it was.
  if (!out.open(QIODevice::WriteOnly)) {
    throw std::runtime_error("cannot write " + QFileInfo(path).fileName().toStdString() + ": " +
                             out.errorString().toStdString());
  }
  // A short write throws before commit(), so QSaveFile discards its temporary file and the target
  // keeps its old bytes; the message carries the file name, not the full path.
  if (out.write(bytes) != bytes.size() || !out.commit()) {
    throw std::runtime_error("cannot write " + QFileInfo(path).fileName().toStdString() + ": " +
                             out.errorString().toStdString());
  }
}

// A warning logged on the application's thread: the working copies are also read beside it.
void managerWarnOnAppThread(QString message, LogArgs args) {
  QCoreApplication* application = QCoreApplication::instance();
  // With no application instance, or when already on its thread, the warning is logged directly;
  // otherwise it is posted as a queued call.
  if (!application || QThread::currentThread() == application->thread()) {
    AppLogger::warning(message, args);
    return;
  }
  // The message and args are moved into the lambda because it runs later, after this function has
  // returned.
  QMetaObject::invokeMethod(
      application,
      [message = std::move(message), args = std::move(args)] { AppLogger::warning(message, args); },
      Qt::QueuedConnection);
}

// The local-change rule of the overview: no metadata, no server instant or hash recorded, or a
// file whose bytes are not the recorded ones.
bool managerChangedLocally(const QString& file, const std::optional<LocalDocumentMetadata>& metadata) {
  // Missing metadata, server instant or hash gives true without reading the file; a file that
  // cannot be hashed also counts as changed. Unlike syncStateOf, a missing server instant alone
  // counts as a local change.
  if (!metadata || !metadata->serverChangedAtUtc || !metadata->localSyncedHash) return true;
  const auto hash = FileHash::sha256OfFile(file);
  return !hash || *hash != *metadata->localSyncedHash;
}

}  // namespace

LocalDocumentManager::LocalDocumentManager()
    : LocalDocumentManager(DocumentPathHelper::getLocalDocumentsDirectory(), AppEnv::isTestServer()) {}

LocalDocumentManager::LocalDocumentManager(QString localDocumentsRoot, bool isTestServer)
    : root_(std::move(localDocumentsRoot)), isTestServer_(isTestServer) {}

QString LocalDocumentManager::serverDirectory() const {
  return root_ + QLatin1Char('/') + WorkingCopyPaths::serverFolderName(isTestServer_);
}

QString LocalDocumentManager::tenantDirectory(int64_t tenantId) const {
  return serverDirectory() + QLatin1Char('/') + WorkingCopyPaths::kTenantPrefix + QString::number(tenantId);
}

// The folder is keyed only by tenant and id, never by name, so a rename on the server keeps the
// same folder; callers build a DocumentModel with just those two fields.
QString LocalDocumentManager::documentDirectoryPath(const DocumentModel& document) const {
  return tenantDirectory(document.documentTenantId) + QLatin1Char('/') + WorkingCopyPaths::kDocumentPrefix +
         QString::number(document.id);
}

std::optional<QDateTime> LocalDocumentManager::serverChangedAt(const DocumentModel& document) {
  // A document that was never updated reports its creation instant; with neither instant it
  // returns none, which syncStateOf treats as no server change.
  auto instant = document.updatedAtUtc();
  if (!instant) instant = document.createdAtUtc();
  if (!instant) return std::nullopt;
  return instant->toUtc();
}

QString LocalDocumentManager::getDocumentFile(const DocumentModel& document) const {
  const QString directory = documentDirectoryPath(document);
  const QString fileName = WorkingCopyPaths::documentFileName(document.name, document.ending);
  // The name is cleaned to one plain segment; this guards the rule, whatever the server sends.
  const auto path = DocumentPathHelper::childPath(directory, fileName);
  // A name equal to the metadata file name is refused as well: it would overwrite "metadata.json",
  // and workingCopyIn would then skip it as a copy.
  if (!path || fileName == WorkingCopyPaths::kMetadataFileName) {
    throw std::runtime_error("the document's file name leaves its folder");
  }
  return *path;
}

std::optional<QString> LocalDocumentManager::workingCopyIn(const QString& documentDirectory,
                                                           const std::optional<QString>& syncedHash) {
  QDir dir(documentDirectory);
  if (!dir.exists()) return std::nullopt;
  QStringList candidates;
  for (const QFileInfo& info :
       dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString name = info.fileName();
    if (name == WorkingCopyPaths::kMetadataFileName || WorkingCopyPaths::isEditorScratchFile(name)) continue;
    candidates.push_back(info.absoluteFilePath());
  }
  // A single candidate is returned even when its hash differs from the recorded one; this is how a
  // locally edited copy is still found.
  if (candidates.size() == 1) return candidates.front();
  // With several files and no recorded hash there is no basis for a choice. Example: "a.docx" and
  // "b.docx" with recorded hash H returns the first one, in name order, whose hash is H.
  if (candidates.isEmpty() || !syncedHash) return std::nullopt;
  for (const QString& file : candidates) {
    // A file that cannot be hashed gives none, which never equals the recorded hash.
    if (fileHash(file) == syncedHash) return file;
  }
  return std::nullopt;
}

std::optional<QString> LocalDocumentManager::getIfExists(const DocumentModel& document) const {
  // getDocumentFile throws for an unsafe name before any fallback is tried.
  const QString file = getDocumentFile(document);
  // The file under the current name is taken without hashing; the folder is searched only when it
  // is missing, for example after a rename on the server.
  if (QFileInfo(file).isFile()) return file;
  const auto metadata = readMetadata(document);
  return workingCopyIn(documentDirectoryPath(document), metadata ? metadata->localSyncedHash : std::nullopt);
}

std::optional<QString> LocalDocumentManager::getDocumentDirectory(const DocumentModel& document) const {
  const auto file = getIfExists(document);
  if (!file) return std::nullopt;
  return QFileInfo(*file).absolutePath();
}

std::optional<LocalDocumentMetadata> LocalDocumentManager::readMetadata(const DocumentModel& document,
                                                                        bool* unreadable) const {
  // The flag is reset first, so it is false whenever none is returned for a missing file.
  if (unreadable) *unreadable = false;
  const QString path = documentDirectoryPath(document) + QLatin1Char('/') + WorkingCopyPaths::kMetadataFileName;
  QFile file(path);
  // A missing file is the normal no-metadata case and is not logged; only failures to open or
  // parse set `unreadable`.
  if (!file.exists()) return std::nullopt;
  try {
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot be opened");
    return LocalDocumentMetadata::fromJson(file.readAll());
  } catch (const std::exception& error) {
    // Any std::exception from opening or from fromJson ends here: the caller gets none and the
    // warning carries only ids and the error text.
    if (unreadable) *unreadable = true;
    managerWarnOnAppThread(
        QStringLiteral("Working copy metadata unreadable"),
        {.data = {{QStringLiteral("tenantId"), QVariant::fromValue<qint64>(document.documentTenantId)},
                  {QStringLiteral("documentId"), QVariant::fromValue<qint64>(document.id)},
                  {QStringLiteral("message"), QString::fromUtf8(error.what())}},
         .source = QStringLiteral("LocalDocumentManager/readMetadata")});
    return std::nullopt;
  }
}

void LocalDocumentManager::saveMetadata(const DocumentModel& document, const LocalDocumentMetadata& metadata) const {
  const QString directory = documentDirectoryPath(document);
  // mkpath also succeeds when the folder already exists, so this throws only when the folder
  // cannot be created.
  if (!QDir().mkpath(directory)) throw std::runtime_error("cannot create the document folder");
  managerWriteAtomically(directory + QLatin1Char('/') + WorkingCopyPaths::kMetadataFileName, metadata.toJson());
}

LocalDocumentMetadata LocalDocumentManager::metadataForFile(int64_t tenantId, int64_t documentId, const QString& file,
                                                            std::optional<QDateTime> serverChangedAt) const {
  LocalDocumentMetadata metadata;
  metadata.tenantId = tenantId;
  metadata.documentId = documentId;
  if (serverChangedAt) metadata.serverChangedAtUtc = serverChangedAt->toUTC();
  metadata.localChangedAtUtc = managerModifiedUtc(file);
  // The file is hashed as it is now; a file that cannot be read leaves localSyncedHash empty,
  // which later reads as a local change.
  metadata.localSyncedHash = fileHash(file);
  return metadata;
}

std::optional<QString> LocalDocumentManager::fileHash(const QString& file) { return FileHash::sha256OfFile(file); }

QString LocalDocumentManager::saveDocument(const DocumentModel& document, const QByteArray& bytes,
                                           std::optional<QDateTime> serverChangedAt) const {
  const QString directory = documentDirectoryPath(document);
  // The target is resolved before anything is created, so an unsafe name throws without touching
  // the disk.
  const QString target = getDocumentFile(document);
  if (!QDir().mkpath(directory)) throw std::runtime_error("cannot create the document folder");
  // The new file is complete on disk before it takes the old one's place.
  managerWriteAtomically(target, bytes);
  // Other files, such as a copy under an older name, are removed only after the new copy is in
  // place.
  keepOnlyCopy(directory, target);
  // The hash of the bytes written, which are the bytes on disk now.
  LocalDocumentMetadata metadata;
  metadata.tenantId = document.documentTenantId;
  metadata.documentId = document.id;
  if (serverChangedAt) metadata.serverChangedAtUtc = serverChangedAt->toUTC();
  metadata.localChangedAtUtc = managerModifiedUtc(target);
  metadata.localSyncedHash = FileHash::sha256(bytes);
  // Metadata is written last; if this throws, the new file stays on disk and the exception reaches
  // the caller.
  saveMetadata(document, metadata);
  return target;
}

QString LocalDocumentManager::saveDownloadedDocument(const DocumentModel& document,
                                                     DownloadedFile& downloaded,
                                                     std::optional<QDateTime> serverChangedAt) const {
  const QString directory = documentDirectoryPath(document);
  const QString target = getDocumentFile(document);
  // The download's folder must be exactly the document folder; otherwise this throws before
  // anything is moved.
  if (QFileInfo(downloaded.path()).absolutePath() != QFileInfo(directory).absoluteFilePath())
    throw std::runtime_error("the download was not received in the document folder");
  if (!downloaded.replace(target)) throw std::runtime_error("cannot move the download into place");
  keepOnlyCopy(directory, target);
  LocalDocumentMetadata metadata;
  metadata.tenantId = document.documentTenantId;
  metadata.documentId = document.id;
  if (serverChangedAt) metadata.serverChangedAtUtc = serverChangedAt->toUTC();
  metadata.localChangedAtUtc = managerModifiedUtc(target);
  // The hash is taken from the download object, so the target file is not read again.
  metadata.localSyncedHash = downloaded.sha256();
  saveMetadata(document, metadata);
  return target;
}

void LocalDocumentManager::keepOnlyCopy(const QString& directory, const QString& target) {
  QDir dir(directory);
  // Hidden and System entries are listed too, so dot files and broken links are also cleared.
  for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (info.fileName() == WorkingCopyPaths::kMetadataFileName || info.absoluteFilePath() == QFileInfo(target).absoluteFilePath()) {
      continue;
    }
    // A link to a folder is removed as a link; only real folders are removed recursively, so
    // nothing outside the document folder is deleted through a link.
    if (info.isDir() && !info.isSymLink()) {
      QDir(info.absoluteFilePath()).removeRecursively();
    } else {
      QFile::remove(info.absoluteFilePath());
    }
  }
}

DocumentSyncInfo LocalDocumentManager::getSyncInfo(const DocumentModel& document,
                                                   std::optional<QDateTime> serverChangedAt) const {
  const auto file = getIfExists(document);
  // Without a local copy there is nothing to compare, so the state is synced.
  if (!file) return {.hasLocalCopy = false, .state = DocumentSyncState::synced};
  const auto metadata = readMetadata(document);
  std::optional<QString> hash;
  // The file is hashed only when there is a recorded hash to compare with; otherwise hash stays
  // none and syncStateOf reports a local change anyway.
  if (metadata && metadata->localSyncedHash) hash = fileHash(*file);
  return {.hasLocalCopy = true, .state = syncStateOf(metadata, hash, serverChangedAt)};
}

DocumentSyncState LocalDocumentManager::syncStateOf(const std::optional<LocalDocumentMetadata>& metadata,
                                                    const std::optional<QString>& hash,
                                                    std::optional<QDateTime> serverChangedAt) {
  // Example: recorded server instant 10:00, server now 10:05 and an unchanged hash give
  // serverNewer; the same with a different hash gives conflict.
  if (!metadata) return DocumentSyncState::localNewer;
  const bool localChanged = !metadata->localSyncedHash || !hash || *hash != *metadata->localSyncedHash;
  // A missing instant on either side counts as no server change, so only local differences decide
  // the state then.
  const bool serverChanged = serverChangedAt && metadata->serverChangedAtUtc &&
                             serverChangedAt->toUTC() > metadata->serverChangedAtUtc->toUTC();
  if (localChanged && serverChanged) return DocumentSyncState::conflict;
  if (localChanged) return DocumentSyncState::localNewer;
  if (serverChanged) return DocumentSyncState::serverNewer;
  return DocumentSyncState::synced;
}

std::optional<bool> LocalDocumentManager::hasLocalChanges(int64_t tenantId, int64_t documentId) const {
  // Only id and tenant are set, which is all that documentDirectoryPath and readMetadata use.
  DocumentModel key;
  key.id = documentId;
  key.documentTenantId = tenantId;
  const auto metadata = readMetadata(key);
  const auto file =
      workingCopyIn(documentDirectoryPath(key), metadata ? metadata->localSyncedHash : std::nullopt);
  // None means the folder holds no identifiable copy, which is different from "no changes".
  if (!file) return std::nullopt;
  return managerChangedLocally(*file, metadata);
}

std::vector<DocumentSyncItem> LocalDocumentManager::findLocalSyncItems(int64_t tenantId) const {
  std::vector<DocumentSyncItem> items;
  const QDir tenantDir(tenantDirectory(tenantId));
  if (!tenantDir.exists()) return items;
  // Document folders are visited in name order; a folder that documentIdFromFolderName rejects is
  // skipped.
  for (const QFileInfo& folder : tenantDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const auto documentId = WorkingCopyPaths::documentIdFromFolderName(folder.fileName());
    if (!documentId) continue;
    DocumentModel key;
    key.id = *documentId;
    key.documentTenantId = tenantId;
    DocumentSyncItem item;
    item.tenantId = tenantId;
    item.documentId = *documentId;
    // The flag is kept in the item so callers can tell damaged metadata apart from missing
    // metadata.
    item.metadata = readMetadata(key, &item.metadataUnreadable);
    const auto& metadata = item.metadata;
    const auto file =
        workingCopyIn(folder.absoluteFilePath(), metadata ? metadata->localSyncedHash : std::nullopt);
    // A folder without an identifiable copy is left out of the result.
    if (!file) continue;
    item.localFile = *file;
    // Only localNewer or synced is possible here, because the server side is not consulted.
    item.state =
        managerChangedLocally(*file, metadata) ? DocumentSyncState::localNewer : DocumentSyncState::synced;
    items.push_back(std::move(item));
  }
  return items;
}

void LocalDocumentManager::deleteDocument(const DocumentModel& document) const {
  QDir dir(documentDirectoryPath(document));
  // A missing folder is not an error; only a failed recursive removal throws.
  if (dir.exists() && !dir.removeRecursively()) throw std::runtime_error("cannot remove the working copy");
}

void LocalDocumentManager::deleteByDocumentId(int64_t documentId) const {
  const QDir server(serverDirectory());
  if (!server.exists()) return;
  const QString folderName = WorkingCopyPaths::kDocumentPrefix + QString::number(documentId);
  bool failed = false;
  // Every tenant folder is tried even after a failure, and the error is thrown once at the end, so
  // one folder that cannot be removed does not stop the others.
  for (const QFileInfo& tenant : server.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (!tenant.fileName().startsWith(WorkingCopyPaths::kTenantPrefix)) continue;
    QDir doc(tenant.absoluteFilePath() + QLatin1Char('/') + folderName);
    if (doc.exists() && !doc.removeRecursively()) failed = true;
  }
  if (failed) throw std::runtime_error("cannot remove the working copy");
}

void LocalDocumentManager::renameLocalDocument(const DocumentModel& document, const DocumentModel& newDocument) const {
  const auto file = getIfExists(document);
  if (!file) return;
  DocumentModel renamed = newDocument;
  // Id and tenant come from the old document, so the target stays in the same folder and only the
  // file name changes.
  renamed.id = document.id;
  renamed.documentTenantId = document.documentTenantId;
  const QString target = getDocumentFile(renamed);
  // When the copy already has the target name there is nothing to do, and removing the target
  // below would delete the copy itself.
  if (QFileInfo(*file).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) return;
  // An existing file at the target name goes first, because QFile::rename does not overwrite.
  if (QFileInfo::exists(target) && !QFile::remove(target)) throw std::runtime_error("cannot replace the renamed file");
  if (!QFile::rename(*file, target)) throw std::runtime_error("cannot rename the working copy");
}

}  // namespace velmora
