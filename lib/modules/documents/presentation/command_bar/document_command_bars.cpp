/*
 * Builds the document module's two command bars and keeps their buttons' enabled state in step
 * with the selection. For each tenant, one flag provider per action derives its state from the
 * selected folder or document. A controller provider creates the actions once with those flags
 * read, then listens to each flag, and for the main bar also to the sync badge count, patching the
 * controller as values change. DocumentCommandBar watches the active tenant, picks the drawer or
 * main controller provider and rebuilds its content widget only when the controller differs from
 * the one shown.
 */
#include "modules/documents/presentation/command_bar/document_command_bars.h"

#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/localized_text.h"
#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"
#include "modules/documents/presentation/results/document_result_view_provider.h"
#include "modules/documents/state/document_sync_providers.h"
#include "platform/state/provider_container.h"
#include "shared/controls/super_commandbar/super_commandbar.h"
#include "shared/controls/super_commandbar/templates/content_command_bar_template.h"

namespace velmora {

namespace {

using Key = DocumentMainCommandKey;

// True only when a group is selected and it is a folder node; any other node type or no selection
// gives false.
bool folderSelected(platform::Ref& ref, int64_t tenant) {
  const std::optional<ResultViewKey> key = ref.watch(documentSelectedGroupKeyProvider(tenant));
  return key && key->nodeType == ResultNodeType::folder;
}

// Any document selected in the tenant's result list enables the document actions, whichever
// document it is.
bool documentSelected(platform::Ref& ref, int64_t tenant) {
  return ref.watch(documentResultListSelectionProvider(tenant)).has_value();
}

// Wraps a plain rule into a provider family keyed by tenant, so several flags can share one rule
// under distinct names.
platform::ProviderFamily<bool, int64_t> flagProvider(bool (*rule)(platform::Ref&, int64_t),
                                                     const char* name) {
  return platform::ProviderFamily<bool, int64_t>(
      [rule](platform::Ref& ref, const int64_t& tenant) { return rule(ref, tenant); },
      platform::ProviderOptions{.name = name});
}

// Common defaults for the bar's buttons: left section, importance 1000, text and icon both shown,
// not collapsible. Callers override type, primary and collapsible afterwards.
SuperCommandbarAction mainAction(CommandBarKey key, QString label, char32_t icon, CommandBarPriority priority,
                                 int order, bool enabled) {
  SuperCommandbarAction action;
  action.key = key;
  action.label = std::move(label);
  action.icon = icon;
  action.type = CommandBarActionType::button;
  action.section = CommandBarSectionAlignment::left;
  action.priority = priority;
  action.importance = 1000;
  action.order = order;
  action.isEnabled = enabled;
  action.isCollapsible = false;
  action.showTextOnCommandbar = true;
  action.showIconOnCommandbar = true;
  return action;
}

std::shared_ptr<SuperCommandBarController> newController(platform::Ref& ref) {
  // The deleter calls deleteLater instead of deleting at once, so the QObject is removed through
  // the event loop once the last holder lets it go.
  auto controller = std::shared_ptr<SuperCommandBarController>(
      new SuperCommandBarController, [](SuperCommandBarController* c) { c->deleteLater(); });
  // On provider disposal the controller is disposed; the weak pointer keeps this hook from holding
  // it alive.
  ref.onDispose([weak = std::weak_ptr<SuperCommandBarController>(controller)] {
    if (auto c = weak.lock()) c->dispose();
  });
  return controller;
}

// Applies a flag as the enabled patch of an action from the first moment on; nothing once the
// controller is disposed or when the bar has no such action.
void followEnabled(platform::Ref& ref, const platform::ProviderFamily<bool, int64_t>& flag, int64_t tenant,
                   const std::shared_ptr<SuperCommandBarController>& controller, CommandBarKey key) {
  ref.listen(
      flag(tenant),
      [weak = std::weak_ptr<SuperCommandBarController>(controller), key](const bool*, const bool& next) {
        auto c = weak.lock();
        // The disposed and key checks come before setState, so a listener that fires after
        // disposal, or for a key not on this bar, does nothing.
        if (c && !c->isDisposed() && c->getActionByKey(key)) c->setState(key, {.isEnabled = next});
      },
      platform::ListenOptions{.fireImmediately = true});
}

}  // namespace

// Adding a document and renaming or deleting a folder share the folder rule but are distinct
// providers with their own names.
const platform::ProviderFamily<bool, int64_t> canAddDocumentProvider =
    flagProvider(&folderSelected, "canAddDocumentProvider");
const platform::ProviderFamily<bool, int64_t> canRenameFolderProvider =
    flagProvider(&folderSelected, "canRenameFolderProvider");
const platform::ProviderFamily<bool, int64_t> canDeleteFolderProvider =
    flagProvider(&folderSelected, "canDeleteFolderProvider");
const platform::ProviderFamily<bool, int64_t> canAddFolderProvider = flagProvider(
    [](platform::Ref& ref, int64_t tenant) {
      // While the tree state has no value yet, valueOrNull is null and adding a folder stays
      // disabled; any selected node enables it.
      const auto tree = ref.watch(documentTreeUiProvider(tenant));
      const DocumentTreeUiState* value = tree.valueOrNull();
      return value && value->selectedNodeId.has_value();
    },
    "canAddFolderProvider");
// Open, rename, delete and copy share the document rule.
const platform::ProviderFamily<bool, int64_t> canOpenDocumentProvider =
    flagProvider(&documentSelected, "canOpenDocumentProvider");
const platform::ProviderFamily<bool, int64_t> canRenameDocumentProvider =
    flagProvider(&documentSelected, "canRenameDocumentProvider");
const platform::ProviderFamily<bool, int64_t> canDeleteDocumentProvider =
    flagProvider(&documentSelected, "canDeleteDocumentProvider");
const platform::ProviderFamily<bool, int64_t> canCopyDocumentProvider =
    flagProvider(&documentSelected, "canCopyDocumentProvider");

QList<CommandBarActionPtr> createDocumentDrawerCommandBarActions(const AppLocalizations& l10n,
                                                                 bool canAddFolder) {
  SuperCommandbarAction add =
      mainAction(DocumentDrawerCommandKey::addFolder,
                 localizedText(l10n, QStringLiteral("Neuer Ordner"), QStringLiteral("New folder"),
                               QStringLiteral("Nouveau dossier"), QStringLiteral("Nuova cartella")),
                 0xF679, CommandBarPriority::neverOverflow, 1, canAddFolder);
  // Overrides mainAction's defaults: the add-folder button is primary and may collapse.
  add.isPrimary = true;
  add.isCollapsible = true;
  return {makeCommandBarAction(add)};
}

QList<CommandBarActionPtr> createDocumentMainCommandBarActions(const AppLocalizations& l10n,
                                                               const DocumentMainCommandBarEnabled& enabled) {
  // The blank-document label serves both as the split button's own label and as its first menu
  // entry.
  const QString blank =
      localizedText(l10n, QStringLiteral("Leeres Dokument"), QStringLiteral("Blank document"),
                    QStringLiteral("Document vierge"), QStringLiteral("Documento vuoto"));
  SuperCommandbarAction add =
      mainAction(Key::addFile, blank, 0xE047, CommandBarPriority::neverOverflow, 100, enabled.addFile);
  // A flyout button whose split items carry DocumentAddMenuId values, cast to int, as their ids.
  add.type = CommandBarActionType::flyoutButton;
  add.isPrimary = true;
  add.splitItems = QList<CommandBarDropdownItem>{
      {static_cast<int>(DocumentAddMenuId::blankDocument), blank, CommandBarIcon(0xE047)},
      {static_cast<int>(DocumentAddMenuId::importDocuments),
       localizedText(l10n, QStringLiteral("Dokument importieren"), QStringLiteral("Import document"),
                     QStringLiteral("Importer un document"), QStringLiteral("Importa documento")),
       CommandBarIcon(0xE695)},
      {static_cast<int>(DocumentAddMenuId::fromTemplate),
       localizedText(l10n, QStringLiteral("Aus Vorlage erstellen"), QStringLiteral("Create from template"),
                     QStringLiteral("Créer à partir d’un modèle"), QStringLiteral("Crea da modello")),
       CommandBarIcon(0xE0B9)},
  };
  // In progress is created enabled and no flag follows it; only its badge changes later, from the
  // sync issue count.
  const SuperCommandbarAction inProgress =
      mainAction(Key::inProgress,
                 localizedText(l10n, QStringLiteral("In Arbeit"), QStringLiteral("In progress"),
                               QStringLiteral("En cours"), QStringLiteral("In elaborazione")),
                 0xF072B, CommandBarPriority::neverOverflow, 110, true);
  const SuperCommandbarAction remove =
      mainAction(Key::removeFile,
                 localizedText(l10n, QStringLiteral("Löschen"), QStringLiteral("Delete"),
                               QStringLiteral("Supprimer"), QStringLiteral("Elimina")),
                 0xE1B9, CommandBarPriority::sometimesOverflow, 90, enabled.removeFile);
  const SuperCommandbarAction open =
      mainAction(Key::openFile,
                 localizedText(l10n, QStringLiteral("Öffnen"), QStringLiteral("Open"),
                               QStringLiteral("Ouvrir"), QStringLiteral("Apri")),
                 0xF05F9, CommandBarPriority::sometimesOverflow, 80, enabled.openFile);
  const SuperCommandbarAction rename =
      mainAction(Key::renameFile,
                 localizedText(l10n, QStringLiteral("Umbenennen"), QStringLiteral("Rename"),
                               QStringLiteral("Renommer"), QStringLiteral("Rinomina")),
                 0xE20B, CommandBarPriority::sometimesOverflow, 70, enabled.renameFile);
  const SuperCommandbarAction copy =
      mainAction(Key::copyFile,
                 localizedText(l10n, QStringLiteral("Kopieren"), QStringLiteral("Copy"),
                               QStringLiteral("Copier"), QStringLiteral("Copia")),
                 0xEF7F, CommandBarPriority::sometimesOverflow, 60, enabled.copyFile);
  return {makeCommandBarAction(add),  makeCommandBarAction(inProgress), makeCommandBarAction(remove),
          makeCommandBarAction(open), makeCommandBarAction(rename),     makeCommandBarAction(copy)};
}

const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    documentDrawerCommandBarControllerProvider(
        [](platform::Ref& ref, const int64_t& tenant) {
          // The localizations are watched. The flags are only read, once, for the initial actions;
          // after that the followEnabled listeners carry their changes.
          const AppLocalizations& l10n = *ref.watch(appLocalizationsProvider);
          auto controller = newController(ref);
          controller->setActions(
              createDocumentDrawerCommandBarActions(l10n, ref.read(canAddFolderProvider(tenant))));
          // The drawer bar holds only the add-folder action, so the rename and delete listeners
          // patch something only if actions with those keys are on it.
          followEnabled(ref, canAddFolderProvider, tenant, controller, DocumentDrawerCommandKey::addFolder);
          followEnabled(ref, canRenameFolderProvider, tenant, controller,
                        DocumentDrawerCommandKey::renameFolder);
          followEnabled(ref, canDeleteFolderProvider, tenant, controller,
                        DocumentDrawerCommandKey::removeFolder);
          return controller;
        },
        {.name = "documentDrawerCommandBarControllerProvider"});

const platform::ProviderFamily<std::shared_ptr<SuperCommandBarController>, int64_t>
    documentMainCommandBarControllerProvider(
        [](platform::Ref& ref, const int64_t& tenant) {
          const AppLocalizations& l10n = *ref.watch(appLocalizationsProvider);
          auto controller = newController(ref);
          DocumentMainCommandBarEnabled enabled;
          // Initial enabled states; the listeners below also fire at once and keep them current.
          enabled.addFile = ref.read(canAddDocumentProvider(tenant));
          enabled.openFile = ref.read(canOpenDocumentProvider(tenant));
          enabled.removeFile = ref.read(canDeleteDocumentProvider(tenant));
          enabled.renameFile = ref.read(canRenameDocumentProvider(tenant));
          enabled.copyFile = ref.read(canCopyDocumentProvider(tenant));
          controller->setActions(createDocumentMainCommandBarActions(l10n, enabled));
          followEnabled(ref, canAddDocumentProvider, tenant, controller, Key::addFile);
          followEnabled(ref, canOpenDocumentProvider, tenant, controller, Key::openFile);
          followEnabled(ref, canCopyDocumentProvider, tenant, controller, Key::copyFile);
          followEnabled(ref, canRenameDocumentProvider, tenant, controller, Key::renameFile);
          followEnabled(ref, canDeleteDocumentProvider, tenant, controller, Key::removeFile);
          // Main bar only: the sync issue count, wrapped in a BadgeCountPatch, becomes the badge
          // of the in-progress action.
          ref.listen(
              documentSyncIssueBadgeCountProvider(tenant),
              [weak = std::weak_ptr<SuperCommandBarController>(controller)](const std::optional<int>*,
                                                                            const std::optional<int>& next) {
                auto c = weak.lock();
                if (c && !c->isDisposed() && c->getActionByKey(Key::inProgress))
                  c->setState(Key::inProgress, {.badgeCount = BadgeCountPatch(next)});
              },
              platform::ListenOptions{.fireImmediately = true});
          return controller;
        },
        {.name = "documentMainCommandBarControllerProvider"});

DocumentCommandBar::DocumentCommandBar(platform::ProviderContainer* container, bool drawer, QWidget* parent)
    : QWidget(parent),
      drawer_(drawer),
      binding_(
          this, [this] { refresh(); }, container) {
  // The object name tells the drawer bar apart from the main one.
  setObjectName(drawer ? QStringLiteral("documentDrawerCommandBar")
                       : QStringLiteral("documentsMainCommandBar"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // Runs only after layout_ exists, because refresh adds its content widget to it.
  binding_.rebuild();
}

void DocumentCommandBar::refresh() {
  // Tenant 0 means no active tenant: no controller provider is watched and controller stays null.
  const int64_t tenant = watchActiveTenantId(binding_);
  std::shared_ptr<SuperCommandBarController> controller;
  if (tenant != 0) {
    controller = binding_.watch(drawer_ ? documentDrawerCommandBarControllerProvider(tenant)
                                        : documentMainCommandBarControllerProvider(tenant));
  }
  // If the controller is the one shown and a content widget exists, nothing is rebuilt. Two nulls
  // compare equal, so the empty box from a tenant-less state also stays.
  if (controller == shown_ && content_) return;
  // shown_ holds a share of the controller, keeping it alive while the SuperCommandbar uses its
  // raw pointer.
  shown_ = controller;
  // The old content is deleted through the event loop, not at once.
  if (content_) content_->deleteLater();
  if (!controller) {
    // No active tenant: an empty box.
    content_ = new QWidget(this);
    // A 0×0 widget keeps content_ non-null, so the early return above holds while there is still
    // no tenant.
    content_->setFixedSize(0, 0);
    layout_->addWidget(content_);
    return;
  }
  // Each controller change builds a fresh bar widget, while the controller itself keeps the action
  // state.
  content_ = new ContentCommandBarTemplate(new SuperCommandbar(controller.get()), this);
  layout_->addWidget(content_);
}

}  // namespace velmora
