#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "modules/documents/data/downloaded_file.h"
#include "modules/documents/models/document_model.h"
#include "modules/documents/models/document_sync_models.h"
#include "modules/documents/models/local_document_metadata.h"

namespace velmora {

// The working copies of documents on disk:
//   <root>/"test"|"prod"/"tenant_<documentTenantId>"/"doc_<id>"/<file name> and "metadata.json".
// Every path it builds from server data stays inside its document folder.
class LocalDocumentManager {
 public:
  // `localDocumentsRoot`: the "LocalDocuments" folder (by default in the application-support
  // folder); `isTestServer`: the build track's server folder (by default this build's).
  LocalDocumentManager();
  LocalDocumentManager(QString localDocumentsRoot, bool isTestServer);

  QString serverDirectory() const;
  QString tenantDirectory(int64_t tenantId) const;
  QString documentDirectoryPath(const DocumentModel& document) const;

  // The server's change instant of a document: its update, else its creation (UTC).
  static std::optional<QDateTime> serverChangedAt(const DocumentModel& document);

  // The file the document's copy is written to (the layout above).
  QString getDocumentFile(const DocumentModel& document) const;
  // The existing working copy: the file of the document's current name, else (after a rename on
  // the server) the copy already in the folder (workingCopyIn); none when there is none.
  std::optional<QString> getIfExists(const DocumentModel& document) const;
  std::optional<QString> getDocumentDirectory(const DocumentModel& document) const;

  // None when there is no "metadata.json" or it cannot be read (then `unreadable`, when given,
  // is set; the damage is logged without the file's content).
  std::optional<LocalDocumentMetadata> readMetadata(const DocumentModel& document, bool* unreadable = nullptr) const;
  // Written atomically; throws std::runtime_error when it cannot be written.
  void saveMetadata(const DocumentModel& document, const LocalDocumentMetadata& metadata) const;
  // Metadata for the file as it is now, based on the server version changed at `serverChangedAt`.
  LocalDocumentMetadata metadataForFile(int64_t tenantId, int64_t documentId, const QString& file,
                                        std::optional<QDateTime> serverChangedAt) const;

  static std::optional<QString> fileHash(const QString& file);

  // Writes the downloaded bytes as the document's working copy: the new file is complete before
  // it replaces the old one; then the folder's other files go and the metadata records the new
  // version. Returns the file; throws std::runtime_error when it cannot be written (the previous
  // copy and metadata then stay as they were).
  QString saveDocument(const DocumentModel& document, const QByteArray& bytes,
                       std::optional<QDateTime> serverChangedAt) const;

  // The same for a download received on disk (in the document folder, DownloadedFile): it is moved
  // into place in one step and its hash, taken while it arrived, is recorded.
  QString saveDownloadedDocument(const DocumentModel& document, DownloadedFile& downloaded,
                                 std::optional<QDateTime> serverChangedAt) const;

  DocumentSyncInfo getSyncInfo(const DocumentModel& document, std::optional<QDateTime> serverChangedAt) const;
  // The state of an existing copy from its metadata and the hash of its bytes now (none: they
  // could not be read), against the server version changed at `serverChangedAt`.
  static DocumentSyncState syncStateOf(const std::optional<LocalDocumentMetadata>& metadata,
                                       const std::optional<QString>& hash,
                                       std::optional<QDateTime> serverChangedAt);

  // Whether the copy differs from what was last synchronised, read from disk now: no metadata,
  // metadata without a server instant or hash, or a file whose hash is not the recorded one.
  // None when the folder holds no working copy.
  std::optional<bool> hasLocalChanges(int64_t tenantId, int64_t documentId) const;

  // The working copies of a tenant on this server folder, read from disk only.
  std::vector<DocumentSyncItem> findLocalSyncItems(int64_t tenantId) const;

  // Removes the document folder (`delete` of the working copy).
  void deleteDocument(const DocumentModel& document) const;
  // Removes every "doc_<id>" folder of the id in any tenant folder of the server folder.
  void deleteByDocumentId(int64_t documentId) const;
  // Renames an existing copy to the new document's file name (a file of that name goes first).
  void renameLocalDocument(const DocumentModel& document, const DocumentModel& newDocument) const;

  // The working copy in a document folder, whatever its name: the file whose bytes are the ones
  // "metadata.json" records as last synchronised, else the only file there. "metadata.json" and
  // editors' scratch files (WorkingCopyPaths::isEditorScratchFile) never count; none when there
  // is no file, or several and none of them with the recorded bytes.
  static std::optional<QString> workingCopyIn(const QString& documentDirectory,
                                              const std::optional<QString>& syncedHash);

 private:
  // Removes everything of the document folder but the copy and "metadata.json".
  static void keepOnlyCopy(const QString& directory, const QString& target);

  QString root_;
  bool isTestServer_;
};

}  // namespace velmora
