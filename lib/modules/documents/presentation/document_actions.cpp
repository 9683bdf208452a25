/*
 * Carries out the documents module's folder and document commands against the document repository
 * and reports each outcome on the tenant's message bus. Each command coroutine holds a ScopeHandle
 * over the provider container, gets the repository through repositoryOf, and after every co_await
 * returns early once the scope has ended, so nothing of a reset container is read or written. On
 * failure, showFailure prefers the server's message over a localized could-not text. On success,
 * the affected list providers are invalidated or the folder tree is patched, and an info message
 * is shown. The working-copy actions provider and the sync overview are wired here as well, with
 * callbacks that check the scope before touching the container.
 */
#include "modules/documents/presentation/document_actions.h"

#include "platform/state/scope_handle.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

#include <algorithm>
#include <functional>

#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/services/system/file_import_service.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/app_locale_resolution.h"
#include "core/utils/localized_text.h"
#include "core/utils/repo_result.h"
#include "core/utils/runnable_file_types.h"
#include "core/utils/server_text.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/helper/empty_office_document_helper.h"
#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"
#include "modules/documents/presentation/results/document_result_view_provider.h"
#include "modules/documents/presentation/sync/document_sync_dialogs.h"
#include "modules/documents/presentation/sync/document_sync_overview.h"
#include "modules/documents/services/document_download_helper.h"
#include "modules/documents/state/document_infra_providers.h"
#include "modules/documents/state/document_sync_providers.h"
#include "modules/documents/state/documents_by_folder_provider.h"
#include "modules/documents/state/templates_by_root_folder_provider.h"
#include "modules/documents/sync/document_sync_texts.h"
#include "modules/documents/sync/document_working_copy_actions.h"
#include "modules/documents/sync/working_copy_paths.h"
#include "platform/state/provider_container.h"

namespace velmora {

namespace {

// Holds four translations of one message in the argument order localizedText takes: German,
// English, French, Italian.
struct Texts {
  const char* de;
  const char* en;
  const char* fr;
  const char* it;
};

// Reads the container's localizations at call time, so the language is the one active when the
// message is shown rather than when the action started. The container must still be alive, which
// is why callers check their scope first.
QString say(platform::ProviderContainer* container, const Texts& texts) {
  return localizedText(*container->read(appLocalizationsProvider), QString::fromUtf8(texts.de),
                       QString::fromUtf8(texts.en), QString::fromUtf8(texts.fr), QString::fromUtf8(texts.it));
}

// These folder failure texts are chosen by commandFolder according to the kind of change, and by
// addFolder.
constexpr Texts kFolderNotAdded{"Der Ordner konnte nicht hinzugefügt werden.",
                                "The folder could not be added.", "Le dossier n’a pas pu être ajouté.",
                                "Non è stato possibile aggiungere la cartella."};
constexpr Texts kFolderNotChanged{"Der Ordner konnte nicht geändert werden.",
                                  "The folder could not be changed.", "Le dossier n’a pas pu être modifié.",
                                  "Non è stato possibile modificare la cartella."};
constexpr Texts kFolderNotMoved{"Der Ordner konnte nicht verschoben werden.",
                                "The folder could not be moved.", "Le dossier n’a pas pu être déplacé.",
                                "Non è stato possibile spostare la cartella."};
constexpr Texts kFolderNotDeleted{"Der Ordner konnte nicht gelöscht werden.",
                                  "The folder could not be deleted.", "Le dossier n’a pas pu être supprimé.",
                                  "Non è stato possibile eliminare la cartella."};

// These document outcome texts are paired per command in the Wording tables below, or picked
// directly by move, upload and create.
constexpr Texts kDeleted{"Dokument wurde gelöscht.", "The document was deleted.",
                         "Le document a été supprimé.", "Il documento è stato eliminato."};
constexpr Texts kNotDeleted{"Dokument konnte nicht gelöscht werden.", "The document could not be deleted.",
                            "Le document n’a pas pu être supprimé.",
                            "Non è stato possibile eliminare il documento."};
constexpr Texts kRenamed{"Dokument wurde umbenannt.", "The document was renamed.",
                         "Le document a été renommé.", "Il documento è stato rinominato."};
constexpr Texts kNotRenamed{"Dokument konnte nicht umbenannt werden.", "The document could not be renamed.",
                            "Le document n’a pas pu être renommé.",
                            "Non è stato possibile rinominare il documento."};
constexpr Texts kNotLoaded{"Dokument konnte nicht geladen werden.", "The document could not be loaded.",
                           "Le document n’a pas pu être chargé.",
                           "Non è stato possibile caricare il documento."};
constexpr Texts kCopied{"Dokument wurde kopiert.", "The document was copied.", "Le document a été copié.",
                        "Il documento è stato copiato."};
constexpr Texts kNotCopied{"Dokument konnte nicht kopiert werden.", "The document could not be copied.",
                           "Le document n’a pas pu être copié.",
                           "Non è stato possibile copiare il documento."};
constexpr Texts kMoved{"Dokument wurde verschoben.", "The document was moved.", "Le document a été déplacé.",
                       "Il documento è stato spostato."};
constexpr Texts kNotMoved{"Dokument konnte nicht verschoben werden.", "The document could not be moved.",
                          "Le document n’a pas pu être déplacé.",
                          "Non è stato possibile spostare il documento."};

constexpr Texts kCreated{"Dokument wurde erstellt.", "The document was created.", "Le document a été créé.",
                         "Il documento è stato creato."};
constexpr Texts kNotCreated{"Dokument konnte nicht erstellt werden.", "The document could not be created.",
                            "Le document n’a pas pu être créé.",
                            "Non è stato possibile creare il documento."};
constexpr Texts kUploaded{"Dokument wurde hochgeladen.", "The document was uploaded.",
                          "Le document a été téléversé.", "Il documento è stato caricato."};
constexpr Texts kNotUploaded{"Dokument konnte nicht hochgeladen werden.",
                             "The document could not be uploaded.", "Le document n’a pas pu être téléversé.",
                             "Non è stato possibile caricare il documento."};
constexpr Texts kDocumentNotDownloaded{
    "Dokument konnte nicht heruntergeladen werden.", "The document could not be downloaded.",
    "Le document n’a pas pu être téléchargé.", "Non è stato possibile scaricare il documento."};
// This text is shown only when saveFile throws SavePathOutsideFolder.
constexpr Texts kSavedOutsideFolder{
    "Der gewählte Speicherort liegt nicht im gewählten Ordner. Es wurde nichts gespeichert.",
    "The chosen location is not inside the chosen folder. Nothing was saved.",
    "L’emplacement choisi ne se trouve pas dans le dossier choisi. Rien n’a été enregistré.",
    "La posizione scelta non si trova nella cartella scelta. Non è stato salvato nulla."};
// The web-display texts follow the state that was requested, not the state the server answered
// with.
constexpr Texts kWebEnabled{"Web-Darstellung wurde aktiviert.", "Web display was enabled.",
                            "L’affichage web a été activé.", "La visualizzazione web è stata attivata."};
constexpr Texts kWebDisabled{"Web-Darstellung wurde deaktiviert.", "Web display was disabled.",
                             "L’affichage web a été désactivé.",
                             "La visualizzazione web è stata disattivata."};
constexpr Texts kWebNotChanged{
    "Web-Darstellung konnte nicht geändert werden.", "Web display could not be changed.",
    "L’affichage web n’a pas pu être modifié.", "Non è stato possibile modificare la visualizzazione web."};
constexpr Texts kLinkNotCreated{
    "Download-Link konnte nicht erstellt werden.", "The download link could not be created.",
    "Le lien de téléchargement n’a pas pu être créé.", "Non è stato possibile creare il link di download."};

// These template variants are used whenever a command is told isTemplate.
constexpr Texts kTemplateRenamed{"Vorlage wurde umbenannt.", "The template was renamed.",
                                 "Le modèle a été renommé.", "Il modello è stato rinominato."};
constexpr Texts kTemplateNotRenamed{
    "Vorlage konnte nicht umbenannt werden.", "The template could not be renamed.",
    "Le modèle n’a pas pu être renommé.", "Non è stato possibile rinominare il modello."};
constexpr Texts kTemplateNotLoaded{"Vorlage konnte nicht geladen werden.",
                                   "The template could not be loaded.", "Le modèle n’a pas pu être chargé.",
                                   "Non è stato possibile caricare il modello."};
constexpr Texts kTemplateNotDownloaded{
    "Vorlage konnte nicht heruntergeladen werden.", "The template could not be downloaded.",
    "Le modèle n’a pas pu être téléchargé.", "Non è stato possibile scaricare il modello."};
constexpr Texts kTemplateCreated{"Vorlage wurde erstellt.", "The template was created.",
                                 "Le modèle a été créé.", "Il modello è stato creato."};
constexpr Texts kTemplateNotCreated{"Vorlage konnte nicht erstellt werden.",
                                    "The template could not be created.", "Le modèle n’a pas pu être créé.",
                                    "Non è stato possibile creare il modello."};
constexpr Texts kTemplateCopied{"Vorlage wurde kopiert.", "The template was copied.",
                                "Le modèle a été copié.", "Il modello è stato copiato."};
constexpr Texts kTemplateNotCopied{"Vorlage konnte nicht kopiert werden.",
                                   "The template could not be copied.", "Le modèle n’a pas pu être copié.",
                                   "Non è stato possibile copiare il modello."};
constexpr Texts kTemplateDeleted{"Vorlage wurde gelöscht.", "The template was deleted.",
                                 "Le modèle a été supprimé.", "Il modello è stato eliminato."};
constexpr Texts kTemplateNotDeleted{
    "Vorlage konnte nicht gelöscht werden.", "The template could not be deleted.",
    "Le modèle n’a pas pu être supprimé.", "Non è stato possibile eliminare il modello."};

// How a rename, copy or delete speaks of its document, and what it reloads: a template shows in
// the template lists of its own and its linked roots as well.
struct Wording {
  // Only renameWith reads this field, because it is the only command that fetches the document
  // again before changing it.
  const Texts& notLoaded;
  const Texts& failed;
  const Texts& done;
  // Decides whether reloadAfter also invalidates the template lists, is passed to followRename,
  // and makes deleteWith skip the working-copy cleanup for templates.
  bool isTemplate;
};

// The members refer to namespace-scope constexpr Texts, which is what lets these tables be
// constant expressions themselves.
constexpr Wording kRenameDocument{kNotLoaded, kNotRenamed, kRenamed, false};
constexpr Wording kRenameTemplate{kTemplateNotLoaded, kTemplateNotRenamed, kTemplateRenamed, true};
constexpr Wording kCopyDocument{kNotLoaded, kNotCopied, kCopied, false};
constexpr Wording kCopyTemplate{kTemplateNotLoaded, kTemplateNotCopied, kTemplateCopied, true};
constexpr Wording kDeleteDocument{kNotLoaded, kNotDeleted, kDeleted, false};
constexpr Wording kDeleteTemplate{kTemplateNotLoaded, kTemplateNotDeleted, kTemplateDeleted, true};

// "Protokoll.xlsx" → {"Protokoll", "xlsx"}; a name without "." has an empty ending.
std::pair<QString, QString> splitAtLastDot(const QString& fileName) {
  // Only the last dot counts. For example, "a.b.docx" gives {"a.b", "docx"}, and ".env" gives an
  // empty name with the ending "env".
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return {fileName, QString()};
  return {fileName.left(dot), fileName.mid(dot + 1)};
}

// Builds a fresh TenantMessages from just the container pointer and tenant id, so every report can
// make its own.
TenantMessages bus(platform::ProviderContainer* container, int64_t tenantId) {
  return TenantMessages{container, tenantId};
}

constexpr Texts kDownloading{"Dokument wird heruntergeladen...", "Downloading document...",
                             "Téléchargement du document...", "Download del documento in corso..."};

// A progress message for a download large enough to take a while: shown once the body announced
// (or brought) kShownFrom bytes, moved on by whole percents, dismissed when the download ends.
// It speaks only in the parish the download was started in, and only while that scope lives.
class DownloadProgressMessage {
 public:
  // 4 << 20 is 4,194,304 bytes (4 MiB). Smaller downloads never show a message.
  static constexpr qint64 kShownFrom = 4 << 20;

  DownloadProgressMessage(platform::ProviderContainer* container, int64_t tenantId, QString name)
      : messages_(container, tenantId), text_(say(container, kDownloading)), name_(std::move(name)) {}
  // Dismisses the message only if one was shown (id_ ≥ 0) and the tenant's bus is still reachable.
  // A download that stayed below the threshold leaves nothing to remove.
  ~DownloadProgressMessage() {
    if (AppMessageBus* bus = id_ >= 0 ? messages_.bus() : nullptr) bus->dismiss(id_);
  }

  // The callback captures this as a raw pointer, so the object must outlive every call.
  // downloadDocument resets it only after the transfer ended, and openWorkingCopy reaches it
  // through a weak_ptr.
  DocumentRepository::TransferProgress callback() {
    return [this](qint64 received, qint64 total) { advance(received, total); };
  }

 private:
  void advance(qint64 received, qint64 total) {
    // Compares the larger of the two counts. A body that announces 10 MB shows at once, while one
    // without a length (total ≤ 0) shows only once 4 MiB have arrived.
    if (std::max(received, total) < kShownFrom) return;
    AppMessageBus* bus = messages_.bus();
    if (!bus) return;
    // For example, 3 MiB received of 12 MiB gives 25. An unknown total gives 0, and the min caps
    // the value at 100 if more arrives than was announced.
    const int percent = total > 0 ? static_cast<int>(std::min<qint64>(100, received * 100 / total)) : 0;
    // The first call above the threshold creates the message and still falls through to set its
    // first percent. Later calls update it only when the whole percent changed, so a stream of
    // small chunks does not flood the bus.
    if (id_ < 0) {
      id_ = bus->showProgress(text_, std::nullopt, 100);
    } else if (percent == percent_) {
      return;
    }
    percent_ = percent;
    bus->updateProgress(id_, percent, name_, text_, std::nullopt, 100);
  }

  TenantMessages messages_;
  QString text_;
  QString name_;
  // -1 means no message has been shown yet.
  int id_ = -1;
  // -1 differs from every real percent, so the first update always goes through, even at 0.
  int percent_ = -1;
};

// A failed answer: its message, else the could-not text, as an error that closes by itself.
template <class T>
void showFailure(platform::ProviderContainer* container, int64_t tenantId, const RepoResult<T>& result,
                 const Texts& couldNot) {
  const std::optional<QString> message = result.message();
  // A transfer that ended with its scope (another parish shown meanwhile) tells nothing.
  if (message == DocumentRepository::transferCancelledText()) return;
  // An empty or whitespace-only server message counts as none. A usable one passes through
  // shownServerText before it is displayed.
  bus(container, tenantId)
      .error(message && !message->trimmed().isEmpty() ? shownServerText(*message) : say(container, couldNot));
}

// The answer to a document command: a failure is shown as an error; a success reloads what shows
// the document and is announced. Whether it succeeded.
bool reportCommand(platform::ProviderContainer* container, int64_t tenantId,
                   const RepoResult<DocumentModel>& result, const Texts& failed, const Texts& done,
                   const std::function<void()>& reload) {
  // A failure neither reloads nor announces anything. On success, reload runs first and the info
  // message follows.
  if (result.isFailure()) {
    showFailure(container, tenantId, result, failed);
    return false;
  }
  reload();
  bus(container, tenantId).info(say(container, done));
  return true;
}

// Null once the scope ended while the repository was awaited.
QCoro::Task<std::shared_ptr<DocumentRepository>> repositoryOf(platform::ProviderContainer* container) {
  // The future is requested before the first suspension, while the container is surely alive.
  // After the scope has ended, both a value and an exception become a null pointer. Callers check
  // their own handle right after this returns, so they never use that null.
  const platform::ScopeHandle scope(container);
  auto pending = container->future(documentRepositoryProvider);
  try {
    std::shared_ptr<DocumentRepository> repository = co_await std::move(pending);
    if (scope) co_return repository;
  } catch (...) {
    if (scope) throw;
  }
  co_return std::shared_ptr<DocumentRepository>();
}

// If notifier throws because the tree provider can't be read, the exception becomes null. Callers
// then skip the tree update but still treat the server change as done.
DocumentTreeUi* treeOf(platform::ProviderContainer* container, int64_t tenantId) {
  try {
    return &container->notifier(documentTreeUiProvider(tenantId));
  } catch (...) {
    return nullptr;
  }
}

// The state of the application an action runs in: a reset (a sign-out, say) may end it while the
// action waits for the server, and then nothing of it may be touched any more.
using ContainerAlive = platform::ScopeHandle;

// update and move both travel as updateFolder. They differ only in the failure text and in how the
// tree node is patched.
enum class FolderChange { update, move, remove };

// Sends the changed folder and puts the answer into the tree.
QCoro::Task<bool> commandFolder(platform::ProviderContainer* container, DocumentFolder folder,
                                FolderChange change) {
  // Every later step checks this handle after each suspension, because a reset may end the
  // container while the server is being awaited.
  const ContainerAlive alive(container);
  const auto repository = co_await repositoryOf(container);
  if (!alive) co_return false;
  const int64_t tenantId = folder.tenantId;
  const bool remove = change == FolderChange::remove;
  auto task =
      remove ? repository->deleteFolder(tenantId, folder) : repository->updateFolder(tenantId, folder);
  const RepoResult<DocumentFolder> result = co_await std::move(task);
  if (!alive) co_return false;
  // A success without data counts as a failure, since the tree needs the folder as the server
  // returned it.
  if (result.isFailure() || !result.data()) {
    const Texts& couldNot = change == FolderChange::move     ? kFolderNotMoved
                            : change == FolderChange::remove ? kFolderNotDeleted
                                                             : kFolderNotChanged;
    showFailure(container, tenantId, result, couldNot);
    co_return false;
  }
  DocumentTreeUi* tree = treeOf(container, tenantId);
  // Without a tree, the server change still stands, so the result is true.
  if (!tree) co_return true;
  switch (change) {
    case FolderChange::update:
      tree->updateFolderNode(*result.data());
      break;
    case FolderChange::move:
      // The node is placed under the parentId that was sent, while its content comes from the
      // server's answer.
      tree->moveFolderNode(*result.data(), folder.parentId);
      break;
    case FolderChange::remove:
      // Deletion removes the node using the folder as it was sent, not the answer.
      tree->deleteFolderNode(folder);
      break;
  }
  co_return true;
}

}  // namespace

QCoro::Task<bool> FolderActions::addFolder(platform::ProviderContainer* container, QString name,
                                           int64_t tenantId, std::optional<int64_t> parentId) {
  const ContainerAlive alive(container);
  // The new folder is filled locally before the first suspension. The session is read while the
  // container is certainly alive, and createdUserId stays unset when no session value is loaded.
  DocumentFolder folder;
  folder.name = std::move(name);
  folder.tenantId = tenantId;
  folder.parentId = parentId;
  folder.right = 2;
  const auto session = container->read(sessionManagerProvider);
  if (const auto* value = session.valueOrNull()) folder.createdUserId = value->userId;
  folder.deleted = false;
  const auto repository = co_await repositoryOf(container);
  if (!alive) co_return false;
  const RepoResult<DocumentFolder> result = co_await repository->addFolder(tenantId, folder);
  if (!alive) co_return false;
  if (result.isFailure() || !result.data()) {
    showFailure(container, tenantId, result, kFolderNotAdded);
    co_return false;
  }
  if (DocumentTreeUi* tree = treeOf(container, tenantId)) tree->addFolderNode(*result.data());
  co_return true;
}

QCoro::Task<bool> FolderActions::renameFolder(platform::ProviderContainer* container, DocumentFolder folder,
                                              QString name) {
  // Each folder edit copies the folder with one field changed and routes it through commandFolder.
  // The two web toggles share the update path and its could-not-change text.
  const DocumentFolder renamed = folder.withName(std::move(name));
  co_return co_await commandFolder(container, renamed, FolderChange::update);
}

QCoro::Task<bool> FolderActions::moveFolder(platform::ProviderContainer* container, DocumentFolder folder,
                                            std::optional<int64_t> newParentId) {
  const DocumentFolder moved = folder.withParentId(newParentId);
  co_return co_await commandFolder(container, moved, FolderChange::move);
}

QCoro::Task<bool> FolderActions::toggleReleaseWebIntern(platform::ProviderContainer* container,
                                                        DocumentFolder folder, bool on) {
  const DocumentFolder changed = folder.withReleaseWebIntern(on);
  co_return co_await commandFolder(container, changed, FolderChange::update);
}

QCoro::Task<bool> FolderActions::toggleReleaseWebPublic(platform::ProviderContainer* container,
                                                        DocumentFolder folder, bool on) {
  const DocumentFolder changed = folder.withReleaseWebPublic(on);
  co_return co_await commandFolder(container, changed, FolderChange::update);
}

QCoro::Task<bool> FolderActions::deleteFolder(platform::ProviderContainer* container, DocumentFolder folder) {
  co_return co_await commandFolder(container, folder, FolderChange::remove);
}

// Invalidates only the list provider for the pair {tenantId, folderId}. The lists of other folders
// and other tenants are untouched.
void DocumentActions::invalidateDocumentView(platform::ProviderContainer* container, int64_t tenantId,
                                             int64_t folderId) {
  container->invalidate(documentsByFolderProvider(DocumentStoreKey{tenantId, folderId}));
}

namespace {

// Reloads what shows the changed document: its folder's list, and for a template every template
// list of the tenant.
void reloadAfter(platform::ProviderContainer* container, int64_t tenantId, int64_t folderId,
                 bool isTemplate) {
  // The whole template family is invalidated, which covers the linked roots a template also shows
  // under.
  if (isTemplate) container->invalidate(templatesByRootFolderProvider);
  DocumentActions::invalidateDocumentView(container, tenantId, folderId);
}

// After a delete: when the deleted document is still the tenant's selection, the first other
// document of the list of the folder selected in the tree takes its place, or none does. A
// document the user chose while the delete was under way stays chosen.
void moveSelectionPast(platform::ProviderContainer* container, int64_t tenantId, int64_t deletedId) {
  // The notifier is taken before the read so the same selection state that is checked is the one
  // changed.
  auto& selection = container->notifier(documentResultListSelectionProvider(tenantId));
  const std::optional<ResultDocumentModel> current = container->read(documentResultListSelectionProvider(tenantId));
  if (!current || current->model().id != deletedId) return;
  std::optional<ResultDocumentModel> next;
  // Without a selected group key, or while the list is not loaded, next stays empty and the
  // selection is cleared. The list may still hold the deleted document, hence the skip. For
  // example, results [7, 9, 12] with 9 deleted select 7, and [9] alone clears the selection.
  if (const std::optional<ResultViewKey> key = container->read(documentSelectedGroupKeyProvider(tenantId))) {
    const auto list = container->read(documentResultListProvider(*key));
    if (const DocumentResultViewState* state = list.valueOrNull()) {
      for (const ResultDocumentModel& item : state->results()) {
        if (item.model().id == deletedId) continue;
        next = item;
        break;
      }
    }
  }
  if (next)
    selection.selectResult(std::move(next));
  else
    selection.clear();
}

QCoro::Task<bool> renameWith(platform::ProviderContainer* container, int64_t tenantId, DocumentModel document,
                             QString newName, Wording wording) {
  const ContainerAlive alive(container);
  const auto repository = co_await repositoryOf(container);
  if (!alive) co_return false;
  // The document is fetched again so the update carries the server's current fields with only the
  // name changed, instead of the copy the list was holding.
  const RepoResult<DocumentModel> fresh = co_await repository->queryDocumentById(tenantId, document.id);
  if (!alive) co_return false;
  if (fresh.isFailure() || !fresh.data()) {
    showFailure(container, tenantId, fresh, wording.notLoaded);
    co_return false;
  }
  DocumentModel before = *fresh.data();
  // A zero documentTenantId is replaced with the acting tenant, so that both before and after, as
  // handed to followRename, carry a tenant id.
  if (before.documentTenantId == 0) before.documentTenantId = tenantId;
  DocumentModel changed = before;
  changed.name = newName;
  const RepoResult<DocumentModel> result = co_await repository->updateDocument(tenantId, changed);
  if (!alive) co_return false;
  if (result.isFailure()) {
    showFailure(container, tenantId, result, wording.failed);
    co_return false;
  }
  // The working copy follows the new name.
  const DocumentModel after = result.data() ? *result.data() : changed;
  // Awaited only after the server rename succeeded. If the scope ends here, the rename stands on
  // the server, but no working-copy change, reload or message follows.
  const auto workingCopies = co_await container->future(documentWorkingCopyActionsProvider);
  if (!alive) co_return false;
  workingCopies->followRename(before, after, wording.isTemplate);
  reloadAfter(container, tenantId, document.folderId, wording.isTemplate);
  bus(container, tenantId).info(say(container, wording.done));
  co_return true;
}

QCoro::Task<bool> copyWith(platform::ProviderContainer* container, int64_t tenantId, DocumentModel document,
                           Wording wording) {
  const ContainerAlive alive(container);
  const auto repository = co_await repositoryOf(container);
  if (!alive) co_return false;
  const RepoResult<DocumentModel> result = co_await repository->copyDocument(tenantId, document);
  if (!alive) co_return false;
  // The reload lambda captures by reference. It runs inside reportCommand before this frame can
  // end.
  co_return reportCommand(container, tenantId, result, wording.failed, wording.done,
                          [&] { reloadAfter(container, tenantId, document.folderId, wording.isTemplate); });
}

QCoro::Task<bool> deleteWith(platform::ProviderContainer* container, int64_t tenantId, DocumentModel document,
                             Wording wording) {
  const ContainerAlive alive(container);
  const auto repository = co_await repositoryOf(container);
  if (!alive) co_return false;
  const RepoResult<DocumentModel> result = co_await repository->deleteDocument(tenantId, document);
  if (!alive) co_return false;
  if (result.isFailure()) {
    showFailure(container, tenantId, result, wording.failed);
    co_return false;
  }
  if (!wording.isTemplate) {
    // The working copy goes with the document.
    const auto workingCopies = co_await container->future(documentWorkingCopyActionsProvider);
    if (!alive) co_return false;
    // A document that belongs to another tenant (a nonzero documentTenantId) has its working copy
    // under that tenant. A zero value falls back to the acting tenant.
    const int64_t copyTenant = document.documentTenantId != 0 ? document.documentTenantId : tenantId;
    (void)co_await workingCopies->finishLocalDocumentWork(document.id, copyTenant);
    if (!alive) co_return false;
  }
  reloadAfter(container, tenantId, document.folderId, wording.isTemplate);
  // Runs after the lists were invalidated, so the replacement is looked for in the list as it is
  // read now.
  moveSelectionPast(container, tenantId, document.id);
  bus(container, tenantId).info(say(container, wording.done));
  co_return true;
}

}  // namespace

QCoro::Task<bool> DocumentActions::renameDocument(platform::ProviderContainer* container, int64_t tenantId,
                                                  DocumentModel document, QString newName) {
  return renameWith(container, tenantId, std::move(document), std::move(newName), kRenameDocument);
}

// isTemplate picks the template wording. The shorter overload always uses the document wording.
QCoro::Task<bool> DocumentActions::renameDocument(platform::ProviderContainer* container, int64_t tenantId,
                                                  DocumentModel document, QString newName, bool isTemplate) {
  return renameWith(container, tenantId, std::move(document), std::move(newName),
                    isTemplate ? kRenameTemplate : kRenameDocument);
}

QCoro::Task<bool> DocumentActions::copyDocument(platform::ProviderContainer* container, int64_t tenantId,
                                                DocumentModel document) {
  return copyWith(container, tenantId, std::move(document), kCopyDocument);
}

QCoro::Task<bool> DocumentActions::copyDocument(platform::ProviderContainer* container, int64_t tenantId,
                                                DocumentModel document, bool isTemplate) {
  return copyWith(container, tenantId, std::move(document), isTemplate ? kCopyTemplate : kCopyDocument);
}

QCoro::Task<bool> DocumentActions::moveDocument(platform::ProviderContainer* container, int64_t tenantId,
                                                DocumentModel document, int64_t targetFolderId) {
  const ContainerAlive alive(container);
  // document keeps its old folder while moved carries the target. Both lists are invalidated on
  // success, because the document leaves one and joins the other.
  const int64_t sourceFolderId = document.folderId;
  DocumentModel moved = document;
  moved.folderId = targetFolderId;
  const auto repository = co_await repositoryOf(container);
  if (!alive) co_return false;
  const RepoResult<DocumentModel> result = co_await repository->updateDocument(tenantId, moved);
  if (!alive) co_return false;
  co_return reportCommand(container, tenantId, result, kNotMoved, kMoved, [&] {
    invalidateDocumentView(container, tenantId, sourceFolderId);
    invalidateDocumentView(container, tenantId, targetFolderId);
  });
}

QCoro::Task<bool> DocumentActions::deleteDocument(platform::ProviderContainer* container, int64_t tenantId,
                                                  DocumentModel document) {
  return deleteWith(container, tenantId, std::move(document), kDeleteDocument);
}

QCoro::Task<bool> DocumentActions::deleteDocument(platform::ProviderContainer* container, int64_t tenantId,
                                                  DocumentModel document, bool isTemplate) {
  return deleteWith(container, tenantId, std::move(document), isTemplate ? kDeleteTemplate : kDeleteDocument);
}

QCoro::Task<std::optional<DocumentModel>> DocumentActions::uploadFile(platform::ProviderContainer* container,
                                                                      int64_t tenantId, int64_t folderId,
                                                                      QString fileName,
                                                                      std::shared_ptr<QIODevice> body) {
  const ContainerAlive alive(container);
  // The file name is split for the repository. For example, "Bericht.final.pdf" is sent as the
  // name "Bericht.final" with the ending "pdf".
  const std::pair<QString, QString> parts = splitAtLastDot(fileName);
  const auto repository = co_await repositoryOf(container);
  if (!alive) co_return std::nullopt;
  const RepoResult<DocumentModel> result =
      co_await repository->uploadFile(tenantId, std::move(body), folderId, parts.first, parts.second);
  if (!alive) co_return std::nullopt;
  if (result.isFailure() || !result.data()) {
    showFailure(container, tenantId, result, kNotUploaded);
    co_return std::nullopt;
  }
  invalidateDocumentView(container, tenantId, folderId);
  bus(container, tenantId).info(say(container, kUploaded));
  co_return *result.data();
}

QCoro::Task<std::optional<DocumentModel>> DocumentActions::createEmptyDocument(
    platform::ProviderContainer* container, int64_t tenantId, int64_t folderId, QString name,
    OfficeDocumentType type) {
  return createEmptyDocument(container, tenantId, folderId, std::move(name), type, false);
}

QCoro::Task<std::optional<DocumentModel>> DocumentActions::createEmptyDocument(
    platform::ProviderContainer* container, int64_t tenantId, int64_t folderId, QString name,
    OfficeDocumentType type, bool isTemplate) {
  const ContainerAlive alive(container);
  const Texts& created = isTemplate ? kTemplateCreated : kCreated;
  const Texts& couldNot = isTemplate ? kTemplateNotCreated : kNotCreated;
  // Only templates are uploaded with the content type "template". Plain documents send none.
  const std::optional<QString> contentType =
      isTemplate ? std::optional<QString>(QStringLiteral("template")) : std::nullopt;
  // An empty byte array means the blank file could not be loaded. This is logged and reported
  // without contacting the server.
  const QByteArray bytes = EmptyOfficeDocumentHelper::loadBytes(type);
  if (bytes.isEmpty()) {
    AppLogger::error(QStringLiteral("createEmptyDocument failed"),
                     ErrorLogArgs{.data = {{QStringLiteral("tenantId"), qint64(tenantId)},
                                           {QStringLiteral("folderId"), qint64(folderId)},
                                           {QStringLiteral("isTemplate"), isTemplate}},
                                  .source = QStringLiteral("DocumentActions/createEmptyDocument"),
                                  .error = QStringLiteral("the blank file is missing")});
    bus(container, tenantId).error(say(container, couldNot));
    co_return std::nullopt;
  }
  // The name with the type's ending appended is split like an uploaded file name, so the
  // repository receives the name and the ending separately, as in uploadFile.
  const std::pair<QString, QString> parts = splitAtLastDot(name + EmptyOfficeDocumentHelper::ending(type));
  const auto repository = co_await repositoryOf(container);
  if (!alive) co_return std::nullopt;
  const RepoResult<DocumentModel> result =
      co_await repository->uploadFile(tenantId, bytes, folderId, parts.first, parts.second, contentType);
  if (!alive) co_return std::nullopt;
  if (result.isFailure() || !result.data()) {
    showFailure(container, tenantId, result, couldNot);
    co_return std::nullopt;
  }
  const DocumentModel document = *result.data();
  reloadAfter(container, tenantId, folderId, isTemplate);
  bus(container, tenantId).info(say(container, created));
  // The new file goes into its working copy, is watched and opens in its application; not in
  // front of a parish the user has switched to meanwhile.
  auto opening = openWorkingCopy(bus(container, tenantId), document, isTemplate);
  // openWorkingCopy returns nothing and reports through the tenant's messages, so the returned
  // document depends only on the upload.
  co_await std::move(opening);
  co_return document;
}

// Errors become persistent errors, unlike the self-closing ones from showFailure. Each callback
// holds its own copy of parish and so keeps working after the caller's copy is gone.
DocumentSyncMessages DocumentActions::workingCopyMessages(const TenantMessages& parish) {
  DocumentSyncMessages messages;
  messages.info = [parish](const QString& text) { parish.info(text); };
  messages.error = [parish](const QString& text) { parish.persistentError(text); };
  messages.shown = [parish] { return parish.shown(); };
  return messages;
}

QCoro::Task<void> DocumentActions::openWorkingCopy(TenantMessages parish, DocumentModel document,
                                                   bool isTemplate) {
  // A parish whose container is gone opens nothing.
  platform::ProviderContainer* container = parish.container();
  if (!container) co_return;
  // A type the desktop would run (a launcher, a script, a program) is never fetched to be handed
  // to it, whatever its name says before its last dot: the user hears why, and "Herunterladen"
  // still saves the file.
  if (RunnableFileTypes::isRunnable(document.displayName()) ||
      RunnableFileTypes::isRunnable(WorkingCopyPaths::documentFileName(document.name, document.ending))) {
    if (AppMessageBus* messages = parish.bus())
      messages->warning(container->read(appLocalizationsProvider)
                            ->documentRunnableNotOpened()
                            .arg(shownServerText(document.displayName())));
    co_return;
  }
  const auto workingCopies = co_await container->future(documentWorkingCopyActionsProvider);
  // This is checked after the wait. If the user switched parish meanwhile, nothing is downloaded
  // or opened.
  if (!parish.shown()) co_return;
  DocumentSyncMessages messages = workingCopyMessages(parish);
  // A large document's download shows how far it has come, until the copy opens or fails.
  auto progress = std::make_shared<DownloadProgressMessage>(container, parish.tenantId(),
                                                            DocumentDownloadHelper::buildFileName(document));
  // The messages stay with the copy's watch after the open: the message may be gone by then.
  messages.progress = [weak = std::weak_ptr<DownloadProgressMessage>(progress)](qint64 received, qint64 total) {
    // Each report locks the weak pointer and builds a fresh callback. Once this coroutine has
    // ended and the message object is gone, its destructor has dismissed the message, and later
    // reports are dropped.
    if (const auto shown = weak.lock()) shown->callback()(received, total);
  };
  auto opening = workingCopies->openDocument(std::move(document), isTemplate, messages);
  co_await std::move(opening);
}

QCoro::Task<bool> DocumentActions::toggleWebVisibility(platform::ProviderContainer* container,
                                                       int64_t tenantId, DocumentModel document) {
  const ContainerAlive alive(container);
  // A missing pdf flag counts as off, so the first toggle of such a document enables web display.
  const bool enable = !document.pdf.value_or(false);
  const DocumentModel changed = document.withPdf(enable);
  const auto repository = co_await repositoryOf(container);
  if (!alive) co_return false;
  const RepoResult<DocumentModel> result = co_await repository->updateDocument(tenantId, changed);
  if (!alive) co_return false;
  co_return reportCommand(container, tenantId, result, kWebNotChanged, enable ? kWebEnabled : kWebDisabled,
                          [&] { invalidateDocumentView(container, tenantId, document.folderId); });
}

QCoro::Task<bool> DocumentActions::downloadDocument(platform::ProviderContainer* container, int64_t tenantId,
                                                    DocumentModel document) {
  return downloadDocument(container, tenantId, std::move(document), false);
}

QCoro::Task<bool> DocumentActions::downloadDocument(platform::ProviderContainer* container, int64_t tenantId,
                                                    DocumentModel document, bool isTemplate) {
  const ContainerAlive alive(container);
  const Texts& couldNot = isTemplate ? kTemplateNotDownloaded : kDocumentNotDownloaded;
  const auto repository = co_await repositoryOf(container);
  if (!alive) co_return false;
  // The body goes to the application's temporary folder first (removed when this ends); the
  // chosen path gets it only once it came whole.
  const QString staging = QDir::tempPath();
  auto progress = std::make_shared<DownloadProgressMessage>(container, tenantId,
                                                            DocumentDownloadHelper::buildFileName(document));
  // The progress callback points into the object held by progress, which stays alive until the
  // transfer has completed.
  auto downloading = repository->downloadFileTo(tenantId, document.id, staging, progress->callback());
  const auto bytes = co_await std::move(downloading);
  // The reset comes before the scope check, so the progress message is dismissed as soon as the
  // transfer ends, whether or not it succeeded.
  progress.reset();
  if (!alive) co_return false;
  // Three cases share one failure path: a failed result, a success without data, and a null file
  // pointer.
  if (bytes.isFailure() || !bytes.data() || !*bytes.data()) {
    showFailure(container, tenantId, bytes, couldNot);
    co_return false;
  }
  const std::shared_ptr<DownloadedFile> received = *bytes.data();
  // No save dialog for a document of the tenant the user has left meanwhile.
  if (!bus(container, tenantId).shown()) co_return false;
  std::optional<QString> path;
  try {
    auto saving = DocumentDownloadHelper::saveFile(document, received->path());
    // saveFile may throw. SavePathOutsideFolder is caught before the general std::exception so
    // that it gets its own warning and message.
    path = co_await std::move(saving);
    if (!alive) co_return false;
  } catch (const SavePathOutsideFolder& error) {
    if (!alive) co_return false;
    AppLogger::warning(QStringLiteral("downloadDocument refused a path outside the chosen folder"),
                       LogArgs{.data = {{QStringLiteral("documentId"), qint64(document.id)},
                                        {QStringLiteral("reason"), QString::fromUtf8(error.what())}}});
    bus(container, tenantId).error(say(container, kSavedOutsideFolder));
    co_return false;
  } catch (const std::exception& error) {
    if (!alive) co_return false;
    AppLogger::error(QStringLiteral("downloadDocument failed"),
                     ErrorLogArgs{.data = {{QStringLiteral("tenantId"), qint64(tenantId)},
                                           {QStringLiteral("folderId"), qint64(document.folderId)},
                                           {QStringLiteral("documentId"), qint64(document.id)},
                                           {QStringLiteral("isTemplate"), isTemplate}},
                                  .source = QStringLiteral("DocumentActions/downloadDocument"),
                                  .error = QString::fromUtf8(error.what())});
    bus(container, tenantId).error(say(container, couldNot));
    co_return false;
  }
  // When saveFile answers with an empty optional, the download ends quietly with false.
  if (!path) co_return false;
  bus(container, tenantId).info(DocumentSyncTexts::saved(*container->read(appLocalizationsProvider), false));
  co_return true;
}

QCoro::Task<std::optional<QString>> DocumentActions::getDocumentDownloadUrl(
    platform::ProviderContainer* container, int64_t tenantId, DocumentModel document) {
  const ContainerAlive alive(container);
  const auto repository = co_await repositoryOf(container);
  if (!alive) co_return std::nullopt;
  const RepoResult<QString> result = co_await repository->getDownloadUrl(tenantId, document.id);
  if (!alive) co_return std::nullopt;
  // An empty URL counts as a failure, just like a missing one.
  if (result.isFailure() || !result.data() || result.data()->isEmpty()) {
    showFailure(container, tenantId, result, kLinkNotCreated);
    co_return std::nullopt;
  }
  co_return *result.data();
}

namespace {

// The scope's text table, or the system language's once the scope has ended.
const AppLocalizations& scopeTexts(const platform::ScopeHandle& scope) {
  if (platform::ProviderContainer* live = scope.container()) return *live->read(appLocalizationsProvider);
  return lookupAppLocalizations(resolveAppLocale(std::nullopt));
}

// Built outside the coroutine: g++ 12 mishandles lambdas that capture coroutine locals.
DocumentWorkingCopyActions::Dependencies workingCopyDependencies(
    platform::ProviderContainer* container, std::shared_ptr<LocalDocumentManager> manager) {
  DocumentWorkingCopyActions::Dependencies deps;
  deps.manager = std::move(manager);
  deps.opener = WorkingCopyOpener::forApplication();
  // The actions may still be at work when their scope ends: each callback asks it first.
  const platform::ScopeHandle scope(container);
  // Each call resolves the texts anew through the scope. The same function is shared by deps.texts
  // and the dialog choices.
  const auto texts = [scope]() -> const AppLocalizations& { return scopeTexts(scope); };
  deps.texts = texts;
  // The sync dialogs are parented to the window that is active when the actions are built.
  deps.choices = std::make_shared<DocumentSyncDialogChoices>(QApplication::activeWindow(), texts);
  // Each action reports to the parish shown when it starts, and only while that parish shows.
  deps.messages = [scope] { return DocumentActions::workingCopyMessages(TenantMessages(scope.container())); };
  // With no live scope or no loaded session, the answer is nullopt.
  deps.currentUserId = [scope]() -> std::optional<int64_t> {
    platform::ProviderContainer* live = scope.container();
    if (!live) return std::nullopt;
    const auto session = live->read(sessionManagerProvider);
    const auto* value = session.valueOrNull();
    return value ? std::optional<int64_t>(value->userId) : std::nullopt;
  };
  deps.onStatusChanged = [scope](int64_t tenantId) {
    if (platform::ProviderContainer* live = scope.container())
      live->invalidate(documentSyncStatusProvider(tenantId));
  };
  // Invalidates using the document's own tenant id and folder, not the tenant of whoever opened
  // it.
  deps.onDocumentSaved = [scope](const DocumentModel& document) {
    if (platform::ProviderContainer* live = scope.container())
      DocumentActions::invalidateDocumentView(live, document.documentTenantId, document.folderId);
  };
  return deps;
}

}  // namespace

const platform::FutureProvider<std::shared_ptr<DocumentWorkingCopyActions>>
    documentWorkingCopyActionsProvider(
        [](platform::Ref& ref) -> QCoro::Task<std::shared_ptr<DocumentWorkingCopyActions>> {
          // The scope-aware callbacks are built before the only suspension. The repository is
          // awaited last, and create receives the complete set.
          DocumentWorkingCopyActions::Dependencies deps =
              workingCopyDependencies(&ref.container(), ref.read(localDocumentManagerProvider));
          deps.repository = co_await ref.future(documentRepositoryProvider);
          co_return DocumentWorkingCopyActions::create(std::move(deps));
        },
        platform::ProviderOptions{.name = "documentWorkingCopyActionsProvider", .keepAlive = true});

namespace {

DocumentSyncOverview::Dependencies overviewDependencies(QWidget* context,
                                                        platform::ProviderContainer* container,
                                                        int64_t tenantId) {
  DocumentSyncOverview::Dependencies deps;
  deps.tenantId = tenantId;
  // The overview may outlive its scope (a sign-out while it is open).
  const platform::ScopeHandle scope(container);
  // Each load invalidates the sync status before awaiting it, so the status is computed anew every
  // time. Once the scope has ended, the load throws ProviderDisposedError instead of returning.
  deps.load = [scope, tenantId]() -> QCoro::Task<DocumentSyncStatus> {
    platform::ProviderContainer* live = scope.container();
    if (!live) throw platform::ProviderDisposedError("the scope of the sync overview has ended");
    live->invalidate(documentSyncStatusProvider(tenantId));
    co_return co_await live->future(documentSyncStatusProvider(tenantId));
  };
  const auto texts = [scope]() -> const AppLocalizations& { return scopeTexts(scope); };
  // A sync that fails after a switch of the parish is not reported in the other one.
  const TenantMessages parish(container, tenantId);
  // The choices' predicate keeps their dialogs from appearing in front of a parish other than this
  // tenant's.
  deps.choices = std::make_shared<DocumentSyncDialogChoices>(context, texts, [parish] { return parish.shown(); });
  deps.texts = texts;
  return deps;
}

}  // namespace

QCoro::Task<void> openDocumentSyncOverview(QWidget* context, platform::ProviderContainer* container,
                                           int64_t tenantId) {
  const platform::ScopeHandle scope(container);
  // hasContext separates a context that was null from the start from one destroyed during the
  // wait, which the QPointer alone cannot tell apart.
  const bool hasContext = context != nullptr;
  const QPointer<QWidget> guard(context);
  // The dependencies are built before the suspension, while container is surely alive. Only the
  // actions are awaited.
  DocumentSyncOverview::Dependencies deps = overviewDependencies(context, container, tenantId);
  deps.actions = co_await container->future(documentWorkingCopyActionsProvider);
  // A sign-out meanwhile ends the scope; it or a tenant switch may take the context with it.
  if (!scope || (hasContext && !guard)) co_return;
  co_await showDocumentSyncOverviewDialog(context, std::move(deps));
}

}  // namespace velmora
