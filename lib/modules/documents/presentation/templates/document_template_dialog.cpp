/*
 * Manages one root folder's templates in an AppDialog. A header with title and import, blank and
 * close buttons sits above a DocumentTemplateContent list. That list watches
 * templatesByRootFolderProvider, switches between message, list and failure pages, and sends item
 * activation and context-menu choices through run(), which hands off to DocumentActions,
 * confirmation and input dialogs, or the sharing dialog. TemplateShareContent shows the other root
 * folders as checkable items. It keeps the checked ids in selection_, seeded once from the linked
 * entries, and saves them with DocumentActions::saveRootFolderAssignments. importTemplate and
 * createBlankTemplate add templates by upload or as blank Office files. Each asynchronous path
 * holds ScopeHandle or ScopeGuard and QPointers and rechecks them after every await.
 */
#include "modules/documents/presentation/templates/document_template_dialog.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/services/system/file_import_service.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/presentation/dialogs/empty_office_document_dialog.h"
#include "modules/documents/presentation/document_actions.h"
#include "modules/documents/presentation/templates/document_create_from_template_dialog.h"
#include "modules/documents/state/document_infra_providers.h"
#include "modules/documents/state/root_folders_by_document_provider.h"
#include "modules/documents/state/templates_by_root_folder_provider.h"
#include "modules/documents/sync/document_working_copy_actions.h"
#include "modules/documents/sync/hashing_file_device.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "shared/components/app_buttons.h"
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "shared/dialogs/input_dialog.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"

namespace velmora {

namespace {

// Dereferences the current localizations value held by the container.
const AppLocalizations& textsOf(platform::ProviderContainer* container) {
  return *container->read(appLocalizationsProvider);
}

// A template counts as linked when origId is positive; a missing origId is read as 0, which means
// not linked.
bool isLinkedTemplate(const DocumentModel& document) {
  return document.origId.value_or(0) > 0;
}

// Wraps the display title in straight double quotes for the delete confirmation text.
QString quotedTitle(const AppLocalizations& l10n, const DocumentModel& document) {
  return QLatin1Char('"') + templateTitle(l10n, document) + QLatin1Char('"');
}

// Adapts template actions to the super context menu. With no item there are no actions, and
// selections without an item are dropped. l10n_ is stored as a reference, so the localizations
// object must outlive this source.
class DocumentTemplateContextMenuDataSource final
    : public SuperContextMenuDataSource<DocumentModel, DocumentTemplateAction> {
 public:
  using Callback = std::function<void(DocumentTemplateAction, const DocumentModel&)>;
  DocumentTemplateContextMenuDataSource(const AppLocalizations& l10n, Callback callback)
      : l10n_(l10n), callback_(std::move(callback)) {}
  QList<SuperContextMenuAction<DocumentTemplateAction>> actionsForContext(
      const std::optional<DocumentModel>& item) override {
    if (!item) return {};
    return documentTemplateContextActions(l10n_, true);
  }
  void onActionSelected(const std::optional<DocumentModel>& item, DocumentTemplateAction action) override {
    if (item && callback_) callback_(action, *item);
  }

 private:
  const AppLocalizations& l10n_;
  Callback callback_;
};

}  // namespace

// Builds the actions in a fixed order: open, rename, download, copy, the optional sharing entry,
// then delete. Every action targets items only. withLink false leaves out sharing; the data source
// above always passes true.
QList<SuperContextMenuAction<DocumentTemplateAction>> documentTemplateContextActions(
    const AppLocalizations& l10n, bool withLink) {
  using A = DocumentTemplateAction;
  QList<SuperContextMenuAction<A>> actions;
  const auto add = [&actions](A id, QString label, char32_t icon) {
    SuperContextMenuAction<A> action;
    action.id = id;
    action.target = ContextMenuTarget::itemOnly;
    action.label = std::move(label);
    action.icon = icon;
    actions.push_back(std::move(action));
  };
  add(A::open, localizedText(l10n, "Öffnen", "Open", "Ouvrir", "Apri"), 0xE45C);
  add(A::rename, localizedText(l10n, "Umbenennen", "Rename", "Renommer", "Rinomina"), 0xE21A);
  add(A::download, localizedText(l10n, "Herunterladen", "Download", "Télécharger", "Scarica"), 0xE201);
  add(A::duplicate, localizedText(l10n, "Kopieren", "Copy", "Copier", "Copia"), 0xE190);
  if (withLink)
    add(A::link,
        localizedText(l10n, "Vorlagenfreigabe verwalten", "Manage template sharing",
                      "Gérer le partage du modèle", "Gestisci condivisione modello"),
        0xE380);
  add(A::remove, localizedText(l10n, "Löschen", "Delete", "Supprimer", "Elimina"), 0xE1B9);
  return actions;
}

// ---- template list ----

DocumentTemplateContent::DocumentTemplateContent(platform::ProviderContainer* container, int64_t tenantId,
                                                 int64_t rootFolderId, QWidget* parent)
    : QWidget(parent),
      container_(container),
      tenantId_(tenantId),
      rootFolderId_(rootFolderId),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("documentTemplateContent"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_);
  message_ = makeMessagePage(stack_, QStringLiteral("documentTemplateMessage"));
  stack_->addWidget(message_);
  list_ = new QListWidget(stack_);
  list_->setObjectName(QStringLiteral("documentTemplateList"));
  list_->setIconSize(QSize(24, 24));
  list_->setTextElideMode(Qt::ElideRight);
  list_->setContextMenuPolicy(Qt::DefaultContextMenu);
  list_->setFocusPolicy(Qt::StrongFocus);
  // Context-menu events can reach either the list or its viewport, so both are filtered and
  // handled in eventFilter.
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
  stack_->addWidget(list_);
  failure_ = new LoadFailurePanel(stack_);
  failure_->setObjectName(QStringLiteral("documentTemplateFailure"));
  stack_->addWidget(failure_);
  connect(
      failure_, &LoadFailurePanel::retryRequested, this,
      [this] {
        container_->invalidate(templatesByRootFolderProvider(DocumentStoreKey{tenantId_, rootFolderId_}));
      },
      Qt::QueuedConnection);
  QPointer<DocumentTemplateContent> self(this);
  // Activation, by Enter or double-click, opens the template. The row is checked against
  // templates_ because the list and the copy could differ only by a bug in refresh.
  connect(list_, &QListWidget::itemActivated, this, [self](QListWidgetItem* item) {
    if (!self || !item) return;
    const int row = self->list_->row(item);
    if (row < 0 || row >= static_cast<int>(self->templates_.size())) return;
    auto task = self->run(DocumentTemplateAction::open, self->templates_[static_cast<size_t>(row)]);
    (void)task;
  });
  binding_.rebuild();
}

bool DocumentTemplateContent::eventFilter(QObject* watched, QEvent* event) {
  // A mouse request uses the row under the cursor, or -1 on empty space. A keyboard request uses
  // the current row and places the menu at the centre of its item. The event is consumed either
  // way, so no default menu also appears; openMenu ignores -1.
  if (event->type() == QEvent::ContextMenu && (watched == list_->viewport() || watched == list_)) {
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    int row = list_->currentRow();
    QPoint global = menuEvent->globalPos();
    if (menuEvent->reason() == QContextMenuEvent::Mouse) {
      row = list_->row(list_->itemAt(list_->viewport()->mapFromGlobal(menuEvent->globalPos())));
    } else if (row >= 0) {
      global = list_->viewport()->mapToGlobal(list_->visualItemRect(list_->item(row)).center());
    }
    openMenu(row, global);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Makes the clicked row current so the highlight matches the menu. The data source reaches this
// widget only through a QPointer, so a choice made after destruction does nothing.
void DocumentTemplateContent::openMenu(int row, QPoint globalPos) {
  if (row < 0 || row >= static_cast<int>(templates_.size())) return;
  list_->setCurrentRow(row);
  QPointer<DocumentTemplateContent> self(this);
  auto source = std::make_shared<DocumentTemplateContextMenuDataSource>(
      textsOf(container_), [self](DocumentTemplateAction action, const DocumentModel& document) {
        if (!self) return;
        auto task = self->run(action, document);
        (void)task;
      });
  auto controller =
      std::make_shared<SuperContextMenuController<DocumentModel, DocumentTemplateAction>>(source);
  // An immediately invoked coroutine with by-value parameters. Parameters live in the coroutine
  // frame across co_await, unlike lambda captures, so the controller and the copied template stay
  // alive until the menu finishes.
  auto task = [](std::shared_ptr<SuperContextMenuController<DocumentModel, DocumentTemplateAction>> c,
                 QWidget* w, QPoint at, DocumentModel item) -> QCoro::Task<void> {
    co_await c->open(w, at, item);
  }(controller, this, globalPos, templates_[static_cast<size_t>(row)]);
  (void)task;
}

// Uses the same load-state rules as the create dialog: failure only for an error without a value,
// an ellipsis while loading, a message when the list is empty.
void DocumentTemplateContent::refresh() {
  const auto l10nPtr = binding_.watch(appLocalizationsProvider);
  const AppLocalizations& l10n = *l10nPtr;
  const auto state =
      binding_.watch(templatesByRootFolderProvider(DocumentStoreKey{tenantId_, rootFolderId_}));
  const auto* templates = state.valueOrNull();
  if (state.hasError() && !templates) {
    failure_->setTexts(
        localizedText(l10n, "Die Vorlagen konnten nicht geladen werden.",
                      "The templates could not be loaded.", "Les modèles n’ont pas pu être chargés.",
                      "Non è stato possibile caricare i modelli."),
        localizedText(l10n, "Erneut versuchen", "Retry", "Réessayer", "Riprova"));
    stack_->setCurrentWidget(failure_);
    return;
  }
  if (!templates || templates->empty()) {
    stack_->setCurrentIndex(0);
    if (templates)
      message_->setText(localizedText(l10n, "Keine Vorlagen vorhanden", "No templates available",
                                      "Aucun modèle disponible", "Nessun modello disponibile"));
    else
      message_->setText(QStringLiteral("…"));
    return;
  }
  stack_->setCurrentIndex(1);
  // The current row is kept by index, not by id. It is restored only if still in range; for
  // example, current row 3 with a reloaded list of two items leaves no current row.
  const int current = list_->currentRow();
  templates_ = *templates;
  list_->clear();
  for (const DocumentModel& document : templates_) {
    const QString ending = shownServerText(document.ending.value_or(QString()));
    const QString subtitle = isLinkedTemplate(document)
                                 ? localizedText(l10n, "Verlinkte Vorlage • ", "Linked template • ",
                                                 "Modèle lié • ", "Modello collegato • ") +
                                       ending
                                 : ending;
    auto* item = new QListWidgetItem(
        AppIcons::icon(isLinkedTemplate(document) ? 0xE380 : 0xEFAE),
        templateTitle(l10n, document) + (subtitle.isEmpty() ? QString() : QStringLiteral("\n") + subtitle),
        list_);
    QString tip = serverToolTip(document.name.value_or(QString()));
    if (isLinkedTemplate(document)) {
      // Where the source template lives, when known.
      tip = localizedText(l10n, "Verlinkte Vorlage", "Linked template", "Modèle lié", "Modello collegato");
      // Watching inside the loop subscribes refresh to the origin's root folder for each linked
      // template. When that folder loads, the tooltip gains the "Original" line; until then it
      // reads only "Linked template". The key uses origId and falls back to the template's own id.
      const auto root = binding_.watch(
          rootFoldersByDocumentProvider(DocumentStoreKey{tenantId_, document.origId.value_or(document.id)}));
      if (const auto* folder = root.valueOrNull())
        tip += localizedText(l10n, "\nOriginal: ", "\nOriginal: ", "\nOriginal : ", "\nOriginale: ") +
               shownServerText(folder->name);
      tip = serverToolTip(tip);
    }
    item->setToolTip(tip);
  }
  if (current >= 0 && current < list_->count()) list_->setCurrentRow(current);
}

QCoro::Task<void> DocumentTemplateContent::run(DocumentTemplateAction action, DocumentModel document) {
  // The guard is checked before anything else. The tenant id is copied because the widget may go
  // away during any await below.
  const platform::ScopeGuard<DocumentTemplateContent> scope(container_, this);
  if (!scope) co_return;
  const int64_t tenantId = tenantId_;
  const AppLocalizations& l10n = textsOf(container_);
  switch (action) {
    case DocumentTemplateAction::open: {
      const TenantMessages parish(container_, tenantId);
      auto opening = DocumentActions::openWorkingCopy(parish, document, true);
      co_await std::move(opening);
      co_return;
    }
    case DocumentTemplateAction::rename: {
      const QString title = localizedText(l10n, "Vorlage umbenennen", "Rename template", "Renommer le modèle",
                                          "Rinomina modello");
      const QString label = localizedText(l10n, "Neuer Name", "New name", "Nouveau nom", "Nuovo nome");
      const QString current = document.name.value_or(QString());
      // The input dialog starts with the current untrimmed name. After it returns, the scope is
      // checked again, and scope.container() is used instead of container_, since the widget may
      // no longer exist.
      const std::optional<QString> name = co_await showCustomInputDialog(this, title, current, label);
      // A cancelled dialog or a blank name ends the action without renaming.
      if (!scope || !name || name->trimmed().isEmpty()) co_return;
      const QString trimmed = name->trimmed();
      (void)co_await DocumentActions::renameDocument(scope.container(), tenantId, document, trimmed, true);
      co_return;
    }
    case DocumentTemplateAction::download:
      (void)co_await DocumentActions::downloadDocument(container_, tenantId, document, true);
      co_return;
    case DocumentTemplateAction::duplicate:
      (void)co_await DocumentActions::copyDocument(container_, tenantId, document, true);
      co_return;
    case DocumentTemplateAction::link:
      // Completes when the sharing dialog closes; any saved assignments have been invalidated by
      // then.
      co_await TemplateShareDialog::show(this, container_, tenantId, document);
      co_return;
    case DocumentTemplateAction::remove: {
      const QString title =
          localizedText(l10n, "Vorlage löschen", "Delete template", "Supprimer le modèle", "Elimina modello");
      const QString quoted = quotedTitle(l10n, document);
      // Each language builds its own sentence around the quoted title; the French one puts a space
      // before the question mark.
      const QString message =
          localizedText(l10n, QStringLiteral("Soll ") + quoted + QStringLiteral(" gelöscht werden?"),
                        QStringLiteral("Delete ") + quoted + QStringLiteral("?"),
                        QStringLiteral("Supprimer ") + quoted + QStringLiteral(" ?"),
                        QStringLiteral("Eliminare ") + quoted + QStringLiteral("?"));
      const QString cancel = localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
      const QString confirm = localizedText(l10n, "Löschen", "Delete", "Supprimer", "Elimina");
      // Only a confirmed dialog, with the widget still present, goes on to delete.
      const bool yes = co_await showConfirmationDialog(this, title, message, cancel, confirm);
      if (!scope || !yes) co_return;
      (void)co_await DocumentActions::deleteDocument(scope.container(), tenantId, document, true);
      co_return;
    }
  }
}

// ---- template sharing ----

TemplateShareContent::TemplateShareContent(AppDialog* dialog, platform::ProviderContainer* container,
                                           int64_t tenantId, DocumentModel document, QWidget* parent)
    : QWidget(parent),
      dialog_(dialog),
      container_(container),
      tenantId_(tenantId),
      template_(std::move(document)),
      binding_(
          this, [this] { refresh(); }, container) {
  // template_ is this widget's own copy of the template. Stack pages are message 0, list 1 and
  // failure 2, and refresh relies on that order.
  setObjectName(QStringLiteral("templateShareContent"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  title_ = new QLabel(this);
  VelmoraTextStylesX::apply(title_, UITextRole::title, UIRegion::dialog);
  name_ = new QLabel(this);
  name_->setTextFormat(Qt::PlainText);
  help_ = new QLabel(this);
  help_->setWordWrap(true);
  column->addWidget(title_);
  column->addWidget(name_);
  column->addWidget(help_);
  stack_ = new QStackedWidget(this);
  message_ = new QLabel(stack_);
  message_->setTextFormat(Qt::PlainText);
  message_->setAlignment(Qt::AlignCenter);
  stack_->addWidget(message_);
  list_ = new QListWidget(stack_);
  list_->setObjectName(QStringLiteral("templateShareList"));
  list_->setMinimumHeight(200);
  stack_->addWidget(list_);
  failure_ = new LoadFailurePanel(stack_);
  failure_->setObjectName(QStringLiteral("templateShareFailure"));
  stack_->addWidget(failure_);
  connect(
      failure_, &LoadFailurePanel::retryRequested, this,
      [this] {
        // Retry reloads only this template's assignments. The queued connection defers the
        // invalidation until the panel's signal has returned.
        container_->invalidate(
            templateRootFolderAssignmentsProvider(DocumentStoreKey{tenantId_, template_.id}));
      },
      Qt::QueuedConnection);
  column->addWidget(stack_, 1);
  auto* footer = new QHBoxLayout();
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("templateShareCount"));
  footer->addWidget(count_, 1);
  cancel_ = createTextButton(QString(), this);
  save_ = createFilledButton(QString(), this);
  save_->setObjectName(QStringLiteral("templateShareSave"));
  save_->setIcon(AppIcons::icon(0xE550));
  cancel_->setAutoDefault(false);
  save_->setAutoDefault(false);
  footer->addWidget(cancel_);
  footer->addWidget(save_);
  column->addLayout(footer);
  // Keeps selection_ in sync with the check boxes. An id is added once when checked, with find
  // preventing duplicates, and removed when unchecked; edits are ignored while saving. refresh is
  // queued rather than called, because it clears the list and would delete the very item this
  // signal is reporting.
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (saving_) return;
    const int64_t id = item->data(Qt::UserRole).toLongLong();
    const bool checked = item->checkState() == Qt::Checked;
    const auto at = std::find(selection_.begin(), selection_.end(), id);
    if (checked && at == selection_.end()) selection_.push_back(id);
    if (!checked && at != selection_.end()) selection_.erase(at);
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (dialog_) dialog_->pop();
  });
  QPointer<TemplateShareContent> self(this);
  // The save task is discarded; save() holds its own ScopeGuard across the request.
  connect(save_, &QPushButton::clicked, this, [self] {
    if (!self) return;
    auto task = self->save();
    (void)task;
  });
  binding_.rebuild();
}

// Texts, button state and the count are set before the load state is checked, so the count shows
// even while loading. The list items are rebuilt from the provider entries, with their check state
// taken from selection_.
void TemplateShareContent::refresh() {
  const auto l10nPtr = binding_.watch(appLocalizationsProvider);
  const AppLocalizations& l10n = *l10nPtr;
  title_->setText(localizedText(l10n, "Vorlagenfreigabe verwalten", "Manage template sharing",
                                "Gérer le partage du modèle", "Gestisci condivisione modello"));
  name_->setText(templateTitle(l10n, template_));
  help_->setText(
      localizedText(l10n, "Wähle aus, in welchen weiteren Root-Ordnern diese Vorlage sichtbar sein soll.",
                    "Choose the additional root folders in which this template should be visible.",
                    "Choisissez les autres dossiers racine dans lesquels ce modèle doit être visible.",
                    "Scegli le altre cartelle principali in cui rendere visibile questo modello."));
  cancel_->setText(localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla"));
  save_->setText(saving_ ? QStringLiteral("…")
                         : localizedText(l10n, "Speichern", "Save", "Enregistrer", "Salva"));
  cancel_->setEnabled(!saving_);
  save_->setEnabled(!saving_);
  count_->setText(QString::number(selection_.size()) +
                  localizedText(l10n, " Root-Ordner ausgewählt", " root folder(s) selected",
                                " dossier(s) racine sélectionné(s)",
                                " cartella/e principale/i selezionata/e"));
  const auto state =
      binding_.watch(templateRootFolderAssignmentsProvider(DocumentStoreKey{tenantId_, template_.id}));
  const auto* entries = state.valueOrNull();
  if (state.hasError() && !entries) {
    failure_->setTexts(localizedText(l10n, "Die Vorlagenfreigaben konnten nicht geladen werden.",
                                     "The template shares could not be loaded.",
                                     "Les partages de modèles n’ont pas pu être chargés.",
                                     "Non è stato possibile caricare le condivisioni dei modelli."),
                       localizedText(l10n, "Erneut versuchen", "Retry", "Réessayer", "Riprova"));
    stack_->setCurrentWidget(failure_);
    return;
  }
  if (!entries || entries->empty()) {
    stack_->setCurrentIndex(0);
    if (entries)
      message_->setText(localizedText(l10n, "Keine weiteren Root-Ordner gefunden",
                                      "No other root folders found", "Aucun autre dossier racine trouvé",
                                      "Nessun’altra cartella principale trovata"));
    else
      message_->setText(QStringLiteral("…"));
    return;
  }
  // selection_ is seeded from the server's linked flags only once. Later reloads, such as the one
  // after a retry, keep the user's checks. The count is rewritten because the earlier text was
  // built from the still-empty selection.
  if (!initialised_) {
    initialised_ = true;
    for (const auto& entry : *entries)
      if (entry.linked) selection_.push_back(entry.rootFolderId);
    count_->setText(QString::number(selection_.size()) +
                    localizedText(l10n, " Root-Ordner ausgewählt", " root folder(s) selected",
                                  " dossier(s) racine sélectionné(s)",
                                  " cartella/e principale/i selezionata/e"));
  }
  stack_->setCurrentIndex(1);
  // Blocks itemChanged while items are created and their check state is set, so the rebuild cannot
  // edit selection_ or queue another refresh.
  const QSignalBlocker block(list_);
  const int current = list_->currentRow();
  list_->clear();
  for (const auto& entry : *entries) {
    const bool selected =
        std::find(selection_.begin(), selection_.end(), entry.rootFolderId) != selection_.end();
    auto* item = new QListWidgetItem(
        AppIcons::icon(selected ? 0xE380 : 0xE381),
        shownServerText(entry.rootFolderName) + QStringLiteral("\n") +
            (selected ? localizedText(l10n, "Vorlage ist hier sichtbar", "Template is visible here",
                                      "Le modèle est visible ici", "Il modello è visibile qui")
                      : localizedText(l10n, "Nicht verlinkt", "Not linked", "Non lié", "Non collegato")),
        list_);
    item->setData(Qt::UserRole, QVariant::fromValue(entry.rootFolderId));
    // While saving, items stay selectable but are neither enabled nor checkable. The refresh()
    // call in save() before its await applies this, so checks cannot change during the request.
    Qt::ItemFlags flags = Qt::ItemIsSelectable;
    if (!saving_) flags |= Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    item->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
  }
  if (current >= 0 && current < list_->count()) list_->setCurrentRow(current);
}

// The second guard ignores a repeated click. The ids are copied before the await, so the request
// sends the selection exactly as it was at the click.
QCoro::Task<void> TemplateShareContent::save() {
  if (saving_) co_return;
  saving_ = true;
  refresh();
  const platform::ScopeGuard<TemplateShareContent> scope(container_, this);
  const QPointer<AppDialog> dialog(dialog_);
  const std::vector<int64_t> ids = selection_;
  const bool saved =
      co_await DocumentActions::saveRootFolderAssignments(container_, tenantId_, template_.id, ids);
  // A null self means the widget was destroyed while saving, so no member is touched. On success
  // the dialog closes with pop(true); on failure saving_ is cleared and refresh re-enables the
  // buttons and items.
  TemplateShareContent* self = scope.get();
  if (!self) co_return;
  self->saving_ = false;
  if (saved && dialog) {
    dialog->pop(true);
    co_return;
  }
  self->refresh();
}

QCoro::Task<void> TemplateShareDialog::show(QWidget* context, platform::ProviderContainer* container,
                                            int64_t tenantId, DocumentModel document) {
  const DialogContentBuilder build = [&](AppDialog& dialog) -> QWidget* {
    return new TemplateShareContent(&dialog, container, tenantId, document, &dialog);
  };
  auto* dialog = new AppDialog(context, build, AppDialogOptions{});
  dialog->setObjectName(QStringLiteral("templateShareDialog"));
  // The size is capped at 560 by 640, leaving the content to choose anything below that.
  dialog->setMaximumSize(560, 640);
  auto pending = dialog->result();
  dialog->open();
  co_await std::move(pending);
}

// ---- the dialog ----

namespace {

// Lets the user pick one file with one of the listed extensions and uploads it into the root
// folder with the content type "template". window and the scope are rechecked after every await,
// and a vanished window ends the task without any message. An unreadable file throws, which leads
// to the log entry and the generic import error.
QCoro::Task<void> importTemplate(QWidget* context, platform::ProviderContainer* container, int64_t tenantId,
                                 int64_t rootFolderId) {
  const platform::ScopeHandle scope(container);
  // What the upload says is said only in the parish it was started in.
  const TenantMessages messages(container, tenantId);
  const AppLocalizations& l10n = textsOf(container);
  const QPointer<QWidget> window(context ? context->window() : nullptr);
  const QString couldNotImport =
      localizedText(l10n, "Die Vorlage konnte nicht importiert werden.", "The template could not be imported.",
                    "Le modèle n’a pas pu être importé.", "Non è stato possibile importare il modello.");
  try {
    const QStringList extensions{QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("dot"),
                                 QStringLiteral("dotx"), QStringLiteral("xls"),  QStringLiteral("xlsx"),
                                 QStringLiteral("pdf")};
    const QString pickTitle = localizedText(l10n, "Vorlage auswählen", "Select template",
                                            "Sélectionner un modèle", "Seleziona modello");
    const std::optional<QStringList> allowed = extensions;
    const PickSingleFileResult picked = co_await FileImportService::pickSingleFile(allowed, pickTitle);
    platform::ProviderContainer* live = scope.container();
    if (!window || !live || !picked.file) co_return;
    // Sent from disk as it goes out, never held in memory whole.
    std::shared_ptr<QIODevice> body = std::make_shared<HashingFileDevice>(picked.file->path);
    if (!body->open(QIODevice::ReadOnly)) throw std::runtime_error("file not readable");
    // The path is split on '/' only. "/x/Brief.v2.docx" gives base "Brief.v2" and ending "docx". A
    // name without a dot, or with its only dot at position 0 such as ".hidden", keeps the whole
    // name as base and gets an empty ending.
    const QString fileName = picked.file->path.split(QLatin1Char('/')).last();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString ending = dot > 0 ? fileName.mid(dot + 1) : QString();
    const QString notUploaded =
        localizedText(l10n, "Vorlage konnte nicht hochgeladen werden.", "The template could not be uploaded.",
                      "Le modèle n’a pas pu être téléversé.", "Non è stato possibile caricare il modello.");
    const QString uploaded = localizedText(l10n, "Vorlage wurde hochgeladen.", "The template was uploaded.",
                                           "Le modèle a été téléversé.", "Il modello è stato caricato.");
    auto repository = co_await live->future(documentRepositoryProvider);
    if (!scope) co_return;
    const std::optional<QString> contentType = QStringLiteral("template");
    const auto result =
        co_await repository->uploadFile(tenantId, body, rootFolderId, base, ending, contentType);
    live = scope.container();
    if (!window || !live) co_return;
    if (result.isFailure()) {
      const auto message = result.message();
      // A non-blank server message is preferred over the localized upload failure.
      messages.error(message && !message->trimmed().isEmpty() ? shownServerText(*message) : notUploaded);
      co_return;
    }
    // Invalidated as a whole, so every root folder's template list reloads, including the one
    // showing in this dialog.
    live->invalidate(templatesByRootFolderProvider);
    messages.info(uploaded);
    co_return;
  } catch (const std::exception& error) {
    AppLogger::error(QStringLiteral("importTemplate failed"),
                     {.data = {{QStringLiteral("tenantId"), QVariant::fromValue(tenantId)},
                               {QStringLiteral("rootFolderId"), QVariant::fromValue(rootFolderId)}},
                      .source = QStringLiteral("DocumentTemplateDialog/importTemplate"),
                      .error = QString::fromUtf8(error.what())});
  }
  // Reached only after an exception, because each path inside the try returns.
  if (window) messages.error(couldNotImport);
}

// A blank Office file as a new template of the root folder: its type, then its file name.
QCoro::Task<void> createBlankTemplate(QWidget* context, platform::ProviderContainer* container, int64_t tenantId,
                                      int64_t rootFolderId) {
  // Shows two dialogs in turn: the Office document type, then its file name. After each await the
  // scope and the window are checked again, and the second dialog's texts are read from the live
  // container.
  const platform::ScopeHandle scope(container);
  const QPointer<QWidget> window(context ? context->window() : nullptr);
  const AppLocalizations& l10n = textsOf(container);
  const QString typeTitle = localizedText(l10n, "Vorlagentyp auswählen", "Select template type",
                                          "Sélectionner le type de modèle", "Seleziona tipo di modello");
  const QString fileName = localizedText(l10n, "Dateiname", "File name", "Nom du fichier", "Nome file");
  QWidget* over = window.data();
  const std::optional<OfficeDocumentType> type = co_await showOfficeDocumentTypeDialog(over, l10n, typeTitle);
  if (!scope || !window || !type) co_return;
  const OfficeDocumentType chosen = *type;
  over = window.data();
  const AppLocalizations& texts = textsOf(scope.container());
  const std::optional<QString> name =
      co_await showEmptyOfficeDocumentNameDialog(over, texts, chosen, fileName, fileName);
  // A cancelled name dialog or a blank name ends the task. The trimmed name is used to create the
  // document in the root folder.
  if (!scope || !window || !name || name->trimmed().isEmpty()) co_return;
  const QString trimmed = name->trimmed();
  (void)co_await DocumentActions::createEmptyDocument(scope.container(), tenantId, rootFolderId, trimmed, chosen,
                                                      true);
}

}  // namespace

QCoro::Task<void> showDocumentTemplateDialog(QWidget* context, platform::ProviderContainer* container,
                                             int64_t rootFolderId, int64_t tenantId, QString rootFolderName) {
  const AppLocalizations& l10n = textsOf(container);
  const QString name = shownServerText(rootFolderName);
  // The header buttons capture a ScopeHandle instead of the raw container, so a click after the
  // container is gone does nothing. Each click starts an independent task that nobody awaits.
  const DialogContentBuilder build = [&](AppDialog& dialog) -> QWidget* {
    auto* page = new QWidget(&dialog);
    page->setObjectName(QStringLiteral("documentTemplateDialog"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout();
    // The localized title puts the root folder's name before the word in German and English, and
    // after it in French and Italian.
    auto* title = new QLabel(
        localizedText(l10n, name + QStringLiteral(" Vorlagen"), name + QStringLiteral(" templates"),
                      QStringLiteral("Modèles de ") + name, QStringLiteral("Modelli di ") + name),
        page);
    title->setObjectName(QStringLiteral("documentTemplateTitle"));
    title->setTextFormat(Qt::PlainText);
    VelmoraTextStylesX::apply(title, UITextRole::title, UIRegion::dialog);
    header->addWidget(title, 1);
    QToolButton* import = createIconButton(0xE696,
                                           localizedText(l10n, "Vorlage importieren", "Import template",
                                                         "Importer un modèle", "Importa modello"),
                                           page, 20);
    import->setObjectName(QStringLiteral("documentTemplateImport"));
    QToolButton* blank = createIconButton(
        0xE44A,
        localizedText(l10n, "Leere Vorlage erstellen", "Create blank template", "Créer un modèle vierge",
                      "Crea modello vuoto"),
        page, 20);
    blank->setObjectName(QStringLiteral("documentTemplateCreateBlank"));
    QToolButton* close =
        createIconButton(0xE16A, localizedText(l10n, "Schließen", "Close", "Fermer", "Chiudi"), page, 20);
    close->setObjectName(QStringLiteral("documentTemplateClose"));
    header->addWidget(import);
    header->addWidget(blank);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(appDialogDivider(page));
    column->addWidget(new DocumentTemplateContent(container, tenantId, rootFolderId, page), 1);
    // Close pops the dialog without a result value.
    QObject::connect(close, &QToolButton::clicked, &dialog, [d = &dialog] { d->pop(); });
    QObject::connect(import, &QToolButton::clicked, page,
                     [page, scope = platform::ScopeHandle(container), tenantId, rootFolderId] {
                       platform::ProviderContainer* live = scope.container();
                       if (!live) return;
                       auto task = importTemplate(page, live, tenantId, rootFolderId);
                       (void)task;
                     });
    QObject::connect(blank, &QToolButton::clicked, page,
                     [page, scope = platform::ScopeHandle(container), tenantId, rootFolderId] {
                       platform::ProviderContainer* live = scope.container();
                       if (!live) return;
                       auto task = createBlankTemplate(page, live, tenantId, rootFolderId);
                       (void)task;
                     });
    return page;
  };
  auto* dialog = new AppDialog(context, build, AppDialogOptions{});
  dialog->setObjectName(QStringLiteral("documentTemplateAppDialog"));
  // The width is the window width minus 32, at most 900 and at least 420. A 1000-pixel window
  // gives 900, a 600-pixel window gives 568, and a 300-pixel window gives 420. With no context the
  // width is 900.
  const int width = std::min(900, context && context->window() ? context->window()->width() - 32 : 900);
  dialog->setMaximumWidth(std::max(width, 420));
  dialog->resize(std::max(width, 420), 450);
  auto pending = dialog->result();
  dialog->open();
  co_await std::move(pending);
}

}  // namespace velmora
