/*
 * Implements the document tree drawer and the folder and document commands it starts.
 * DocumentDrawer watches the session, the tenant's tree UI state and the drawer command bar
 * controller, and shows busy, a load failure with retry, or the tree. It forwards the tree's
 * selection into documentTreeUiProvider. Context menu entries come from
 * documentTreeContextActions; a per-tenant data source runs them, and command bar clicks, folder
 * drags in the tree and drops of result rows or desktop files also end in
 * DocumentDrawerCoordinator. The coordinator asks a dialog or confirmation, checks that its
 * ScopeHandle still lives, then calls FolderActions or DocumentActions. Import and export ask a
 * directory and pass it to DocumentTreeTransfer.
 */
#include "modules/documents/presentation/drawer/document_drawer.h"

#include "platform/state/scope_handle.h"

#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <set>

#include "core/providers/app_localizations_provider.h"
#include "core/results/presentation/inside_result_view.h"
#include "core/services/system/file_import_service.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/utils/localized_text.h"
#include "modules/documents/models/result_document_model.h"
#include "modules/documents/presentation/command_bar/document_command_bars.h"
#include "modules/documents/presentation/document_actions.h"
#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"
#include "modules/documents/presentation/folder_rights/folder_rights_dialog.h"
#include "modules/documents/presentation/templates/document_template_dialog.h"
#include "modules/documents/presentation/tenant_shared/tenant_shared_dialog.h"
#include "modules/documents/presentation/transfer/document_tree_transfer.h"
#include "modules/documents/state/folders_by_tenant_provider.h"
#include "platform/router/after_frame.h"
#include "platform/state/provider_container.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "shared/dialogs/input_dialog.h"

namespace velmora {

namespace {

// SuperTreeNode carries its type as an int, so the tree node types are compared as ints.
constexpr int kTenantNodeType = static_cast<int>(DocumentTreeNodeType::tenant);
constexpr int kFolderNodeType = static_cast<int>(DocumentTreeNodeType::folder);

const AppLocalizations& containerTexts(platform::ProviderContainer* container) {
  return *container->read(appLocalizationsProvider);
}

// Wraps the text in straight double quotes for the confirmation messages.
QString quoted(const QString& text) {
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// Gives none for a missing node and for a node that carries no folder, such as the tenant node.
std::optional<DocumentFolder> folderOf(const std::optional<SuperTreeNode>& node) {
  if (!node) return std::nullopt;
  if (const DocumentFolder* folder = DocumentTreeviewMapper::folderOf(*node)) return *folder;
  return std::nullopt;
}

// The root folder a folder belongs to (for a root folder the folder itself), by the parent links
// of the tenant's folders.
DocumentFolder sectionRootOf(platform::ProviderContainer* container, int64_t tenantId,
                             DocumentFolder folder) {
  // If the folder list is not loaded or reading it throws, the list stays empty and the folder
  // itself is returned.
  std::vector<DocumentFolder> folders;
  try {
    const auto loaded = container->read(foldersByTenantProvider(tenantId));
    if (const auto* value = loaded.valueOrNull()) folders = *value;
  } catch (...) {
  }
  std::set<int64_t> seen;
  // The seen set stops a parent cycle: with A→B→A, the loop visits A and B and then stops.
  while (folder.parentId && seen.insert(folder.id).second) {
    const auto parent = std::find_if(folders.begin(), folders.end(),
                                     [&](const DocumentFolder& f) { return f.id == *folder.parentId; });
    // A parent missing from the loaded list stops the walk at the highest folder found.
    if (parent == folders.end()) break;
    folder = *parent;
  }
  return folder;
}

// A tree import or export: the directory is asked through the application's file dialogs, then
// the transfer runs for the parish that asked, while it is the one shown.
QCoro::Task<void> transferWithDirectory(QPointer<QWidget> context, platform::ProviderContainer* container,
                                        int64_t tenantId, SuperTreeNode node, bool import) {
  const std::shared_ptr<NativeFileDialogs> dialogs = FileImportService::dialogs();
  // Without file dialogs there is nothing to ask, so nothing runs.
  if (!dialogs) co_return;
  // The parish is taken before the dialog, so a tenant switch while it is open is seen afterwards
  // through a null container.
  const TenantScope parish(container);
  const QString confirm =
      import ? localizedText(containerTexts(container), "Importieren", "Import", "Importer", "Importa")
             : localizedText(containerTexts(container), "Exportieren", "Export", "Exporter", "Esporta");
  auto asking = dialogs->directory(confirm);
  const FileDialogOutcome chosen = co_await std::move(asking);
  platform::ProviderContainer* live = parish.container();
  // Only the first chosen path counts; a cancelled dialog gives an empty path and ends the
  // transfer.
  const QString directory = chosen.paths.value(0).trimmed();
  if (!live || directory.isEmpty()) co_return;
  if (import) {
    // The same confirmation and run as a drop.
    if (!context) co_return;
    const QList<QUrl> urls{QUrl::fromLocalFile(directory)};
    auto run = DocumentTreeTransfer::importUrls(context, *live, tenantId, node.id, node.title, urls);
    co_await std::move(run);
  } else {
    auto run = DocumentTreeTransfer::exportFolder(*live, tenantId, node.id, directory);
    co_await std::move(run);
  }
}

// A new source is made for each tree controller shown, bound to that tenant.
class DocumentTreeContextMenuDataSource final
    : public SuperContextMenuDataSource<SuperTreeNode, DocumentTreeContextMenuAction> {
 public:
  DocumentTreeContextMenuDataSource(QWidget* context, platform::ProviderContainer* container,
                                    int64_t tenantId)
      : context_(context), container_(container), tenantId_(tenantId) {}

  QList<SuperContextMenuAction<DocumentTreeContextMenuAction>> actionsForContext(
      const std::optional<SuperTreeNode>& node) override {
    // A click on no node (the empty area) shows no menu.
    if (!node) return {};
    // The drawer always uses the desktop layout, so sharing, permissions and templates can appear.
    return documentTreeContextActions(containerTexts(container_), *node, true, tenantId_);
  }

  void onActionSelected(const std::optional<SuperTreeNode>& node,
                        DocumentTreeContextMenuAction action) override {
    // Once the drawer widget has been deleted, a late menu choice is ignored.
    if (!context_ || !node) return;
    switch (action) {
      case DocumentTreeContextMenuAction::newFolder: {
        auto task = DocumentDrawerCoordinator::addFolder(context_, container_, tenantId_, node);
        (void)task;
        break;
      }
      case DocumentTreeContextMenuAction::renameFolder: {
        auto task = DocumentDrawerCoordinator::renameFolder(context_, container_, node);
        (void)task;
        break;
      }
      case DocumentTreeContextMenuAction::deleteFolder: {
        auto task = DocumentDrawerCoordinator::deleteFolder(context_, container_, node);
        (void)task;
        break;
      }
      case DocumentTreeContextMenuAction::importFolder:
      case DocumentTreeContextMenuAction::exportFolder: {
        auto task = transferWithDirectory(context_, container_, tenantId_, *node,
                                          action == DocumentTreeContextMenuAction::importFolder);
        (void)task;
        break;
      }
      case DocumentTreeContextMenuAction::permissions: {
        const std::optional<DocumentFolder> folder = folderOf(node);
        if (!folder) break;
        auto task = showFolderRightsDialog(context_, container_, tenantId_, *folder);
        (void)task;
        break;
      }
      case DocumentTreeContextMenuAction::shareWithTenants: {
        const std::optional<DocumentFolder> folder = folderOf(node);
        // Repeats the menu's rule: only a root folder owned by the active tenant can be shared.
        if (!folder || !folder->isRoot() || folder->tenantId != tenantId_) break;
        auto task = showTenantSharedDialog(context_, container_, folder->id, node->title, tenantId_);
        (void)task;
        break;
      }
      case DocumentTreeContextMenuAction::manageTemplates: {
        const std::optional<DocumentFolder> folder = folderOf(node);
        if (!folder) break;
        // Templates belong to the root folder of the section, so a choice on a subfolder opens the
        // dialog for its root.
        const DocumentFolder root = sectionRootOf(container_, tenantId_, *folder);
        auto task = showDocumentTemplateDialog(context_, container_, root.id, tenantId_, root.name);
        (void)task;
        break;
      }
      case DocumentTreeContextMenuAction::toggleWebInternal:
      case DocumentTreeContextMenuAction::toggleWebPublic: {
        // The other way round from what the folder has (none counts as off).
        const std::optional<DocumentFolder> folder = folderOf(node);
        if (!folder) break;
        auto task = action == DocumentTreeContextMenuAction::toggleWebInternal
                        ? FolderActions::toggleReleaseWebIntern(container_, *folder,
                                                                !folder->releaseWebIntern.value_or(false))
                        : FolderActions::toggleReleaseWebPublic(container_, *folder,
                                                                !folder->releaseWebPublic.value_or(false));
        (void)task;
        break;
      }
    }
  }

 private:
  QPointer<QWidget> context_;
  platform::ProviderContainer* container_;
  int64_t tenantId_;
};

}  // namespace

// Every node gets "New folder"; all other entries are only for folder nodes that carry a folder.
QList<SuperContextMenuAction<DocumentTreeContextMenuAction>> documentTreeContextActions(
    const AppLocalizations& l10n, const SuperTreeNode& node, bool desktopLayout, int64_t activeTenantId) {
  using A = DocumentTreeContextMenuAction;
  QList<SuperContextMenuAction<A>> actions;
  const auto add = [&actions](A id, QString label, char32_t icon, bool enabled = true,
                              std::optional<QColor> color = std::nullopt) {
    SuperContextMenuAction<A> action;
    action.id = id;
    action.target = ContextMenuTarget::itemOnly;
    action.label = std::move(label);
    action.icon = icon;
    action.enabled = enabled;
    action.iconColor = color;
    actions.push_back(std::move(action));
  };
  add(A::newFolder, localizedText(l10n, "Neuer Ordner", "New folder", "Nouveau dossier", "Nuova cartella"),
      0xF679);
  const std::optional<DocumentFolder> folder = folderOf(node);
  // The tenant node and folder nodes without a folder stop here with the single entry.
  if (node.type != kFolderNodeType || !folder) return actions;
  add(A::renameFolder, localizedText(l10n, "Umbenennen", "Rename", "Renommer", "Rinomina"), 0xE20B);
  add(A::importFolder, localizedText(l10n, "Importieren", "Import", "Importer", "Importa"), 0xE695);
  add(A::exportFolder, localizedText(l10n, "Exportieren", "Export", "Exporter", "Esporta"), 0xE201);
  // A folder already marked deleted keeps the entry, but disabled.
  add(A::deleteFolder, localizedText(l10n, "Löschen", "Delete", "Supprimer", "Elimina"), 0xE1B9,
      !folder->deleted);
  // Shares are listed for each root folder, but only enabled for one owned by the active tenant; a
  // root shared in from another tenant shows it greyed.
  if (desktopLayout && folder->isRoot())
    add(A::shareWithTenants, localizedText(l10n, "Freigaben", "Shares", "Partages", "Condivisioni"), 0xE2EB,
        folder->tenantId == activeTenantId);
  // Permissions appear only for a right of 2 or more on the folder.
  if (desktopLayout && folder->right >= 2)
    add(A::permissions, localizedText(l10n, "Berechtigungen", "Permissions", "Autorisations", "Autorizzazioni"),
        0xE486);
  if (desktopLayout)
    add(A::manageTemplates,
        localizedText(l10n, "Vorlagen verwalten", "Manage templates", "Gérer les modèles", "Gestisci modelli"),
        0xE0B9);
  // The web entries show the current state: green when released, grey when off or unset.
  const QColor on(0x2E, 0x7D, 0x32);
  const QColor off(0x9E, 0x9E, 0x9E);
  add(A::toggleWebInternal,
      localizedText(l10n, "Intern freigeben", "Share internally", "Partager en interne",
                 "Condividi internamente"),
      0xE6BD, true, folder->releaseWebIntern.value_or(false) ? on : off);
  add(A::toggleWebPublic,
      localizedText(l10n, "Öffentlich freigeben", "Share publicly", "Partager publiquement",
                 "Condividi pubblicamente"),
      0xE366, true, folder->releaseWebPublic.value_or(false) ? on : off);
  return actions;
}

// For example, in English with the name Alpha this gives: Are you sure you want to delete the
// folder "Alpha"?, a blank line, then the support note.
QString DocumentDrawerCoordinator::deleteFolderMessage(const AppLocalizations& l10n, const QString& name) {
  return localizedText(l10n, "Möchten Sie den Ordner ", "Are you sure you want to delete the folder ",
                    "Voulez-vous vraiment supprimer le dossier ", "Vuoi davvero eliminare la cartella ") +
         quoted(name) +
         localizedText(l10n,
                    " wirklich löschen?\n\nDiese Aktion kann nur vom Support rückgängig gemacht werden.",
                    "?\n\nThis action can only be undone by support.",
                    " ?\n\nCette action ne peut être annulée que par le support.",
                    "?\n\nQuesta azione può essere annullata solo dal supporto.");
}

QString DocumentDrawerCoordinator::moveFolderMessage(const AppLocalizations& l10n, const QString& name,
                                                     const SuperTreeNode& target) {
  QString where;
  // The tenant node means the top level; a folder with a blank title gets a general "the target
  // folder" text; otherwise the target's title is used.
  if (target.type == kTenantNodeType) {
    where =
        localizedText(l10n, "die oberste Ebene", "the top level", "le niveau supérieur", "il livello superiore");
  } else if (target.title.trimmed().isEmpty()) {
    where = localizedText(l10n, "den Zielordner", "the target folder", "le dossier cible",
                       "la cartella di destinazione");
  } else {
    where = target.title;
  }
  // For example, moving "A" onto "B" reads in English: Are you sure you want to move the folder
  // "A" to "B"?
  return localizedText(l10n, "Möchten Sie den Ordner ", "Are you sure you want to move the folder ",
                    "Voulez-vous vraiment déplacer le dossier ", "Vuoi davvero spostare la cartella ") +
         quoted(name) + localizedText(l10n, " wirklich nach ", " to ", " vers ", " in ") + quoted(where) +
         localizedText(l10n, " verschieben?", "?", " ?", "?");
}

QCoro::Task<void> DocumentDrawerCoordinator::addFolder(QWidget* context,
                                                       platform::ProviderContainer* container,
                                                       int64_t tenantId,
                                                       std::optional<SuperTreeNode> selected) {
  // Without a selected node there is no place for the folder, so nothing is asked.
  if (!selected) co_return;
  const AppLocalizations& l10n = containerTexts(container);
  const QString title = localizedText(l10n, "Neuer Ordner", "New folder", "Nouveau dossier", "Nuova cartella");
  const QString label =
      localizedText(l10n, "Ordnername", "Folder name", "Nom du dossier", "Nome della cartella");
  const QString prefill;
  // A sign-out or a switch while the dialog is open ends what it was asked in.
  const platform::ScopeHandle scope(container);
  const std::optional<QString> name = co_await showCustomInputDialog(context, title, prefill, label);
  // A closed scope, a cancelled dialog or a blank name ends the command; the name is sent trimmed,
  // so " Plans " becomes "Plans".
  if (!scope || !name || name->trimmed().isEmpty()) co_return;
  std::optional<int64_t> parentId;
  // On a folder node the new folder goes inside it; on the tenant node it gets no parent and lands
  // at the top level.
  if (selected->type == kFolderNodeType) parentId = selected->id;
  const QString trimmed = name->trimmed();
  (void)co_await FolderActions::addFolder(scope.container(), trimmed, tenantId, parentId);
}

QCoro::Task<void> DocumentDrawerCoordinator::renameFolder(QWidget* context,
                                                          platform::ProviderContainer* container,
                                                          std::optional<SuperTreeNode> selected) {
  // Only a folder node can be renamed; the tenant node or no selection does nothing.
  const std::optional<DocumentFolder> folder = folderOf(selected);
  if (!folder) co_return;
  const AppLocalizations& l10n = containerTexts(container);
  const QString title =
      localizedText(l10n, "Ordner umbenennen", "Rename folder", "Renommer le dossier", "Rinomina cartella");
  const QString label = localizedText(l10n, "Neuer Name", "New name", "Nouveau nom", "Nuovo nome");
  // The dialog opens filled with the current name.
  const QString current = folder->name;
  // A sign-out or a switch while the dialog is open ends what it was asked in.
  const platform::ScopeHandle scope(container);
  const std::optional<QString> name = co_await showCustomInputDialog(context, title, current, label);
  if (!scope || !name || name->trimmed().isEmpty()) co_return;
  const QString trimmed = name->trimmed();
  const DocumentFolder renamed = *folder;
  (void)co_await FolderActions::renameFolder(scope.container(), renamed, trimmed);
}

QCoro::Task<void> DocumentDrawerCoordinator::deleteFolder(QWidget* context,
                                                          platform::ProviderContainer* container,
                                                          std::optional<SuperTreeNode> selected) {
  const std::optional<DocumentFolder> folder = folderOf(selected);
  // Without a folder behind the node, no confirmation is shown.
  if (!folder) co_return;
  const AppLocalizations& l10n = containerTexts(container);
  const QString title = localizedText(l10n, "Ordner löschen?", "Delete folder?", "Supprimer le dossier ?",
                                   "Eliminare la cartella?");
  const QString message = deleteFolderMessage(l10n, folder->name);
  const QString cancel = localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
  const QString confirm = localizedText(l10n, "Löschen", "Delete", "Supprimer", "Elimina");
  // A sign-out or a switch while the dialog is open ends what it was asked in.
  const platform::ScopeHandle scope(container);
  const bool yes = co_await showConfirmationDialog(context, title, message, cancel, confirm);
  if (!scope || !yes) co_return;
  const DocumentFolder deleted = *folder;
  (void)co_await FolderActions::deleteFolder(scope.container(), deleted);
}

QCoro::Task<void> DocumentDrawerCoordinator::handleNodeMoved(QWidget* context,
                                                             platform::ProviderContainer* container,
                                                             SuperTreeNode moved, SuperTreeNode target) {
  const std::optional<DocumentFolder> folder = folderOf(moved);
  // Only folder nodes move; any other dragged node is dropped without a dialog.
  if (!folder) co_return;
  const AppLocalizations& l10n = containerTexts(container);
  const QString title = localizedText(l10n, "Ordner verschieben?", "Move folder?", "Déplacer le dossier ?",
                                   "Spostare la cartella?");
  const QString message = moveFolderMessage(l10n, folder->name, target);
  const QString cancel = localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
  const QString confirm = localizedText(l10n, "Verschieben", "Move", "Déplacer", "Sposta");
  // A sign-out or a switch while the dialog is open ends what it was asked in.
  const platform::ScopeHandle scope(container);
  const bool yes = co_await showConfirmationDialog(context, title, message, cancel, confirm);
  if (!scope || !yes) co_return;
  std::optional<int64_t> parentId;
  // A drop on the tenant node sends no parent, so the folder moves to the top level.
  if (target.type == kFolderNodeType) parentId = target.id;
  const DocumentFolder folderToMove = *folder;
  (void)co_await FolderActions::moveFolder(scope.container(), folderToMove, parentId);
}

QCoro::Task<void> DocumentDrawerCoordinator::moveDocumentToFolder(QWidget* context,
                                                                  platform::ProviderContainer* container,
                                                                  int64_t tenantId, DocumentModel document,
                                                                  SuperTreeNode target) {
  // A drop on a non-folder node or on the document's own folder is ignored without asking.
  if (target.type != kFolderNodeType || document.folderId == target.id) co_return;
  const AppLocalizations& l10n = containerTexts(container);
  const QString title = localizedText(l10n, "Dokument verschieben?", "Move document?", "Déplacer le document ?",
                                   "Spostare il documento?");
  const QString message =
      localizedText(l10n, "Möchten Sie das Dokument ", "Are you sure you want to move the document ",
                 "Voulez-vous vraiment déplacer le document ", "Vuoi davvero spostare il documento ") +
      quoted(document.name.value_or(QString())) +
      localizedText(l10n, " wirklich nach ", " to ", " vers ", " in ") + quoted(target.title) +
      localizedText(l10n, " verschieben?", "?", " ?", "?");
  const QString cancel = localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
  const QString confirm = localizedText(l10n, "Verschieben", "Move", "Déplacer", "Sposta");
  // A sign-out or a switch while the dialog is open ends what it was asked in.
  const platform::ScopeHandle scope(container);
  const bool yes = co_await showConfirmationDialog(context, title, message, cancel, confirm);
  if (!scope || !yes) co_return;
  // The target id is copied out before the call, so the move uses the folder the user confirmed.
  const int64_t targetId = target.id;
  (void)co_await DocumentActions::moveDocument(scope.container(), tenantId, document, targetId);
}

DocumentDrawer::DocumentDrawer(platform::ProviderContainer* container, QWidget* parent)
    : TreeDrawer(QStringLiteral("documentTree"), QStringLiteral("documentDrawerMessage"), parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("document_drawer_view"));
  // The drawer only browses and moves, so the tree shows no checkboxes.
  tree_->setShowCheckboxes(false);
  tree_->setDragAndDropEnabled(true);
  // A result row is accepted only when it carries a document; any other drag is accepted when it
  // has URLs.
  tree_->acceptsExternalDrop = [](const QMimeData* mime) {
    if (const auto* row = qobject_cast<const ResultDragMimeData*>(mime))
      return std::any_cast<ResultDocumentModel>(&row->item()) != nullptr;
    return mime->hasUrls();
  };
  tree_->onExternalDrop = [this](const QMimeData* mime, const SuperTreeNode& target) {
    externalDrop(mime, target);
  };
  // Both keys are looked up in the tree controller currently shown; without one, or if a key is
  // unknown, the move is ignored.
  tree_->onMoveRequested = [this](const SuperNodeKey& dragged, const SuperNodeKey& target) {
    if (!shownController_) return;
    const std::optional<SuperTreeNode> moved = shownController_->getNode(dragged);
    const std::optional<SuperTreeNode> onto = shownController_->getNode(target);
    if (!moved || !onto) return;
    auto task = DocumentDrawerCoordinator::handleNodeMoved(this, container_, *moved, *onto);
    (void)task;
  };
  binding_.rebuild();
}

void DocumentDrawer::externalDrop(const QMimeData* mime, const SuperTreeNode& target) {
  // Before refresh has seen an active tenant, drops are ignored.
  if (tenantId_ == 0) return;
  // A dragged result row only ever moves a document; a row without a document is ignored and never
  // goes to the file import.
  if (const auto* row = qobject_cast<const ResultDragMimeData*>(mime)) {
    if (const auto* document = std::any_cast<ResultDocumentModel>(&row->item())) {
      auto task = DocumentDrawerCoordinator::moveDocumentToFolder(this, container_, tenantId_,
                                                                  document->model(), target);
      (void)task;
    }
    return;
  }
  // Only local file URLs count, and only a folder node can take them; a drop on the tenant node is
  // ignored.
  QList<QUrl> files;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) files << url;
  // Files and folders from the desktop go to the import (after its confirmation); an empty drop
  // is ignored.
  if (files.isEmpty() || target.type != kFolderNodeType) return;
  auto task = DocumentTreeTransfer::importUrls(this, *container_, tenantId_, target.id, target.title, files);
  (void)task;
}

void DocumentDrawer::refresh() {
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  // Until a session with an active tenant exists, the drawer shows busy.
  if (!value || session.hasError() || value->activeTenantId == 0) {
    showBusy();
    return;
  }
  const int64_t tenant = value->activeTenantId;
  // Stored for drops, which do not go through the binding.
  tenantId_ = tenant;
  const std::shared_ptr<SuperCommandBarController> bar =
      binding_.watch(documentDrawerCommandBarControllerProvider(tenant));
  // The callbacks are registered once per controller instance; the weak pointer does not keep an
  // old controller alive.
  if (bar && registeredBar_.lock() != bar) {
    registeredBar_ = bar;
    QPointer<DocumentDrawer> self(this);
    // The registration waits one frame and then checks that the drawer still exists and the
    // controller is neither gone nor disposed.
    platform::runAfterFrame(this, [self, weak = std::weak_ptr<SuperCommandBarController>(bar), tenant] {
      if (auto c = weak.lock(); self && c && !c->isDisposed()) self->registerCallbacks(c, tenant);
    });
  }
  const auto tree = binding_.watch(documentTreeUiProvider(tenant));
  const DocumentTreeUiState* state = tree.valueOrNull();
  // While the tree state has no value, a load error shows the failure with a retry that reloads
  // this tenant's tree; otherwise the drawer shows busy.
  if (!state) {
    if (tree.hasError()) {
      const AppLocalizations& l10n = *binding_.read(appLocalizationsProvider);
      platform::ProviderContainer* container = container_;
      showFailure(documentTreeLoadFailedText(l10n), l10n.loadRetry(),
                  [container, tenant] { reloadDocumentTree(*container, tenant); });
    } else {
      showBusy();
    }
    return;
  }
  // When the provider hands over a new controller, the old connections are cut, the tree gets the
  // new controller and a context menu for this tenant, and selection changes are forwarded again.
  if (shownController_ != state->controller) {
    if (shownController_) disconnect(shownController_.get(), nullptr, this, nullptr);
    shownController_ = state->controller;
    tree_->setTreeController(shownController_.get());
    tree_->setContextMenuDataSource<DocumentTreeContextMenuAction>(
        std::make_shared<DocumentTreeContextMenuDataSource>(this, container_, tenant));
    platform::ProviderContainer* container = container_;
    SuperTreeviewController* controller = shownController_.get();
    connect(controller, &SuperTreeviewController::selectedNodeChanged, this, [container, tenant, controller] {
      const std::optional<SuperTreeNode> node = controller->selectedNode();
      // A cleared selection is not forwarded, so the provider keeps the last selected node.
      if (!node) return;
      // The notifier can throw when the tree's state has gone away; the selection change is then
      // dropped.
      try {
        container->notifier(documentTreeUiProvider(tenant)).setSelectedNode(*node);
      } catch (...) {
        // The tree's state went away meanwhile.
      }
    });
  }
  showTree();
}

void DocumentDrawer::registerCallbacks(std::shared_ptr<SuperCommandBarController> controller,
                                       int64_t tenantId) {
  QPointer<DocumentDrawer> self(this);
  // The selection is read when the command is clicked, not when the callbacks are registered.
  const auto selected = [self]() -> std::optional<SuperTreeNode> {
    if (!self || !self->shownController_) return std::nullopt;
    return self->shownController_->selectedNode();
  };
  controller->setCallbackOnAction(
      DocumentDrawerCommandKey::addFolder,
      [self, selected, tenantId] {
        // Each callback checks that the drawer still exists, because it may have been deleted
        // while the controller was still alive.
        if (!self) return;
        auto task = DocumentDrawerCoordinator::addFolder(self, self->container_, tenantId, selected());
        (void)task;
      },
      this);
  controller->setCallbackOnAction(
      DocumentDrawerCommandKey::renameFolder,
      [self, selected] {
        if (!self) return;
        auto task = DocumentDrawerCoordinator::renameFolder(self, self->container_, selected());
        (void)task;
      },
      this);
  controller->setCallbackOnAction(
      DocumentDrawerCommandKey::removeFolder,
      [self, selected] {
        if (!self) return;
        auto task = DocumentDrawerCoordinator::deleteFolder(self, self->container_, selected());
        (void)task;
      },
      this);
}

}  // namespace velmora
