/*
 * Ties working copies to the user's actions. Opening a document gets or reuses its copy through
 * the coordinator, opens it with the desktop application, and watches it so each later save is
 * checked and uploaded. Conflict choices, manual sync, renames, removal and revealing the folder
 * go through the same manager and watch manager. The constructor fills any dependency left empty
 * with a default and builds the sync service and coordinator over that one manager. Most
 * coroutines hold shared_from_this, so the object must be owned by a shared_ptr. Outcomes reach
 * the user through the messages captured when an action began, and onStatusChanged follows every
 * change.
 */
#include "modules/documents/sync/document_working_copy_actions.h"

#include <QFileInfo>
#include <qcoro/qcorofuture.h>

#include <exception>

#include "core/generated/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/services/system/open_in_file_manager_helper.h"
#include "core/utils/beside_window.h"
#include "core/utils/runnable_file_types.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/sync/document_sync_texts.h"
#include "modules/documents/sync/working_copy_paths.h"

namespace velmora {

namespace {

QVariant actionsId(int64_t id) { return QVariant::fromValue<qint64>(id); }

// Turns a captured exception into log text: the what() of a std::exception, otherwise "unknown
// error". A null pointer also gives "unknown error", because nothing is rethrown.
QString actionsWhat(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("unknown error");
}

// Names the opener's result for the log. A value outside the enum logs an empty name.
QString actionsOpenerResultName(WorkingCopyOpener::ResultType type) {
  switch (type) {
    case WorkingCopyOpener::ResultType::done:
      return QStringLiteral("done");
    case WorkingCopyOpener::ResultType::noAppToOpen:
      return QStringLiteral("noAppToOpen");
    case WorkingCopyOpener::ResultType::fileNotFound:
      return QStringLiteral("fileNotFound");
    case WorkingCopyOpener::ResultType::permissionDenied:
      return QStringLiteral("permissionDenied");
    case WorkingCopyOpener::ResultType::error:
      return QStringLiteral("error");
  }
  return {};
}

}  // namespace

// The actions call shared_from_this and weak_from_this, which need an owning shared_ptr; create
// hands out one.
std::shared_ptr<DocumentWorkingCopyActions> DocumentWorkingCopyActions::create(Dependencies dependencies) {
  return std::make_shared<DocumentWorkingCopyActions>(std::move(dependencies));
}

// Any dependency not given gets a default before the service and coordinator are built. All three
// share one manager, so the metadata one writes is what the others read.
DocumentWorkingCopyActions::DocumentWorkingCopyActions(Dependencies dependencies) : deps_(std::move(dependencies)) {
  if (!deps_.manager) deps_.manager = std::make_shared<LocalDocumentManager>();
  if (!deps_.watches) deps_.watches = std::make_shared<LocalDocumentWatchManager>();
  if (!deps_.opener) deps_.opener = WorkingCopyOpener::desktop();
  if (!deps_.revealFolder) deps_.revealFolder = [](QString path) { return OpenInFileManagerHelper::openDirectory(path); };
  service_ = std::make_shared<DocumentSyncService>(deps_.manager);
  coordinator_ = std::make_shared<DocumentSyncCoordinator>(deps_.manager, service_);
}

// Stops every watch when the actions go, so no save callback is left registered. A callback that
// still fired would find its weak pointer expired.
DocumentWorkingCopyActions::~DocumentWorkingCopyActions() { deps_.watches->disposeAll(false); }

// Does nothing when no listener was given.
void DocumentWorkingCopyActions::statusChanged(int64_t tenantId) const {
  if (deps_.onStatusChanged) deps_.onStatusChanged(tenantId);
}

DocumentSyncMessages DocumentWorkingCopyActions::messagesNow() const {
  return deps_.messages ? deps_.messages() : DocumentSyncMessages{};
}

// The callback captures the document, the template flag and the messages as they are now, so a
// later save is checked and reported for them. It holds only a weak pointer, so a save arriving
// after the actions are destroyed is dropped.
void DocumentWorkingCopyActions::watchForSaving(const DocumentModel& document, const QString& file,
                                                bool isTemplate, const DocumentSyncMessages& messages) {
  std::weak_ptr<DocumentWorkingCopyActions> weak = weak_from_this();
  // A save belongs to the parish the document was opened in, whichever shows when it comes.
  deps_.watches->watch(document.id, file,
                       [weak, document, isTemplate, messages](const QString& changed, bool editCompleted) {
                         // A save may come long after the open; if the actions are gone by then,
                         // nothing is uploaded.
                         if (auto self = weak.lock()) {
                           // Not awaited: the save reports its own outcome.
                           self->saveEditedDocument(document, changed, editCompleted, isTemplate, messages);
                         }
                       });
}

// Returns true only when the opener reports done. Every other path drops the document's watch, so
// no save is uploaded for a copy the user never got to edit: a parish no longer shown, a runnable
// file, a rejection or an exception.
QCoro::Task<bool> DocumentWorkingCopyActions::openWithApplication(const DocumentModel& document,
                                                                  const QString& file,
                                                                  const QString& failureText,
                                                                  DocumentSyncMessages messages) {
  // Keeps this object alive across the await below.
  auto self = shared_from_this();
  // The caller's failure text is the default. Only noAppToOpen replaces it.
  QString shown = failureText;
  // No file of a parish the user has left opens in front of another.
  if (!messages.stillShown()) {
    deps_.watches->disposeDocument(document.id, false);
    co_return false;
  }
  // Never a file the desktop would run (the last line of defence: a copy found on disk).
  if (RunnableFileTypes::isRunnable(file)) {
    if (messages.error)
      messages.error(deps_.texts().documentRunnableNotOpened().arg(QFileInfo(file).fileName()));
    deps_.watches->disposeDocument(document.id, false);
    co_return false;
  }
  try {
    // fileNotFound, permissionDenied and error fall through with the caller's failure text. All
    // rejections are logged as warnings.
    const auto result = co_await deps_.opener->open(file);
    if (result.type == WorkingCopyOpener::ResultType::done) co_return true;
    // The working copy stays where it is: the user may open it with another program.
    if (result.type == WorkingCopyOpener::ResultType::noAppToOpen)
      shown = DocumentSyncTexts::noApplicationToOpen(deps_.texts(), QFileInfo(file).fileName());
    AppLogger::warning(QStringLiteral("Native document opener rejected the file"),
                       {.data = {{QStringLiteral("resultType"), actionsOpenerResultName(result.type)},
                                 {QStringLiteral("message"), result.message},
                                 {QStringLiteral("documentId"), actionsId(document.id)}},
                        .source = QStringLiteral("DocumentActions/openDocument")});
  } catch (...) {
    // An exception from the opener is logged, then handled like a rejection below.
    AppLogger::error(QStringLiteral("Native document opening failed"),
                     {.data = {{QStringLiteral("documentId"), actionsId(document.id)}},
                      .source = QStringLiteral("DocumentActions/openDocument"),
                      .error = actionsWhat(std::current_exception())});
  }
  // Shown once for every failure, after the rejection or the exception was logged.
  if (messages.error) messages.error(shown);
  deps_.watches->disposeDocument(document.id, false);
  co_return false;
}

QCoro::Task<void> DocumentWorkingCopyActions::openDocument(DocumentModel document, bool isTemplate) {
  // Uses the messages current now. The other overload takes them explicitly, so the outcome is
  // reported where the open began.
  return openDocument(std::move(document), isTemplate, messagesNow());
}

QCoro::Task<void> DocumentWorkingCopyActions::openDocument(DocumentModel document, bool isTemplate,
                                                           DocumentSyncMessages messages) {
  auto self = shared_from_this();
  // Built once: the same text goes to the coordinator, to openWithApplication and to the catch
  // below.
  const QString couldNotOpen = DocumentSyncTexts::couldNotOpen(deps_.texts(), isTemplate);
  try {
    // Task named first: g++ 12 destroys an aggregate built inside a co_await too early.
    auto opening = coordinator_->openWithConflictHandling(
        {.couldNotOpen = couldNotOpen,
         .couldNotSave = DocumentSyncTexts::couldNotSave(deps_.texts(), isTemplate)},
        document, deps_.repository, deps_.choices, messages);
    const auto opened = co_await std::move(opening);
    // Nothing to open when the coordinator returned no copy.
    if (!opened) co_return;
    // The copy is in place; after a switch of the parish it waits in the work in progress.
    if (!messages.stillShown()) {
      statusChanged(document.documentTenantId);
      co_return;
    }
    // The watch starts before the application opens, so a save made right away is not missed.
    // openWithApplication drops it again if the open fails.
    watchForSaving(opened->document, opened->file, isTemplate, messages);
    co_await openWithApplication(opened->document, opened->file, couldNotOpen, messages);
    // Refreshed whether or not the application opened, because the copy may have just been
    // downloaded.
    statusChanged(document.documentTenantId);
  } catch (...) {
    AppLogger::error(QStringLiteral("openDocument failed"),
                     {.data = {{QStringLiteral("tenantId"), actionsId(document.documentTenantId)},
                               {QStringLiteral("documentId"), actionsId(document.id)},
                               {QStringLiteral("isTemplate"), isTemplate}},
                      .source = QStringLiteral("DocumentActions/openDocument"),
                      .error = actionsWhat(std::current_exception())});
    if (messages.error) messages.error(couldNotOpen);
  }
}

QCoro::Task<void> DocumentWorkingCopyActions::saveEditedDocument(DocumentModel document, QString file,
                                                                 bool editCompleted, bool isTemplate) {
  // Uses the messages current now. Saves coming from a watch pass the messages captured when the
  // document was opened.
  return saveEditedDocument(std::move(document), std::move(file), editCompleted, isTemplate, messagesNow());
}

QCoro::Task<void> DocumentWorkingCopyActions::saveEditedDocument(DocumentModel document, QString file,
                                                                 bool editCompleted, bool isTemplate,
                                                                 DocumentSyncMessages messages) {
  auto self = shared_from_this();
  const AppLocalizations& l10n = deps_.texts();
  try {
    // Without a user provider the user id is empty.
    const auto userId = deps_.currentUserId ? deps_.currentUserId() : std::nullopt;
    // Arguments and task named first: g++ 12 destroys the temporaries of a conditional or an
    // aggregate built inside a co_await too early.
    const std::optional<QString> kind =
        isTemplate ? std::optional<QString>(QStringLiteral("template")) : std::nullopt;
    auto saving = coordinator_->saveWithConflictHandling(
        {.checkFailed = DocumentSyncTexts::checkFailed(l10n),
         .couldNotSave = DocumentSyncTexts::couldNotSave(l10n, isTemplate),
         .discarded = DocumentSyncTexts::discarded(l10n)},
        userId, document, file, deps_.repository, deps_.choices, messages, kind);
    const auto saved = co_await std::move(saving);
    // A failed or empty save still refreshes the status, but shows no success text and does not
    // call onDocumentSaved.
    if (saved.isFailure() || !saved.data()) {
      statusChanged(document.documentTenantId);
      co_return;
    }
    // A template's copy lasts for one edit only. Once a completed edit is saved, its watch and its
    // local copy are removed, so the next open fetches it again.
    if (isTemplate && editCompleted) {
      deps_.watches->disposeDocument(document.id, false);
      deps_.manager->deleteDocument(document);
    }
    // Receives the server's answer for the saved version.
    if (deps_.onDocumentSaved) deps_.onDocumentSaved(*saved.data());
    statusChanged(document.documentTenantId);
    // The info distinguishes a completed edit (synchronised) from an intermediate save (saved).
    if (messages.info) {
      messages.info(editCompleted ? DocumentSyncTexts::synchronised(l10n, isTemplate)
                                  : DocumentSyncTexts::saved(l10n, isTemplate));
    }
  } catch (...) {
    // Refreshed first, so the overview shows whatever the failed save left behind, then logged and
    // reported.
    statusChanged(document.documentTenantId);
    AppLogger::error(QStringLiteral("saveEditedDocument failed"),
                     {.data = {{QStringLiteral("tenantId"), actionsId(document.documentTenantId)},
                               {QStringLiteral("documentId"), actionsId(document.id)},
                               {QStringLiteral("isTemplate"), isTemplate},
                               {QStringLiteral("editCompleted"), editCompleted}},
                      .source = QStringLiteral("DocumentActions/saveEditedDocument"),
                      .error = actionsWhat(std::current_exception())});
    if (messages.error) messages.error(DocumentSyncTexts::couldNotSave(l10n, isTemplate));
  }
}

// Opens a copy from the overview. Without a server document the file opens with no watch, so its
// edits are not uploaded. With one, the copy is watched under the item's tenant. The item counts
// as a template only when its document's type is "template".
QCoro::Task<void> DocumentWorkingCopyActions::openSyncItemForEdit(DocumentSyncItem item) {
  auto self = shared_from_this();
  const DocumentSyncMessages messages = messagesNow();
  const bool isTemplate = item.document && item.document->type == QStringLiteral("template");
  const QString couldNotOpen = DocumentSyncTexts::couldNotOpen(deps_.texts(), isTemplate);
  if (!item.document) {
    DocumentModel bare;
    bare.id = item.documentId;
    bare.documentTenantId = item.tenantId;
    co_await openWithApplication(bare, item.localFile, couldNotOpen, messages);
    co_return;
  }
  DocumentModel document = *item.document;
  document.documentTenantId = item.tenantId;
  watchForSaving(document, item.localFile, isTemplate, messages);
  co_await openWithApplication(document, item.localFile, couldNotOpen, messages);
}

// Maps the user's conflict choice onto an outcome. cancel leaves the conflict as it was. keepDraft
// changes nothing on disk but refreshes the status. uploadLocal sends the copy as the new version
// through syncDocument. useServer deletes the local copy, so the next open downloads. A choice
// outside these, or any exception, ends as failed.
QCoro::Task<DocumentSyncResult> DocumentWorkingCopyActions::resolveConflict(DocumentSyncItem item,
                                                                           DocumentConflictChoice choice) {
  auto self = shared_from_this();
  try {
    switch (choice) {
      case DocumentConflictChoice::cancel:
        co_return DocumentSyncResult::conflict;
      case DocumentConflictChoice::keepDraft:
        statusChanged(item.tenantId);
        co_return DocumentSyncResult::keptLocal;
      case DocumentConflictChoice::uploadLocal:
        co_return co_await syncDocument(item);
      case DocumentConflictChoice::useServer: {
        const auto fresh = co_await deps_.repository->queryDocumentById(item.tenantId, item.documentId);
        if (fresh.isFailure() || !fresh.data()) co_return DocumentSyncResult::failed;
        DocumentModel document = *fresh.data();
        // Id and tenant come from the item, overriding the answer, so the delete targets the
        // folder the copy was found in.
        document.id = item.documentId;
        document.documentTenantId = item.tenantId;
        // The watch is dropped before the copy is deleted, so removing the file does not lead to
        // an upload.
        deps_.watches->disposeDocument(item.documentId, false);
        deps_.manager->deleteDocument(document);
        statusChanged(item.tenantId);
        co_return DocumentSyncResult::synced;
      }
    }
  } catch (...) {
    AppLogger::error(QStringLiteral("resolveConflict failed"),
                     {.data = {{QStringLiteral("tenantId"), actionsId(item.tenantId)},
                               {QStringLiteral("documentId"), actionsId(item.documentId)}},
                      .source = QStringLiteral("DocumentActions/resolveConflict"),
                      .error = actionsWhat(std::current_exception())});
  }
  co_return DocumentSyncResult::failed;
}

// Fetches the document from the server first, so the upload goes under its current name, ending
// and folder. The file is looked up through the manager rather than taken from item.localFile.
QCoro::Task<DocumentSyncResult> DocumentWorkingCopyActions::syncDocument(DocumentSyncItem item) {
  auto self = shared_from_this();
  try {
    const auto fresh = co_await deps_.repository->queryDocumentById(item.tenantId, item.documentId);
    // Without a fresh document nothing is uploaded.
    if (fresh.isFailure() || !fresh.data()) co_return DocumentSyncResult::failed;
    DocumentModel document = *fresh.data();
    document.id = item.documentId;
    document.documentTenantId = item.tenantId;
    // The working copy as the folder holds it now (never an editor's scratch file beside it).
    const auto file = deps_.manager->getIfExists(document);
    // No copy on disk leaves nothing to upload.
    if (!file) co_return DocumentSyncResult::failed;
    const auto uploaded = co_await service_->upload(document, *file, deps_.repository);
    if (uploaded.isFailure() || !uploaded.data()) co_return DocumentSyncResult::failed;
    // The server's answer for the new version goes to onDocumentSaved, and the status is
    // refreshed, before synced is returned.
    if (deps_.onDocumentSaved) deps_.onDocumentSaved(*uploaded.data());
    statusChanged(item.tenantId);
    co_return DocumentSyncResult::synced;
  } catch (...) {
    AppLogger::error(
        QStringLiteral("syncDocument failed"),
        {.data = {{QStringLiteral("tenantId"), actionsId(item.tenantId)},
                  {QStringLiteral("documentId"), actionsId(item.documentId)},
                  {QStringLiteral("filePath"), item.localFile},
                  {QStringLiteral("metadataServerChangedAtUtc"),
                   item.metadata && item.metadata->serverChangedAtUtc
                       ? item.metadata->serverChangedAtUtc->toString(Qt::ISODateWithMs)
                       : QString()}},
         .source = QStringLiteral("DocumentActions/syncDocument"),
         .error = actionsWhat(std::current_exception())});
  }
  co_return DocumentSyncResult::failed;
}

// Follows a server rename locally. A template's copy is removed, not renamed; a document's copy is
// renamed and its metadata carried over. Failures are only logged, with no message to the user.
void DocumentWorkingCopyActions::followRename(const DocumentModel& before, const DocumentModel& after,
                                              bool isTemplate) {
  try {
    if (isTemplate) {
      deps_.watches->disposeDocument(before.id, false);
      deps_.manager->deleteDocument(before);
      statusChanged(before.documentTenantId);
      return;
    }
    // A document without a local copy has nothing to follow.
    if (!deps_.manager->getIfExists(before)) return;
    DocumentModel renamed = after;
    renamed.id = before.id;
    renamed.documentTenantId = before.documentTenantId;
    // Read before the rename, so a copy that was open can be watched again under its new file
    // afterwards.
    const bool watched = deps_.watches->isWatching(before.id);
    deps_.manager->renameLocalDocument(before, renamed);
    // The rename made a new server version of the same bytes: a copy that was up to date with the
    // version before stays up to date; one based on an older version stays behind.
    const auto metadata = deps_.manager->readMetadata(renamed);
    const auto replaced = LocalDocumentManager::serverChangedAt(before);
    const auto current = LocalDocumentManager::serverChangedAt(renamed);
    // For example, metadata at 10:00, the old version at 10:00 and the new version at 10:05 move
    // the metadata to 10:05, and the copy stays up to date. Metadata at 09:00 is left alone and
    // still lags the server. If any of the three times is missing, nothing changes.
    if (metadata && metadata->serverChangedAtUtc && replaced && current &&
        *metadata->serverChangedAtUtc == *replaced) {
      LocalDocumentMetadata next = *metadata;
      next.serverChangedAtUtc = current->toUTC();
      deps_.manager->saveMetadata(renamed, next);
    }
    // An open copy's later saves go up under the new name, reported to the parish renaming it.
    if (watched) watchForSaving(renamed, deps_.manager->getDocumentFile(renamed), false, messagesNow());
    statusChanged(before.documentTenantId);
  } catch (...) {
    AppLogger::error(QStringLiteral("renameLocalDocument failed"),
                     {.data = {{QStringLiteral("tenantId"), actionsId(before.documentTenantId)},
                               {QStringLiteral("documentId"), actionsId(before.id)},
                               {QStringLiteral("isTemplate"), isTemplate}},
                      .source = QStringLiteral("DocumentActions/renameDocument"),
                      .error = actionsWhat(std::current_exception())});
  }
}

// The server side comes from the item's stored state; the local side comes from a fresh check of
// the copy when that check gives an answer. For example, a stored serverNewer plus a fresh local
// change gives conflict, and a stored localNewer whose check says unchanged gives synced.
QCoro::Task<DocumentSyncState> DocumentWorkingCopyActions::currentState(DocumentSyncItem item) const {
  const bool serverChanged =
      item.state == DocumentSyncState::serverNewer || item.state == DocumentSyncState::conflict;
  bool localChanged =
      item.state == DocumentSyncState::localNewer || item.state == DocumentSyncState::conflict;
  // The copy is hashed beside the window's thread: a large one would hold the window up.
  auto looking = besideWindow([manager = deps_.manager, tenantId = item.tenantId, documentId = item.documentId] {
    return manager->hasLocalChanges(tenantId, documentId);
  });
  try {
    const std::optional<bool> now = co_await looking;
    // No answer keeps the local side the stored state implied.
    if (now) localChanged = *now;
  } catch (...) {
    localChanged = true;  // unknown: treated as changed, so nothing is lost unasked
  }
  if (localChanged && serverChanged) co_return DocumentSyncState::conflict;
  if (localChanged) co_return DocumentSyncState::localNewer;
  if (serverChanged) co_return DocumentSyncState::serverNewer;
  co_return DocumentSyncState::synced;
}

// Removes the copy by document id alone; tenantId only selects whose status is refreshed. The
// watch goes first, so no save event of the removed file is uploaded. Returns false, showing
// copyNotRemoved, when the removal throws.
QCoro::Task<bool> DocumentWorkingCopyActions::finishLocalDocumentWork(int64_t documentId, int64_t tenantId) {
  auto self = shared_from_this();
  const DocumentSyncMessages messages = messagesNow();
  try {
    deps_.watches->disposeDocument(documentId, false);
    deps_.manager->deleteByDocumentId(documentId);
    statusChanged(tenantId);
    co_return true;
  } catch (...) {
    AppLogger::error(QStringLiteral("finishLocalDocumentWork failed"),
                     {.data = {{QStringLiteral("tenantId"), actionsId(tenantId)},
                               {QStringLiteral("documentId"), actionsId(documentId)}},
                      .source = QStringLiteral("DocumentActions/finishLocalDocumentWork"),
                      .error = actionsWhat(std::current_exception())});
    if (messages.error) messages.error(DocumentSyncTexts::copyNotRemoved(deps_.texts()));
  }
  co_return false;
}

// Reveals the document's folder in the file manager. A missing directory and a lookup that throws
// both give the noLocalFile info. A reveal that fails or throws gives the folderNotOpened error.
QCoro::Task<void> DocumentWorkingCopyActions::openLocalDocumentLocation(DocumentModel document) {
  auto self = shared_from_this();
  const DocumentSyncMessages messages = messagesNow();
  std::optional<QString> directory;
  try {
    directory = deps_.manager->getDocumentDirectory(document);
  } catch (...) {
  }
  if (!directory) {
    if (messages.info) messages.info(DocumentSyncTexts::noLocalFile(deps_.texts()));
    co_return;
  }
  bool shown = false;
  try {
    // A throwing reveal counts as not shown, so it gets the same error as a reported failure.
    shown = co_await deps_.revealFolder(*directory);
  } catch (...) {
    shown = false;
  }
  if (!shown && messages.error) messages.error(DocumentSyncTexts::folderNotOpened(deps_.texts()));
}

}  // namespace velmora
