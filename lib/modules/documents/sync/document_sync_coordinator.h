#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/utils/repo_result.h"
#include "modules/documents/models/document_model.h"
#include "modules/documents/models/document_sync_models.h"
#include "modules/documents/sync/document_sync_choices.h"
#include "modules/documents/sync/document_sync_service.h"

namespace velmora {

class DocumentRepository;

// Opening and saving working copies with the user deciding where copy and server diverged.
class DocumentSyncCoordinator {
 public:
  DocumentSyncCoordinator(std::shared_ptr<LocalDocumentManager> manager, std::shared_ptr<DocumentSyncService> service);

  DocumentSyncService& service() const { return *service_; }
  LocalDocumentManager& manager() const { return *manager_; }

  struct OpenTexts {
    QString couldNotOpen;
    QString couldNotSave;  // shown when "upload my version" fails
  };

  // The copy to edit, or none (then the could-not-open text was shown, or the user cancelled).
  // "Upload my version" uploads the local copy right away and opens it.
  QCoro::Task<std::optional<DocumentSyncOpenResult>> openWithConflictHandling(
      OpenTexts texts, DocumentModel document, std::shared_ptr<DocumentRepository> repository,
      std::shared_ptr<DocumentSyncChoices> choices, DocumentSyncMessages messages);

  struct SaveTexts {
    QString checkFailed;
    QString couldNotSave;
    QString discarded;
  };

  // Uploads a changed copy after the check against the server; the result of the upload, or a
  // failure telling why nothing was uploaded.
  QCoro::Task<RepoResult<DocumentModel>> saveWithConflictHandling(
      SaveTexts texts, std::optional<int64_t> currentUserId, DocumentModel document, QString file,
      std::shared_ptr<DocumentRepository> repository, std::shared_ptr<DocumentSyncChoices> choices,
      DocumentSyncMessages messages, std::optional<QString> contentType = std::nullopt);

 private:
  std::shared_ptr<LocalDocumentManager> manager_;
  std::shared_ptr<DocumentSyncService> service_;
};

}  // namespace velmora
