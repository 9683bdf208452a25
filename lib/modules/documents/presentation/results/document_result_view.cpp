/*
 * Shows the documents of the folder selected in the active tenant's tree, on one of three stacked
 * pages: busy, failure and the list. refresh() is the binding's rebuild and chooses the page from
 * the session, the tree, the group key and the list as they are now. Selection lives in the
 * tenant's selection provider: taps write to it, and on desktop a listener turns each change into
 * a router move. Commands arrive from the context menu, from the main command bar (registered once
 * per controller, after a frame) and from drag and drop; each one reads the current selection and
 * then awaits dialogs and document actions. Commands that wait hold a scope handle and check it
 * afterwards, because this view may have been replaced by then.
 */
#include "modules/documents/presentation/results/document_result_view.h"

#include "platform/state/scope_handle.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/device_info_provider.h"
#include "core/providers/super_global_provider.h"
#include "core/services/system/file_import_service.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/utils/localized_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/documents/helper/file_name_validator_helper.h"
#include "modules/documents/presentation/command_bar/document_command_bars.h"
#include "modules/documents/presentation/dialogs/empty_office_document_dialog.h"
#include "modules/documents/presentation/document_actions.h"
#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"
#include "modules/documents/presentation/sync/document_sync_dialogs.h"
#include "modules/documents/presentation/templates/document_create_from_template_dialog.h"
#include "modules/documents/presentation/transfer/document_tree_transfer.h"
#include "modules/documents/state/documents_by_folder_provider.h"
#include "modules/documents/sync/document_working_copy_actions.h"
#include "modules/documents/sync/hashing_file_device.h"
#include "platform/router/after_frame.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "shared/dialogs/input_dialog.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// followSelection() moves the router only while its location starts with this prefix, so a
// selection change elsewhere in the app never navigates.
const QString kDocumentsRoot = QStringLiteral("/documents");

// Selections are compared by document id alone: no selection gives none, and any other change to
// the same document compares equal.
std::optional<int64_t> idOf(const std::optional<ResultDocumentModel>& item) {
  return item ? std::optional<int64_t>(item->model().id) : std::nullopt;
}

// The highlight around the list while files from the desktop are dragged over it: 1.5 wide in the
// primary colour at 0.7 opacity. It lets every mouse event through.
class DropFrame final : public QWidget {
 public:
  explicit DropFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("documentDropFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = currentTheme().colorScheme.primary;
    color.setAlphaF(0.7f);
    painter.setPen(QPen(color, 1.5));
    // The rectangle is inset by half the pen width (0.75 of 1.5), so the whole stroke stays inside
    // the widget and is not clipped at its edges.
    painter.drawRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
  }
};

// The local paths among dropped addresses.
QStringList localPaths(const QMimeData* mime) {
  QStringList paths;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << url.toLocalFile();
  return paths;
}

}  // namespace

DocumentResultView::DocumentResultView(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("document_result_view"));
  // Pages in order: busy, failure and list. Busy stays current until the first refresh() decides
  // otherwise.
  stack_ = new QStackedLayout(this);
  busy_ = makeBusyPage(this, 32);
  stack_->addWidget(busy_);
  failure_ = new LoadFailurePanel(this);
  // retry_ is set by refresh() together with each failure text, so the button reloads whatever
  // failed last.
  connect(failure_, &LoadFailurePanel::retryRequested, this, [this] {
    if (retry_) retry_();
  });
  stack_->addWidget(failure_);
  list_ = new ListView({}, this);
  list_->setObjectName(QStringLiteral("documentResultList"));
  stack_->addWidget(list_);
  stack_->setCurrentWidget(busy_);
  // One data source is shared by every list configuration that refresh() builds.
  menu_ = std::make_shared<DocumentContextMenuDataSource>(this);
  // Created after the stack, and raised again each time it is shown, so it is drawn above the
  // current page.
  dropFrame_ = new DropFrame(this);
  // Desktop devices take files dropped anywhere on the list.
  setAcceptDrops(container_->read(deviceTypeProvider) == DeviceType::desktop);
  // Runs refresh() once now, which sets up the watches; every later change of a watched provider
  // runs it again.
  binding_.rebuild();
}

const AppLocalizations& DocumentResultView::texts() const {
  return *container_->read(appLocalizationsProvider);
}

void DocumentResultView::refresh() {
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* sessionValue = session.valueOrNull();
  // Without a session, with a session error, or with tenant 0 there is nothing to list, so the
  // busy page stays.
  if (!sessionValue || session.hasError() || sessionValue->activeTenantId == 0) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  const int64_t tenant = sessionValue->activeTenantId;
  if (tenant != tenantId_) {
    tenantId_ = tenant;
    // The location follows the tenant's selection from its next change on.
    lastSelection_ = idOf(container_->read(documentResultListSelectionProvider(tenant)));
    selectionSubscription_ = container_->listen(
        documentResultListSelectionProvider(tenant),
        [this](const std::optional<ResultDocumentModel>*, const std::optional<ResultDocumentModel>& next) {
          // Only a known previous id can suppress the call. Going from no selection to no
          // selection still calls followSelection(), which then leads to the result route.
          if (lastSelection_ && *lastSelection_ == idOf(next)) return;
          lastSelection_ = idOf(next);
          followSelection(next);
        });
  }
  const std::shared_ptr<SuperCommandBarController> bar =
      binding_.watch(documentMainCommandBarControllerProvider(tenant));
  // Registration happens once per controller instance; registeredBar_ is weak, so a replaced
  // controller gets its callbacks when the provider hands out the new one.
  if (bar && registeredBar_.lock() != bar) {
    registeredBar_ = bar;
    QPointer<DocumentResultView> self(this);
    // Deferred until after a frame. It runs only if this view still exists and the controller is
    // still alive and not disposed.
    platform::runAfterFrame(this, [self, weak = std::weak_ptr<SuperCommandBarController>(bar)] {
      if (auto c = weak.lock(); self && c && !c->isDisposed()) self->registerCallbacks(c);
    });
  }
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  const std::optional<ResultViewKey> key = binding_.watch(documentSelectedGroupKeyProvider(tenant));
  const std::optional<ResultDocumentModel> selected =
      binding_.watch(documentResultListSelectionProvider(tenant));
  // key_ is kept for the commands: selectedDocument() looks the selection up in this key's list,
  // and dropEvent() takes its title.
  key_ = key;
  platform::ProviderContainer* container = container_;
  const auto tree = binding_.watch(documentTreeUiProvider(tenant));
  // This failure is used only when no group is selected. With a key, the list below is shown even
  // while the tree has an error.
  if (!key && tree.hasError()) {
    // Without its tree the list has no folder to show: not an empty folder.
    failure_->setTexts(documentTreeLoadFailedText(l10n), l10n.loadRetry());
    retry_ = [container, tenant] { reloadDocumentTree(*container, tenant); };
    stack_->setCurrentWidget(failure_);
    return;
  }
  if (!key && !tree.hasValue()) {
    // The tree is (re)loading: what it selects comes with it.
    stack_->setCurrentWidget(busy_);
    return;
  }
  // A key always has a node, so reaching here means the tree is loaded and no folder is selected.
  if (!key) {
    // A tenant node (or nothing) is selected: an empty list with its placeholder.
    ListView::Config config;
    config.l10n = &l10n;
    config.contextMenuDataSource = menu_;
    list_->setConfig(std::move(config));
    stack_->setCurrentWidget(list_);
    return;
  }
  // Busy appears only while loading with no earlier value; a reload that already has data keeps
  // showing the old list.
  const auto list = binding_.watch(documentResultListProvider(*key));
  if (list.isLoading() && !list.hasValue()) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  // Likewise the failure page appears only without a value; an error on reload keeps the stale
  // list on screen.
  if (list.hasError() && !list.hasValue()) {
    failure_->setTexts(localizedText(l10n, "Die Dokumente konnten nicht geladen werden.",
                                     "The documents could not be loaded.",
                                     "Les documents n’ont pas pu être chargés.",
                                     "Non è stato possibile caricare i documenti."),
                       l10n.loadRetry());
    // The retry captures the key it failed for, so it reloads that folder even if the selection
    // moves on before the button is pressed. It invalidates the folder's documents and the list
    // built from them.
    retry_ = [container, wanted = *key] {
      container->invalidate(documentsByFolderProvider(DocumentStoreKey{wanted.tenantId, wanted.nodeId}));
      container->invalidate(documentResultListProvider(wanted));
    };
    stack_->setCurrentWidget(failure_);
    return;
  }
  ListView::Config config;
  config.state = *list.valueOrNull();
  // The folder's name as the tree has it now: a rename or a move keeps the list (and the title it
  // was loaded with).
  const std::optional<QString> title = binding_.watch(documentTreeUiProvider(tenant).select(
      [](const platform::AsyncValue<DocumentTreeUiState>& tree) -> std::optional<QString> {
        const DocumentTreeUiState* value = tree.valueOrNull();
        return value ? value->selectedNodeTitle : std::nullopt;
      }));
  // Example: a list loaded as "Invoices" while the tree now calls the node "Bills" shows "Bills"
  // without reloading the list.
  if (title && *title != config.state.headerTitle())
    config.state = config.state.copyWith({.headerTitle = *title});
  config.draggable = true;
  config.selectedItem = selected;
  config.onItemTap = [this](const ResultDocumentModel& item) { select(item); };
  // A double tap selects the row first, so openSelected() reads this row from the selection
  // provider.
  config.onItemDoubleTap = [this](const ResultDocumentModel& item) {
    select(item);
    auto task = openSelected();
    (void)task;
  };
  config.contextMenuDataSource = menu_;
  config.l10n = &l10n;
  list_->setConfig(std::move(config));
  stack_->setCurrentWidget(list_);
}

void DocumentResultView::select(const ResultDocumentModel& item) {
  // With no tenant yet there is no selection provider to write to.
  if (tenantId_ == 0) return;
  container_->notifier(documentResultListSelectionProvider(tenantId_)).selectResult(item);
  // On desktop the selection listener handles navigation; other devices push the detail route
  // here, with an empty ext when the document has no ending.
  if (container_->read(deviceTypeProvider) == DeviceType::desktop) return;
  if (auto* router = platform::Router::of(this)) {
    router->push(router->namedLocation(QStringLiteral("documents_detail"),
                                       {{QStringLiteral("id"), QString::number(item.model().id)},
                                        {QStringLiteral("ext"), item.model().ending.value_or(QString())}}),
                 QVariant::fromValue(item.model()));
  }
}

void DocumentResultView::followSelection(const std::optional<ResultDocumentModel>& selected) {
  if (container_->read(deviceTypeProvider) != DeviceType::desktop) return;
  // A document with id 0 cannot be opened: the user gets a notice, and the location stays where it
  // is.
  if (selected && selected->model().id == 0) {
    container_->notifier(appMessageBusProvider)
        .info(localizedText(*container_->read(appLocalizationsProvider),
                            "Dateityp unbekannt, kann nicht geöffnet werden.",
                            "The file type is unknown and cannot be opened.",
                            "Le type de fichier est inconnu et ne peut pas être ouvert.",
                            "Il tipo di file è sconosciuto e non può essere aperto."));
    return;
  }
  // Deferred to the next turn of the event loop. It does nothing if the view has been destroyed by
  // then.
  QTimer::singleShot(0, this, [self = QPointer<DocumentResultView>(this), selected] {
    if (!self) return;
    platform::Router* router = platform::Router::of(self);
    if (!router || !router->location().startsWith(kDocumentsRoot)) return;
    QString target;
    // namedLocation() may throw; the navigation is then skipped without an error.
    try {
      target = selected ? router->namedLocation(
                              QStringLiteral("documents_detail"),
                              {{QStringLiteral("id"), QString::number(selected->model().id)},
                               {QStringLiteral("ext"), selected->model().ending.value_or(QString())}})
                        : router->namedLocation(QStringLiteral("documents_result"));
    } catch (const std::exception&) {
      return;
    }
    // If the location already is the target, no second navigation happens. Without a selection the
    // target is the plain result route.
    if (router->location() == target) return;
    if (selected) {
      router->go(target, QVariant::fromValue(selected->model()));
    } else {
      router->go(target);
    }
  });
}

// reportMissing sends a "no document selected" notice; without a tenant the result is none and no
// notice is sent.
std::optional<DocumentModel> DocumentResultView::selectedDocument(bool reportMissing) {
  if (tenantId_ == 0) return std::nullopt;
  const std::optional<ResultDocumentModel> selected =
      container_->read(documentResultListSelectionProvider(tenantId_));
  if (!selected && reportMissing) {
    container_->notifier(appMessageBusProvider)
        .info(localizedText(*container_->read(appLocalizationsProvider), "Kein Dokument ausgewählt.",
                            "No document selected.", "Aucun document sélectionné.",
                            "Nessun documento selezionato."));
  }
  if (!selected) return std::nullopt;
  // The document as the list has it now: a rename or another change since it was chosen counts.
  if (key_) {
    const auto list = container_->read(documentResultListProvider(*key_));
    if (const DocumentResultViewState* state = list.valueOrNull())
      for (const ResultDocumentModel& item : state->results())
        if (item.model().id == selected->model().id) return item.model();
  }
  return selected->model();
}

QCoro::Task<void> DocumentResultView::openSelected() {
  const std::optional<DocumentModel> document = selectedDocument(true);
  if (!document) co_return;
  const DocumentModel opened = *document;
  // Its messages, questions and file belong to the parish shown now.
  const TenantMessages parish(container_, tenantId_);
  auto opening = DocumentActions::openWorkingCopy(parish, opened);
  co_await std::move(opening);
}

QCoro::Task<void> DocumentResultView::copySelected() {
  const std::optional<DocumentModel> document = selectedDocument(true);
  if (!document) co_return;
  const DocumentModel copied = *document;
  (void)co_await DocumentActions::copyDocument(container_, tenantId_, copied);
}

QCoro::Task<void> DocumentResultView::renameSelected() {
  const std::optional<DocumentModel> document = selectedDocument(true);
  if (!document) co_return;
  // Copied before the dialog, because after the await this view may be gone; from then on only
  // these locals and the scope are used.
  platform::ProviderContainer* container = container_;
  const int64_t tenant = tenantId_;
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  const QString title = localizedText(l10n, "Dokument umbenennen", "Rename document", "Renommer le document",
                                      "Rinomina documento");
  const QString label = localizedText(l10n, "Neuer Name", "New name", "Nouveau nom", "Nuovo nome");
  // A missing or empty name is offered as the localized "Untitled document".
  const QString current = document->name && !document->name->isEmpty()
                              ? *document->name
                              : localizedText(l10n, "Unbenanntes Dokument", "Untitled document",
                                              "Document sans titre", "Documento senza titolo");
  // Only the scope is asked after the answer: a row chosen from the menu opens its detail, and
  // with it a new list replaces this one while the dialog is open.
  const platform::ScopeHandle scope(container);
  const std::optional<QString> name = co_await showCustomInputDialog(this, title, current, label);
  // The rename stops if the scope is gone, the dialog was cancelled, or the name is blank. The
  // name is trimmed, so "  x  " becomes "x". The document is the one selected before the dialog
  // opened.
  if (!scope || !name || name->trimmed().isEmpty()) co_return;
  const QString trimmed = name->trimmed();
  const DocumentModel renamed = *document;
  (void)co_await DocumentActions::renameDocument(scope.container(), tenant, renamed, trimmed);
}

QCoro::Task<void> DocumentResultView::deleteSelected() {
  const std::optional<DocumentModel> document = selectedDocument(true);
  if (!document) co_return;
  platform::ProviderContainer* container = container_;
  const int64_t tenant = tenantId_;
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  const QString title = localizedText(l10n, "Wirklich löschen?", "Delete permanently?",
                                      "Supprimer définitivement ?", "Eliminare definitivamente?");
  const QString message = localizedText(l10n, "Diese Aktion kann nur vom Support rückgängig gemacht werden.",
                                        "This action can only be undone by support.",
                                        "Cette action ne peut être annulée que par le support.",
                                        "Questa azione può essere annullata solo dal supporto.");
  const QString cancel = localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
  const QString confirm = localizedText(l10n, "Löschen", "Delete", "Supprimer", "Elimina");
  // As with a rename, this list may be gone once the question is answered; the scope is enough.
  const platform::ScopeHandle scope(container);
  const bool yes = co_await showConfirmationDialog(this, title, message, cancel, confirm);
  // Cancelling the question gives false, and nothing is deleted.
  if (!scope || !yes) co_return;
  const DocumentModel deleted = *document;
  // The action moves the selection on.
  (void)co_await DocumentActions::deleteDocument(scope.container(), tenant, deleted);
}

QCoro::Task<void> DocumentResultView::showInProgress() {
  // Without a tenant there is no overview to show.
  if (tenantId_ == 0) co_return;
  co_await openDocumentSyncOverview(this, container_, tenantId_);
}

std::optional<int64_t> DocumentResultView::targetFolder() { return targetFolderIn(container_, tenantId_); }

std::optional<int64_t> DocumentResultView::targetFolderIn(platform::ProviderContainer* container,
                                                          int64_t tenantId) {
  // Tenant 0 gives none without a notice; any other tenant without a selected folder gets the
  // "select a target folder" notice.
  if (tenantId == 0) return std::nullopt;
  const std::optional<ResultViewKey> key = container->read(documentSelectedGroupKeyProvider(tenantId));
  // Only a folder node is a target; any other group key, or no key, is refused.
  if (key && key->nodeType == ResultNodeType::folder) return key->nodeId;
  container->notifier(appMessageBusProvider)
      .info(localizedText(*container->read(appLocalizationsProvider), "Bitte zuerst einen Zielordner auswählen.",
                          "Select a target folder first.", "Veuillez d’abord sélectionner un dossier cible.",
                          "Seleziona prima una cartella di destinazione."));
  return std::nullopt;
}

QCoro::Task<void> DocumentResultView::createBlankDocument() {
  const std::optional<int64_t> folder = targetFolder();
  if (!folder) co_return;
  const int64_t tenant = tenantId_;
  const int64_t folderId = *folder;
  // The window outlives this list, which a navigation may replace while a dialog is open.
  const platform::ScopeGuard<QWidget> scope(container_, window());
  const std::optional<OfficeDocumentType> type =
      co_await showOfficeDocumentTypeDialog(scope.get(), *container_->read(appLocalizationsProvider));
  // The guard is checked after each of the two dialogs: the type first, then the name.
  if (!scope || !type) co_return;
  const OfficeDocumentType chosen = *type;
  const std::optional<QString> name = co_await showEmptyOfficeDocumentNameDialog(
      scope.get(), *scope.container()->read(appLocalizationsProvider), chosen);
  // As with a rename, a blank name ends the command, and the name is trimmed before the document
  // is created.
  if (!scope || !name || name->trimmed().isEmpty()) co_return;
  const QString trimmed = name->trimmed();
  (void)co_await DocumentActions::createEmptyDocument(scope.container(), tenant, folderId, trimmed, chosen);
}

QCoro::Task<void> DocumentResultView::importFiles() {
  // The folder is checked before the picker opens, so the user is asked to choose a folder before
  // choosing files.
  if (!targetFolder()) co_return;
  const platform::ScopeHandle scope(container_);
  const int64_t tenant = tenantId_;
  const PickFilesResult picked = co_await FileImportService::pickFiles();
  platform::ProviderContainer* container = scope.container();
  if (!container) co_return;
  // A failed pick is logged and reported once; a cancelled pick, with no files or an empty list,
  // ends quietly.
  if (picked.failure) {
    AppLogger::error(QStringLiteral("_cmdAddSelected failed"),
                     ErrorLogArgs{.source = QStringLiteral("DocumentResultView/_cmdAddSelected"),
                                  .error = *picked.failure});
    container->notifier(errorBusProvider)
        .show(localizedText(*container->read(appLocalizationsProvider),
                            "Datei konnte nicht hinzugefügt werden.", "The file could not be added.",
                            "Le fichier n’a pas pu être ajouté.",
                            "Non è stato possibile aggiungere il file."));
    co_return;
  }
  if (!picked.files || picked.files->isEmpty()) co_return;
  QStringList paths;
  for (const PickedFile& file : *picked.files) paths << file.path;
  // The tenant is the one taken before the picker. The target folder is read again inside
  // importPathsInto(), so a folder chosen meanwhile receives the files, and losing the folder
  // stops the import with the notice.
  co_await importPathsInto(container, tenant, std::move(paths));
}

QCoro::Task<void> DocumentResultView::importPaths(QStringList paths) {
  // Uses the view's container and tenant as they are when the drop happens.
  return importPathsInto(container_, tenantId_, std::move(paths));
}

QCoro::Task<void> DocumentResultView::importPathsInto(platform::ProviderContainer* owner, int64_t tenant,
                                                      QStringList paths) {
  const std::optional<int64_t> folder = targetFolderIn(owner, tenant);
  if (!folder) co_return;
  const platform::ScopeHandle scope(owner);
  const int64_t folderId = *folder;
  // Files are uploaded one after another, each awaited before the next, and a failing file is
  // skipped while the rest continue.
  for (const QString& path : paths) {
    // A sign-out or a switch during the previous upload ends the import.
    platform::ProviderContainer* container = scope.container();
    if (!container) co_return;
    const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
    // After a switch to another tenant the import goes on quietly: its files belong to this one.
    const bool shown = readActiveTenantId(*container) == tenant;
    const QString fileName = QFileInfo(path).fileName();
    const FileNameValidationResult valid = FileNameValidatorHelper::validate(fileName);
    // An invalid name skips just this file; its message is shown only while its tenant is active.
    if (!valid.isValid()) {
      if (shown) container->notifier(errorBusProvider).show(FileNameValidatorHelper::message(l10n, valid));
      continue;
    }
    // Sent from disk as it goes out: a large file is never held in memory nor read at once here.
    QFile file(path);
    auto body = std::make_shared<HashingFileDevice>(path);
    if (!file.open(QIODevice::ReadOnly) || !body->open(QIODevice::ReadOnly)) {
      AppLogger::error(QStringLiteral("Document import failed"),
                       ErrorLogArgs{.data = {{QStringLiteral("fileName"), fileName}},
                                    .source = QStringLiteral("DocumentResultView/_importFiles"),
                                    .error = file.errorString()});
      const QString quotedName = QLatin1Char('"') + fileName + QLatin1Char('"');
      if (shown)
        container->notifier(errorBusProvider)
          .show(localizedText(
              l10n, QStringLiteral("Upload von ") + quotedName + QStringLiteral(" fehlgeschlagen."),
              QStringLiteral("Failed to upload ") + quotedName + QStringLiteral("."),
              QStringLiteral("Échec du téléversement de ") + quotedName + QStringLiteral("."),
              QStringLiteral("Caricamento di ") + quotedName + QStringLiteral(" non riuscito.")));
      continue;
    }
    // The check handle is closed; the body stays open and is handed to the upload.
    file.close();
    const QString name = *valid.name;
    std::shared_ptr<QIODevice> sent = std::move(body);
    (void)co_await DocumentActions::uploadFile(container, tenant, folderId, name, std::move(sent));
  }
}

QCoro::Task<void> DocumentResultView::downloadSelected() {
  const std::optional<DocumentModel> document = selectedDocument(true);
  if (!document) co_return;
  const DocumentModel downloaded = *document;
  (void)co_await DocumentActions::downloadDocument(container_, tenantId_, downloaded);
}

QCoro::Task<void> DocumentResultView::toggleWebDisplaySelected() {
  const std::optional<DocumentModel> document = selectedDocument(true);
  if (!document) co_return;
  // A document with folder id 0 cannot be toggled; the user gets a notice instead.
  if (document->folderId == 0) {
    container_->notifier(appMessageBusProvider)
        .info(localizedText(texts(), "Kein Ordner ausgewählt.", "No folder selected.",
                            "Aucun dossier sélectionné.", "Nessuna cartella selezionata."));
    co_return;
  }
  const DocumentModel toggled = *document;
  (void)co_await DocumentActions::toggleWebVisibility(container_, tenantId_, toggled);
}

QCoro::Task<void> DocumentResultView::copyDownloadLinkSelected() {
  const std::optional<DocumentModel> document = selectedDocument(true);
  if (!document) co_return;
  // The scope is taken before the await, so the result can be dropped if the session ends
  // meanwhile.
  const platform::ScopeHandle scope(container_);
  const DocumentModel linked = *document;
  const int64_t tenant = tenantId_;
  const std::optional<QString> url = co_await DocumentActions::getDocumentDownloadUrl(container_, tenant, linked);
  platform::ProviderContainer* container = scope.container();
  // Signed out, or another tenant chosen meanwhile: the link is not wanted there.
  if (!container || readActiveTenantId(*container) != tenant) co_return;
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A missing link or clipboard is logged and shown as an error for six seconds; nothing is
  // copied.
  if (!url || !clipboard) {
    AppLogger::error(QStringLiteral("copy download URL failed"),
                     ErrorLogArgs{.data = {{QStringLiteral("documentId"), qint64(linked.id)}},
                                  .source = QStringLiteral("DocumentResultView/_cmdShowDownloadLinkSelected"),
                                  .error = QStringLiteral("no download address")});
    container->notifier(appMessageBusProvider)
        .error(localizedText(l10n, "Download-Link konnte nicht kopiert werden.",
                             "The download link could not be copied.",
                             "Le lien de téléchargement n’a pas pu être copié.",
                             "Non è stato possibile copiare il link di download."),
               std::chrono::seconds(6), std::nullopt, std::nullopt, nullptr, false);
    co_return;
  }
  clipboard->setText(*url);
  container->notifier(appMessageBusProvider)
      .info(localizedText(l10n, "Download-Link wurde kopiert.", "The download link was copied.",
                          "Le lien de téléchargement a été copié.", "Il link di download è stato copiato."));
}

QCoro::Task<void> DocumentResultView::showLocalFileSelected() {
  // This reads the selection's own copy, not the list's current one as selectedDocument() does,
  // and warns rather than informs when nothing is selected.
  if (tenantId_ == 0) co_return;
  const std::optional<ResultDocumentModel> selected =
      container_->read(documentResultListSelectionProvider(tenantId_));
  if (!selected) {
    container_->notifier(appMessageBusProvider)
        .warning(localizedText(texts(), "Kein Dokument ausgewählt.", "No document selected.",
                               "Aucun document sélectionné.", "Nessun documento selezionato."));
    co_return;
  }
  const DocumentModel document = selected->model();
  const platform::ScopeHandle scope(container_);
  // The working copy actions may still be loading; the scope is checked once they arrive.
  const auto actions = co_await container_->future(documentWorkingCopyActionsProvider);
  if (!scope) co_return;
  co_await actions->openLocalDocumentLocation(document);
}

void DocumentResultView::createFromTemplate() {
  if (tenantId_ == 0) return;
  // The add action's split entry owns the command; the menu entry leads there.
  const std::shared_ptr<SuperCommandBarController> bar =
      container_->read(documentMainCommandBarControllerProvider(tenantId_));
  // Without a controller, without the add action, or without its split handler, the entry does
  // nothing.
  const CommandBarActionPtr add = bar ? bar->getActionByKey(DocumentMainCommandKey::addFile) : nullptr;
  if (add && add->onSplitItemSelected)
    add->onSplitItemSelected(static_cast<int>(DocumentAddMenuId::fromTemplate));
}

void DocumentResultView::runContextAction(DocumentListContextAction action,
                                          const std::optional<ResultDocumentModel>& item) {
  using A = DocumentListContextAction;
  // A menu opened on a row selects it first, so every command that reads the selection acts on
  // that row. On non-desktop devices this also pushes the row's detail route.
  if (item) select(*item);
  // Each command's task is started and then dropped; the commands check their own scope after
  // awaiting.
  const auto start = [](QCoro::Task<void> task) { (void)task; };
  switch (action) {
    case A::import:
      return start(importFiles());
    case A::createEmptyDocument:
      return start(createBlankDocument());
    case A::createFromTemplate:
      // The only command that runs synchronously; it hands over to the command bar's split entry.
      return createFromTemplate();
    case A::open:
      return start(openSelected());
    case A::openLocalDocumentLocation:
      return start(showLocalFileSelected());
    case A::copy:
      return start(copySelected());
    case A::rename:
      return start(renameSelected());
    case A::download:
      return start(downloadSelected());
    case A::viewOnline:
      return start(toggleWebDisplaySelected());
    case A::copyDownloadLink:
      return start(copyDownloadLinkSelected());
    case A::deleteDocument:
      return start(deleteSelected());
  }
}

void DocumentResultView::keyPressEvent(QKeyEvent* event) {
  // The menu key (or Shift+F10) opens the list's menu on the current row, else on the list.
  const bool menuKey = event->key() == Qt::Key_Menu ||
                       (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
  QListView* rows = list_->listView();
  // Only the menu key on the list page is handled here; every other key, and every other page,
  // gets the default handling.
  if (!menuKey || stack_->currentWidget() != list_) return QWidget::keyPressEvent(event);
  event->accept();
  // With no visible rows the empty area receives the event; if that area is missing, the key is
  // consumed and nothing opens.
  QWidget* target = rows->isVisible() ? rows->viewport() : list_->emptyArea();
  if (!target) return;
  const QModelIndex current = rows->currentIndex();
  // The menu opens at the centre of the current row, or else near the top middle. Example: a
  // target 400 wide with no current row gives (200, 8).
  const QPoint at = rows->isVisible() && current.isValid() ? rows->visualRect(current).center()
                                                           : QPoint(target->width() / 2, 8);
  QContextMenuEvent open(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
  QCoreApplication::sendEvent(target, &open);
}

bool DocumentResultView::acceptsDrop(const QMimeData* mime) {
  // Rows dragged inside the app carry ResultDragMimeData and are refused, so a move within the app
  // never turns into an import.
  if (!mime || qobject_cast<const ResultDragMimeData*>(mime)) return false;
  return !localPaths(mime).isEmpty();
}

void DocumentResultView::setDropHighlighted(bool on) {
  dropHighlighted_ = on;
  // The geometry is reset each time because the view may have been resized since the last drag.
  dropFrame_->setGeometry(rect());
  dropFrame_->setVisible(on);
  if (on) dropFrame_->raise();
}

void DocumentResultView::dragEnterEvent(QDragEnterEvent* event) {
  if (!acceptsDrop(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
  setDropHighlighted(true);
}

void DocumentResultView::dragMoveEvent(QDragMoveEvent* event) {
  if (!acceptsDrop(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
}

void DocumentResultView::dragLeaveEvent(QDragLeaveEvent* event) {
  // Leaving the view always clears the highlight, whether or not the drag was accepted.
  setDropHighlighted(false);
  event->accept();
}

void DocumentResultView::dropEvent(QDropEvent* event) {
  // The highlight is cleared before the check, so a refused drop does not leave the frame showing.
  setDropHighlighted(false);
  if (!acceptsDrop(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
  const QStringList paths = localPaths(event->mimeData());
  bool folders = false;
  for (const QString& path : paths) folders = folders || QFileInfo(path).isDir();
  // Example: dropping only a.pdf and b.png uploads both files. Dropping a.pdf with a folder X
  // sends everything, including a.pdf, to the folder tree import.
  if (!folders) {
    auto task = importPaths(paths);
    (void)task;
    return;
  }
  // With folders among them, the drop goes to the import of folder trees (after its question).
  const std::optional<int64_t> folder = targetFolder();
  if (!folder) return;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  // Without a key the import gets an empty folder title.
  const QString title = key_ ? key_->title : QString();
  auto task = DocumentTreeTransfer::importUrls(window(), *container_, tenantId_, *folder, title, urls);
  (void)task;
}

void DocumentResultView::registerCallbacks(std::shared_ptr<SuperCommandBarController> controller) {
  using Key = DocumentMainCommandKey;
  QPointer<DocumentResultView> self(this);
  // Wraps a command coroutine into a callback guarded by QPointer; once the view is destroyed, the
  // callback does nothing.
  const auto run = [self](QCoro::Task<void> (DocumentResultView::*command)()) {
    return [self, command] {
      if (!self) return;
      auto task = (self.data()->*command)();
      (void)task;
    };
  };
  controller->setCallbackOnAction(Key::openFile, run(&DocumentResultView::openSelected), this);
  controller->setCallbackOnAction(Key::copyFile, run(&DocumentResultView::copySelected), this);
  controller->setCallbackOnAction(Key::renameFile, run(&DocumentResultView::renameSelected), this);
  controller->setCallbackOnAction(Key::removeFile, run(&DocumentResultView::deleteSelected), this);
  controller->setCallbackOnAction(Key::inProgress, run(&DocumentResultView::showInProgress), this);
  // A plain click on add creates a blank document; its split entries are routed by id below.
  controller->setCallbackOnAction(Key::addFile, run(&DocumentResultView::createBlankDocument), this);
  controller->setCallbackOnSplitAction(
      Key::addFile,
      [self, run](int id) {
        switch (static_cast<DocumentAddMenuId>(id)) {
          case DocumentAddMenuId::importDocuments:
            return run(&DocumentResultView::importFiles)();
          case DocumentAddMenuId::blankDocument:
            return run(&DocumentResultView::createBlankDocument)();
          case DocumentAddMenuId::fromTemplate: {
            // The template dialog needs a live view and a tenant; it reads the selected folder
            // itself.
            if (!self || self->tenantId_ == 0) return;
            auto task = DocumentCreateFromTemplateDialog::showForSelectedFolder(self, self->container_,
                                                                                self->tenantId_);
            (void)task;
            return;
          }
        }
      },
      this);
}

}  // namespace velmora
