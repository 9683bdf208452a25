#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "modules/documents/models/document_conflict_choice.h"
#include "modules/documents/models/document_model.h"
#include "modules/documents/models/document_sync_models.h"
#include "modules/documents/sync/document_sync_choices.h"
#include "modules/documents/sync/document_sync_coordinator.h"
#include "modules/documents/sync/local_document_manager.h"
#include "modules/documents/sync/local_document_watch_manager.h"
#include "modules/documents/sync/working_copy_opener.h"

namespace velmora {

class AppLocalizations;
class DocumentRepository;

// The working-copy operations of the document actions: open a document for editing in its
// application, upload its settled changes, and what the "In Arbeit" overview does with a copy.
class DocumentWorkingCopyActions : public std::enable_shared_from_this<DocumentWorkingCopyActions> {
 public:
  struct Dependencies {
    std::shared_ptr<DocumentRepository> repository;
    std::shared_ptr<LocalDocumentManager> manager;
    std::shared_ptr<LocalDocumentWatchManager> watches;
    std::shared_ptr<DocumentSyncChoices> choices;
    std::shared_ptr<WorkingCopyOpener> opener;
    // Where an action reports, bound when the action starts to the parish shown then.
    std::function<DocumentSyncMessages()> messages;
    std::function<std::optional<int64_t>()> currentUserId;
    std::function<const AppLocalizations&()> texts;
    // Shows a folder in the file manager; OpenInFileManagerHelper by default.
    std::function<QCoro::Task<bool>(QString)> revealFolder;
    // The tenant's sync status (and document views) must be reloaded.
    std::function<void(int64_t tenantId)> onStatusChanged;
    // A document was uploaded as a new version.
    std::function<void(const DocumentModel&)> onDocumentSaved;
  };

  // Held in a shared_ptr: a running operation keeps the actions alive until it ends.
  static std::shared_ptr<DocumentWorkingCopyActions> create(Dependencies dependencies);
  explicit DocumentWorkingCopyActions(Dependencies dependencies);
  ~DocumentWorkingCopyActions();  // ends every watch without finalising

  // Opens the document's working copy in its application and uploads its settled changes. It
  // reports to `messages` (by default those of the parish shown now), and so do the saves its
  // watch reports later.
  QCoro::Task<void> openDocument(DocumentModel document, bool isTemplate = false);
  QCoro::Task<void> openDocument(DocumentModel document, bool isTemplate, DocumentSyncMessages messages);
  QCoro::Task<void> saveEditedDocument(DocumentModel document, QString file, bool editCompleted, bool isTemplate = false);

  QCoro::Task<void> openSyncItemForEdit(DocumentSyncItem item);
  QCoro::Task<DocumentSyncResult> resolveConflict(DocumentSyncItem item, DocumentConflictChoice choice);
  // Uploads the working copy as the document's new version without a further check.
  QCoro::Task<DocumentSyncResult> syncDocument(DocumentSyncItem item);
  QCoro::Task<bool> finishLocalDocumentWork(int64_t documentId, int64_t tenantId);
  // The item's state with its local side as the copy is on disk now (the server side as the item
  // was loaded): what "Arbeit beenden" asks about.
  QCoro::Task<DocumentSyncState> currentState(DocumentSyncItem item) const;
  QCoro::Task<void> openLocalDocumentLocation(DocumentModel document);
  // The working copy after the document was renamed on the server (`before` as the server had it
  // just before, `after` as it answered): the file takes the new name, its metadata moves on to
  // the new version when it was based on the one the rename replaced, and a watch follows the
  // file. A template's copy is deleted instead. Failures are logged; the rename itself stands.
  void followRename(const DocumentModel& before, const DocumentModel& after, bool isTemplate);

  LocalDocumentWatchManager& watches() const { return *deps_.watches; }
  DocumentSyncCoordinator& coordinator() const { return *coordinator_; }

 private:
  void watchForSaving(const DocumentModel& document, const QString& file, bool isTemplate,
                      const DocumentSyncMessages& messages);
  void statusChanged(int64_t tenantId) const;
  DocumentSyncMessages messagesNow() const;
  QCoro::Task<void> saveEditedDocument(DocumentModel document, QString file, bool editCompleted,
                                       bool isTemplate, DocumentSyncMessages messages);
  QCoro::Task<bool> openWithApplication(const DocumentModel& document, const QString& file,
                                        const QString& failureText, DocumentSyncMessages messages);

  Dependencies deps_;
  std::shared_ptr<DocumentSyncService> service_;
  std::shared_ptr<DocumentSyncCoordinator> coordinator_;
};

}  // namespace velmora
