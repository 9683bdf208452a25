#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/utils/repo_result.h"
#include "modules/documents/models/document_model.h"
#include "modules/documents/models/document_sync_models.h"
#include "modules/documents/sync/local_document_manager.h"

namespace velmora {

class DocumentRepository;

// Opening, checking and uploading working copies against the server.
class DocumentSyncService {
 public:
  explicit DocumentSyncService(std::shared_ptr<LocalDocumentManager> manager);

  LocalDocumentManager& manager() const { return *manager_; }

  // The copy to open: a conflict is reported, a local change kept, a newer server version (or a
  // missing copy) downloaded. None when the document cannot be loaded or downloaded.
  QCoro::Task<std::optional<DocumentSyncOpenResult>> open(std::shared_ptr<DocumentRepository> repository,
                                                          DocumentModel document);

  QCoro::Task<RepoResult<DocumentSaveCheck>> checkBeforeSave(std::optional<int64_t> currentUserId,
                                                             DocumentModel document,
                                                             std::shared_ptr<DocumentRepository> repository);

  // Uploads the file's bytes as a new version of the document under the document's own name and
  // ending; on success the metadata records the uploaded bytes' hash and the new server version.
  QCoro::Task<RepoResult<DocumentModel>> upload(DocumentModel document, QString file,
                                                std::shared_ptr<DocumentRepository> repository,
                                                std::optional<QString> contentType = std::nullopt);

 private:
  std::shared_ptr<LocalDocumentManager> manager_;
};

}  // namespace velmora
