#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/shell/app_message/tenant_messages.h"
#include "modules/documents/models/document_folder.h"
#include "modules/documents/models/document_model.h"
#include "modules/documents/models/office_document_type.h"
#include "modules/documents/sync/document_sync_choices.h"
#include "platform/state/providers.h"

class QIODevice;
class QWidget;

namespace velmora {

class DocumentWorkingCopyActions;

// The folder commands of the documents tab. Each sends one command; a failure shows the answer's
// message (else the could-not text) as an error and leaves the tree as it was; a success changes
// the tree. There are no success messages. Each returns whether the command succeeded.
class FolderActions {
 public:
  static QCoro::Task<bool> addFolder(platform::ProviderContainer* container, QString name, int64_t tenantId,
                                     std::optional<int64_t> parentId);
  static QCoro::Task<bool> renameFolder(platform::ProviderContainer* container, DocumentFolder folder,
                                        QString name);
  static QCoro::Task<bool> moveFolder(platform::ProviderContainer* container, DocumentFolder folder,
                                      std::optional<int64_t> newParentId);
  static QCoro::Task<bool> deleteFolder(platform::ProviderContainer* container, DocumentFolder folder);
  // Turns the folder's release for the internal or the public web display on or off.
  static QCoro::Task<bool> toggleReleaseWebIntern(platform::ProviderContainer* container,
                                                  DocumentFolder folder, bool on);
  static QCoro::Task<bool> toggleReleaseWebPublic(platform::ProviderContainer* container,
                                                  DocumentFolder folder, bool on);
  // Shares the tenant's root folder with the target tenant or stops sharing it: the share list
  // shows the change at once and goes back when the server refuses it (with the error shown).
  // A second change of the same box while the first is being saved is dropped. Returns whether
  // the server confirmed the change.
  static QCoro::Task<bool> setTenantShare(platform::ProviderContainer* container, int64_t tenantId,
                                          int64_t rootFolderId, bool shared, int64_t targetTenantId);
};

// The document commands: a success shows its information message and reloads the folders'
// lists; a failure shows an error message and changes nothing.
class DocumentActions {
 public:
  static QCoro::Task<bool> renameDocument(platform::ProviderContainer* container, int64_t tenantId,
                                          DocumentModel document, QString newName);
  static QCoro::Task<bool> copyDocument(platform::ProviderContainer* container, int64_t tenantId,
                                        DocumentModel document);
  static QCoro::Task<bool> moveDocument(platform::ProviderContainer* container, int64_t tenantId,
                                        DocumentModel document, int64_t targetFolderId);
  static QCoro::Task<bool> deleteDocument(platform::ProviderContainer* container, int64_t tenantId,
                                          DocumentModel document);
  // Stores the body (read as it is sent, see DocumentRepository::uploadFile) as a new document of
  // the folder, the file name split at its last "." into name and ending; the stored document, or
  // none after a failure (shown as an error).
  static QCoro::Task<std::optional<DocumentModel>> uploadFile(platform::ProviderContainer* container,
                                                              int64_t tenantId, int64_t folderId,
                                                              QString fileName,
                                                              std::shared_ptr<QIODevice> body);
  // Uploads the blank Office file of the type as "<name><ending>" into the folder, announces it
  // and opens it as a working copy; the new document, or none after a failure.
  static QCoro::Task<std::optional<DocumentModel>> createEmptyDocument(platform::ProviderContainer* container,
                                                                       int64_t tenantId, int64_t folderId,
                                                                       QString name, OfficeDocumentType type);
  // Switches the document's web display (none counts as off).
  static QCoro::Task<bool> toggleWebVisibility(platform::ProviderContainer* container, int64_t tenantId,
                                               DocumentModel document);
  // Fetches the bytes and saves them where the user chooses (the native save dialog); the saved
  // message only when a path was chosen. Whether the bytes were written.
  static QCoro::Task<bool> downloadDocument(platform::ProviderContainer* container, int64_t tenantId,
                                            DocumentModel document);
  // The document's download address; none after a failure (shown as an error).
  static QCoro::Task<std::optional<QString>> getDocumentDownloadUrl(platform::ProviderContainer* container,
                                                                    int64_t tenantId, DocumentModel document);
  // Template variants: the template wording of the messages, and the template lists reload.
  static QCoro::Task<bool> renameDocument(platform::ProviderContainer* container, int64_t tenantId,
                                          DocumentModel document, QString newName, bool isTemplate);
  static QCoro::Task<bool> copyDocument(platform::ProviderContainer* container, int64_t tenantId,
                                        DocumentModel document, bool isTemplate);
  static QCoro::Task<bool> deleteDocument(platform::ProviderContainer* container, int64_t tenantId,
                                          DocumentModel document, bool isTemplate);
  static QCoro::Task<bool> downloadDocument(platform::ProviderContainer* container, int64_t tenantId,
                                            DocumentModel document, bool isTemplate);
  // A blank template is uploaded with the content type "template" and opens as a template.
  static QCoro::Task<std::optional<DocumentModel>> createEmptyDocument(platform::ProviderContainer* container,
                                                                       int64_t tenantId, int64_t folderId,
                                                                       QString name, OfficeDocumentType type,
                                                                       bool isTemplate);
  // A new document of the template in the target folder (action 158).
  static QCoro::Task<bool> createDocumentFromTemplate(platform::ProviderContainer* container,
                                                      int64_t tenantId, int64_t targetFolderId,
                                                      int64_t templateDocumentId, QString documentName);
  // The root folders the template is offered in, exactly these (action 157).
  static QCoro::Task<bool> saveRootFolderAssignments(platform::ProviderContainer* container, int64_t tenantId,
                                                     int64_t templateDocumentId,
                                                     std::vector<int64_t> rootFolderIds);
  // Reloads the documents of the tenant's folder.
  // Opens the document's working copy in its application. What it asks and reports, and the file
  // it opens, belong to `parish` (taken before the caller's first await): nothing of it shows once
  // another parish is in front of the user.
  static QCoro::Task<void> openWorkingCopy(TenantMessages parish, DocumentModel document,
                                           bool isTemplate = false);
  // The working copies' messages of that parish, quiet once another one shows.
  static DocumentSyncMessages workingCopyMessages(const TenantMessages& parish);
  static void invalidateDocumentView(platform::ProviderContainer* container, int64_t tenantId,
                                     int64_t folderId);
};

// The working copies of the running application: the real file opener, the dialogs of the
// working copies over the active window, messages on the message bus.
extern const platform::FutureProvider<std::shared_ptr<DocumentWorkingCopyActions>>
    documentWorkingCopyActionsProvider;

// Shows the "In Arbeit" overview of the tenant's working copies over `context`.
QCoro::Task<void> openDocumentSyncOverview(QWidget* context, platform::ProviderContainer* container,
                                           int64_t tenantId);

}  // namespace velmora
