/*
 * Puts the user's decisions around the sync service's open and upload. openWithConflictHandling
 * opens the working copy; on a conflict it asks chooseWhenOpening and then keeps the copy, uploads
 * it, or deletes it and opens again. saveWithConflictHandling checks the server first. It uploads
 * without asking only when the server is unchanged and was last changed by the current user;
 * otherwise it asks chooseWhenSaving. Failures it returns carry DocumentSyncTexts constants that
 * tell the caller why nothing was uploaded. No question is asked once the parish is no longer
 * shown.
 */
#include "modules/documents/sync/document_sync_coordinator.h"

#include "core/logging/app_logger.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/sync/document_sync_texts.h"

namespace velmora {

namespace {

// An unset sink drops the text.
void coordinatorShow(const std::function<void(const QString&)>& sink, const QString& text) {
  if (sink) sink(text);
}

}  // namespace

DocumentSyncCoordinator::DocumentSyncCoordinator(std::shared_ptr<LocalDocumentManager> manager,
                                                 std::shared_ptr<DocumentSyncService> service)
    : manager_(std::move(manager)), service_(std::move(service)) {}

QCoro::Task<std::optional<DocumentSyncOpenResult>> DocumentSyncCoordinator::openWithConflictHandling(
    OpenTexts texts, DocumentModel document, std::shared_ptr<DocumentRepository> repository,
    std::shared_ptr<DocumentSyncChoices> choices, DocumentSyncMessages messages) {
  auto result = co_await service_->open(repository, document, messages.progress);
  if (!result) {
    coordinatorShow(messages.error, texts.couldNotOpen);
    co_return std::nullopt;
  }
  if (!result->hasConflict) co_return result;
  // Not asked in front of another parish: the copy stays as it is, for the way back.
  if (!messages.stillShown()) co_return std::nullopt;

  // Asked in a statement of its own: g++ 12 destroys the result of a conditional around co_await twice.
  std::optional<DocumentConflictChoice> choice;
  // Without a choices object the choice stays empty and counts as dismissed.
  if (choices) {
    auto asking = choices->chooseWhenOpening(result->document);
    choice = co_await std::move(asking);
  }
  if (!choice || *choice == DocumentConflictChoice::cancel) co_return std::nullopt;

  switch (*choice) {
    case DocumentConflictChoice::keepDraft:
      // Clearing the flag lets the caller edit the local copy as it is.
      result->hasConflict = false;
      co_return result;
    case DocumentConflictChoice::uploadLocal: {
      // The user asked for the upload now, not at a save that may never come.
      const auto uploaded = co_await service_->upload(result->document, result->file, repository);
      // A failed upload only informs the user. The copy still opens with the document as it was,
      // and the flag is cleared in both cases.
      if (uploaded.isFailure() || !uploaded.data()) coordinatorShow(messages.info, texts.couldNotSave);
      else result->document = *uploaded.data();
      result->hasConflict = false;
      co_return result;
    }
    case DocumentConflictChoice::useServer: {
      try {
        // If deleting throws, the error is logged with the document id and nothing opens; the
        // second open below is never reached.
        manager_->deleteDocument(result->document);
      } catch (const std::exception& error) {
        AppLogger::error(QStringLiteral("Working copy could not be removed"),
                         {.data = {{QStringLiteral("documentId"), QVariant::fromValue<qint64>(document.id)}},
                          .source = QStringLiteral("DocumentSyncCoordinator/openWithConflictHandling"),
                          .error = QString::fromUtf8(error.what())});
        coordinatorShow(messages.error, texts.couldNotOpen);
        co_return std::nullopt;
      }
      // Opens with the caller's document, not the conflicting one from the first open.
      auto reopened = co_await service_->open(repository, document, messages.progress);
      if (!reopened) coordinatorShow(messages.error, texts.couldNotOpen);
      co_return reopened;
    }
    case DocumentConflictChoice::cancel:
      break;
  }
  co_return std::nullopt;
}

QCoro::Task<RepoResult<DocumentModel>> DocumentSyncCoordinator::saveWithConflictHandling(
    SaveTexts texts, std::optional<int64_t> currentUserId, DocumentModel document, QString file,
    std::shared_ptr<DocumentRepository> repository, std::shared_ptr<DocumentSyncChoices> choices,
    DocumentSyncMessages messages, std::optional<QString> contentType) {
  const auto check = co_await service_->checkBeforeSave(currentUserId, document, repository);
  // A success without a check result is handled as a failed check.
  if (check.isFailure() || !check.data()) {
    coordinatorShow(messages.info, texts.checkFailed);
    co_return RepoResult<DocumentModel>::failureMessage(DocumentSyncTexts::kCheckFailed);
  }
  const DocumentSaveCheck& state = *check.data();
  // Upload with the owning tenant as the caller knows it, the rest as the server has it now.
  DocumentModel target = state.document;
  // Example: the server reports tenant 5 but the caller passed 7; the upload goes out with 7 and
  // the server's other fields.
  target.documentTenantId = document.documentTenantId;

  // Both must hold: a server version last changed by someone else still asks, even when it is
  // unchanged.
  bool upload = state.serverUnchanged && state.lastChangedByCurrentUser;
  if (!upload) {
    // Not asked in front of another parish: the upload waits, the copy stays as work in progress.
    if (!messages.stillShown())
      co_return RepoResult<DocumentModel>::failureMessage(DocumentSyncTexts::kUploadDeferred);
    std::optional<DocumentConflictChoice> choice;
    if (choices) {
      auto asking = choices->chooseWhenSaving(state.document, state.document.lastEditorUserName());
      choice = co_await std::move(asking);
    }
    // Keeping the draft defers the upload, the same as a dismissal or cancel.
    if (!choice || *choice == DocumentConflictChoice::cancel || *choice == DocumentConflictChoice::keepDraft) {
      co_return RepoResult<DocumentModel>::failureMessage(DocumentSyncTexts::kUploadDeferred);
    }
    if (*choice == DocumentConflictChoice::useServer) {
      try {
        // Deletes the working copy of the server's document, with the caller's tenant.
        manager_->deleteDocument(target);
      } catch (const std::exception&) {
        // A failed deletion returns kNoAction and shows no text.
        co_return RepoResult<DocumentModel>::failureMessage(DocumentSyncTexts::kNoAction);
      }
      // The discarded text is shown only after the deletion succeeded.
      coordinatorShow(messages.info, texts.discarded);
      co_return RepoResult<DocumentModel>::failureMessage(DocumentSyncTexts::kDraftDiscarded);
    }
    // Any other choice uploads nothing.
    if (*choice != DocumentConflictChoice::uploadLocal) {
      co_return RepoResult<DocumentModel>::failureMessage(DocumentSyncTexts::kNoAction);
    }
  }
  auto uploaded = co_await service_->upload(target, file, repository, contentType);
  // The could-not-save text is shown, but the failed result is still returned, so the caller can
  // read its message.
  if (uploaded.isFailure() || !uploaded.data()) coordinatorShow(messages.info, texts.couldNotSave);
  co_return uploaded;
}

}  // namespace velmora
