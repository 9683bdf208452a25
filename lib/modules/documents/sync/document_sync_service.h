#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QFuture>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "core/utils/repo_result.h"
#include "modules/documents/data/document_repository.h"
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
  // missing copy) downloaded. A copy saved while the download ran is never replaced: that is a
  // conflict too. None when the document cannot be loaded or downloaded; a download that fails
  // (or comes short) leaves the previous copy and its metadata as they were.
  QCoro::Task<std::optional<DocumentSyncOpenResult>> open(std::shared_ptr<DocumentRepository> repository,
                                                          DocumentModel document,
                                                          DocumentRepository::TransferProgress progress = {});

  QCoro::Task<RepoResult<DocumentSaveCheck>> checkBeforeSave(std::optional<int64_t> currentUserId,
                                                             DocumentModel document,
                                                             std::shared_ptr<DocumentRepository> repository);

  // Uploads the file's bytes as a new version of the document under the document's own name and
  // ending; on success the metadata records the uploaded bytes' hash and the new server version.
  // Uploads of one document run one at a time in the order they were asked for, each reading the
  // file when its turn comes, so the newest version arrives last.
  QCoro::Task<RepoResult<DocumentModel>> upload(DocumentModel document, QString file,
                                                std::shared_ptr<DocumentRepository> repository,
                                                std::optional<QString> contentType = std::nullopt);

 private:
  // The last upload asked for of each document (tenant id, document id), finished when it ends.
  struct UploadTurn {
    QFuture<void> done;
    uint64_t number = 0;
  };
  struct UploadQueue {
    std::map<std::pair<int64_t, int64_t>, UploadTurn> last;
    uint64_t counter = 0;
  };

  std::shared_ptr<LocalDocumentManager> manager_;
  std::shared_ptr<UploadQueue> uploads_ = std::make_shared<UploadQueue>();
};

}  // namespace velmora
