/*
 * Runs the two steps of making a document from a template inside an AppDialog. Step 1 lists the
 * root folder's templates, and choosing one stores a copy in selected_ and prefills the name
 * field. Step 2 edits the name next to the template's ending. refresh() is the one place that
 * derives texts, page, visibility and enabled state from step_, creating_, selected_ and the
 * watched providers; the binding reruns it when those providers change, and the methods call it
 * after each local state change. create() validates the name, locks the UI through creating_,
 * awaits DocumentActions::createDocumentFromTemplate and closes the dialog only on success. The
 * static show functions build the dialog and complete when it closes.
 */
#include "modules/documents/presentation/templates/document_create_from_template_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/documents/helper/file_name_validator_helper.h"
#include "modules/documents/presentation/document_actions.h"
#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"
#include "modules/documents/state/templates_by_root_folder_provider.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "shared/components/app_buttons.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"

namespace velmora {

// Blank or whitespace-only names fall back to the localized untitled text; otherwise the trimmed
// name goes through shownServerText. For example " Brief " is shown as "Brief", and "   " becomes
// "Untitled template".
QString templateTitle(const AppLocalizations& l10n, const DocumentModel& document) {
  const QString name = document.name.value_or(QString()).trimmed();
  if (!name.isEmpty()) return shownServerText(name);
  return localizedText(l10n, "Unbenannte Vorlage", "Untitled template", "Modèle sans titre",
                       "Modello senza titolo");
}

namespace {

// Adds exactly one leading dot when it is missing: "docx" and ".docx" both give ".docx". A missing
// or blank ending gives an empty string, which refresh uses to hide the suffix label.
QString endingSuffix(const DocumentModel& document) {
  const QString ending = document.ending.value_or(QString()).trimmed();
  if (ending.isEmpty()) return {};
  return ending.startsWith(QLatin1Char('.')) ? ending : QLatin1Char('.') + ending;
}

}  // namespace

// binding_ gets refresh() as its callback, and refresh dereferences every widget pointer. So
// binding_.rebuild() must stay the last statement, after the whole widget tree exists.
DocumentCreateFromTemplateContent::DocumentCreateFromTemplateContent(AppDialog* dialog,
                                                                     platform::ProviderContainer* container,
                                                                     int64_t tenantId, int64_t targetFolderId,
                                                                     int64_t rootFolderId, QWidget* parent)
    : QWidget(parent),
      dialog_(dialog),
      container_(container),
      tenantId_(tenantId),
      targetFolderId_(targetFolderId),
      rootFolderId_(rootFolderId),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("createFromTemplateContent"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(12);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("createFromTemplateTitle"));
  VelmoraTextStylesX::apply(title_, UITextRole::title, UIRegion::dialog);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("createFromTemplateStep"));
  column->addWidget(title_);
  column->addWidget(caption_);

  steps_ = new QStackedWidget(this);
  // Step 1: the templates.
  listStack_ = new QStackedWidget(steps_);
  // listStack_ pages are added in a fixed order: message 0, list 1, failure 2. refresh selects the
  // first two by index, so this order must be kept.
  listMessage_ = new QLabel(listStack_);
  listMessage_->setObjectName(QStringLiteral("createFromTemplateMessage"));
  listMessage_->setTextFormat(Qt::PlainText);
  listMessage_->setAlignment(Qt::AlignCenter);
  listMessage_->setMinimumHeight(100);
  listStack_->addWidget(listMessage_);
  list_ = new QListWidget(listStack_);
  list_->setObjectName(QStringLiteral("createFromTemplateList"));
  list_->setIconSize(QSize(22, 22));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setMinimumHeight(220);
  list_->setTextElideMode(Qt::ElideRight);
  list_->setFocusPolicy(Qt::StrongFocus);
  listStack_->addWidget(list_);
  listFailure_ = new LoadFailurePanel(listStack_);
  listFailure_->setObjectName(QStringLiteral("createFromTemplateFailure"));
  listStack_->addWidget(listFailure_);
  connect(
      listFailure_, &LoadFailurePanel::retryRequested, this,
      [this] {
        // Retry drops the cached templates for this tenant and root. The binding then reruns
        // refresh with the new load state. The connection is queued, so the invalidation runs from
        // the event loop instead of inside the panel's own signal emission.
        container_->invalidate(templatesByRootFolderProvider(DocumentStoreKey{tenantId_, rootFolderId_}));
      },
      Qt::QueuedConnection);
  // steps_ index 0 is the template page and index 1 is the name page; refresh maps step_ 1 and 2
  // onto them with step_ - 1.
  steps_->addWidget(listStack_);
  // Step 2: the name.
  auto* namePage = new QWidget(steps_);
  auto* nameColumn = new QVBoxLayout(namePage);
  nameColumn->setContentsMargins(0, 0, 0, 0);
  chosenTitle_ = new QLabel(namePage);
  chosenTitle_->setObjectName(QStringLiteral("createFromTemplateChosen"));
  chosenTitle_->setTextFormat(Qt::PlainText);
  chosenCaption_ = new QLabel(namePage);
  nameColumn->addWidget(chosenTitle_);
  nameColumn->addWidget(chosenCaption_);
  nameColumn->addSpacing(18);
  nameLabel_ = new QLabel(namePage);
  nameColumn->addWidget(nameLabel_);
  auto* nameRow = new QHBoxLayout();
  name_ = new QLineEdit(namePage);
  name_->setObjectName(QStringLiteral("createFromTemplateName"));
  // The buddy lets the label's mnemonic move focus into the name field.
  nameLabel_->setBuddy(name_);
  suffix_ = new QLabel(namePage);
  suffix_->setObjectName(QStringLiteral("createFromTemplateSuffix"));
  suffix_->setTextFormat(Qt::PlainText);
  nameRow->addWidget(name_, 1);
  nameRow->addWidget(suffix_);
  nameColumn->addLayout(nameRow);
  nameColumn->addStretch(1);
  steps_->addWidget(namePage);
  column->addWidget(steps_, 1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  back_ = createTextButton(QString(), this);
  back_->setObjectName(QStringLiteral("createFromTemplateBack"));
  cancel_ = createTextButton(QString(), this);
  cancel_->setObjectName(QStringLiteral("createFromTemplateCancel"));
  next_ = createFilledButton(QString(), this);
  next_->setObjectName(QStringLiteral("createFromTemplateNext"));
  create_ = createFilledButton(QString(), this);
  create_->setObjectName(QStringLiteral("createFromTemplateCreate"));
  create_->setIcon(AppIcons::icon(0xE047));
  for (QPushButton* button : {back_, cancel_, next_, create_}) {
    // Enter belongs to the list (next step) and the name field (create), not to a dialog button.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  column->addLayout(buttons);

  // runCreate captures only the QPointer, so a call after destruction returns at once. The task
  // returned by create() is discarded; create() protects itself across its await with a
  // ScopeGuard.
  QPointer<DocumentCreateFromTemplateContent> self(this);
  // Fires on user selection only. refresh blocks the list's signals while rebuilding, so clearing
  // and restoring rows does not come back here.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { selectTemplate(row); });
  // Enter or a double-click on an item advances only when a template is already chosen and no
  // creation is running.
  connect(list_, &QListWidget::itemActivated, this, [this] {
    if (selected_ && !creating_) goToStep(2);
  });
  connect(back_, &QPushButton::clicked, this, [this] { goToStep(1); });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (dialog_) dialog_->pop();
  });
  connect(next_, &QPushButton::clicked, this, [this] {
    if (selected_) goToStep(2);
  });
  const auto runCreate = [self] {
    if (!self) return;
    auto task = self->create();
    (void)task;
  };
  connect(create_, &QPushButton::clicked, this, runCreate);
  // Enter in the name field takes the same path as the Create button. create() rejects the call
  // unless step_ is 2 and nothing is being created.
  connect(name_, &QLineEdit::returnPressed, this, runCreate);
  binding_.rebuild();
}

// The first half sets texts and the state of buttons and fields, independent of the load state.
// The second half reflects the templates provider. The early returns for the failure, loading and
// empty cases leave templates_ and the list rows as they were last built.
void DocumentCreateFromTemplateContent::refresh() {
  const auto l10nPtr = binding_.watch(appLocalizationsProvider);
  const AppLocalizations& l10n = *l10nPtr;
  title_->setText(localizedText(l10n, "Dokument aus Vorlage erstellen", "Create document from template",
                                "Créer un document à partir d’un modèle", "Crea documento da modello"));
  caption_->setText(
      step_ == 1 ? localizedText(l10n, "Schritt 1: Vorlage auswählen", "Step 1: Select a template",
                                 "Étape 1 : sélectionner un modèle", "Passaggio 1: seleziona un modello")
                 : localizedText(l10n, "Schritt 2: Dokumentname eingeben", "Step 2: Enter a document name",
                                 "Étape 2 : saisir le nom du document",
                                 "Passaggio 2: inserisci il nome del documento"));
  back_->setText(localizedText(l10n, "Zurück", "Back", "Retour", "Indietro"));
  cancel_->setText(localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla"));
  next_->setText(localizedText(l10n, "Weiter", "Next", "Suivant", "Avanti"));
  // While a request runs, the Create button shows an ellipsis instead of its label.
  create_->setText(creating_ ? QStringLiteral("…")
                             : localizedText(l10n, "Erstellen", "Create", "Créer", "Crea"));
  chosenCaption_->setText(localizedText(l10n, "Ausgewählte Vorlage", "Selected template",
                                        "Modèle sélectionné", "Modello selezionato"));
  nameLabel_->setText(
      localizedText(l10n, "Dokumentname", "Document name", "Nom du document", "Nome documento"));
  name_->setPlaceholderText(localizedText(l10n, "z. B. Bewerbung Müller", "e.g. Application Smith",
                                          "p. ex. Candidature Dupont", "ad es. Candidatura Rossi"));
  back_->setVisible(step_ == 2);
  next_->setVisible(step_ == 1);
  create_->setVisible(step_ == 2);
  // Next needs a selection. While creating_ is set, every button except Next is disabled, and Next
  // is disabled too. This keeps the dialog from being cancelled or advanced in the middle of the
  // request.
  next_->setEnabled(selected_.has_value() && !creating_);
  for (QPushButton* button : {back_, cancel_, create_}) button->setEnabled(!creating_);
  name_->setEnabled(!creating_);
  steps_->setCurrentIndex(step_ - 1);
  // Without a selection the name page keeps its old texts. That page is reached only through
  // goToStep(2), and every caller of goToStep(2) checks selected_ first.
  if (selected_) {
    chosenTitle_->setText(templateTitle(l10n, *selected_));
    suffix_->setText(endingSuffix(*selected_));
    suffix_->setVisible(!suffix_->text().isEmpty());
  }

  const auto state =
      binding_.watch(templatesByRootFolderProvider(DocumentStoreKey{tenantId_, rootFolderId_}));
  const auto* templates = state.valueOrNull();
  // The failure page appears only for an error with no value. An error that still carries an
  // earlier value falls through and keeps listing those templates.
  if (state.hasError() && !templates) {
    listFailure_->setTexts(
        localizedText(l10n, "Die Vorlagen konnten nicht geladen werden.",
                      "The templates could not be loaded.", "Les modèles n’ont pas pu être chargés.",
                      "Non è stato possibile caricare i modelli."),
        localizedText(l10n, "Erneut versuchen", "Retry", "Réessayer", "Riprova"));
    listStack_->setCurrentWidget(listFailure_);
    return;
  }
  // No value means the load is still running, shown as an ellipsis. An empty value means the root
  // folder has no templates.
  if (!templates || templates->empty()) {
    listStack_->setCurrentIndex(0);
    if (templates)
      listMessage_->setText(localizedText(l10n, "Keine Vorlagen vorhanden", "No templates available",
                                          "Aucun modèle disponible", "Nessun modello disponibile"));
    else
      listMessage_->setText(QStringLiteral("…"));
    return;
  }
  listStack_->setCurrentIndex(1);
  // selectTemplate indexes templates_ by list row. The loop below adds exactly one item per
  // template in order, so row i always corresponds to templates_[i].
  templates_ = *templates;
  // Blocks currentRowChanged during clear() and setCurrentRow(). Otherwise the rebuild would call
  // selectTemplate, overwrite the typed name and recurse into refresh.
  const QSignalBlocker block(list_);
  list_->clear();
  int selectedRow = -1;
  for (size_t i = 0; i < templates_.size(); ++i) {
    const DocumentModel& document = templates_[i];
    // The selection is matched by id, not by row, so it survives a reordered reload. If id 7 was
    // at row 0 and now arrives at row 2, row 2 becomes current and gets the chosen icon.
    const bool chosen = selected_ && selected_->id == document.id;
    const QString ending = document.ending.value_or(QString());
    auto* item = new QListWidgetItem(
        AppIcons::icon(chosen ? 0xE159 : 0xEFAE),
        templateTitle(l10n, document) +
            (ending.isEmpty() ? QString() : QStringLiteral("\n") + shownServerText(ending)),
        list_);
    item->setToolTip(serverToolTip(document.name.value_or(QString())));
    item->setData(Qt::UserRole, QVariant::fromValue(document.id));
    // This narrowing from size_t to int matches the int row that setCurrentRow takes.
    if (chosen) selectedRow = static_cast<int>(i);
  }
  if (selectedRow >= 0) list_->setCurrentRow(selectedRow);
}

// Out-of-range rows, including the -1 sent when the list empties, are ignored, as are changes
// during creation. Each accepted selection replaces the name field with the template's untrimmed
// name and puts the cursor at its end.
void DocumentCreateFromTemplateContent::selectTemplate(int row) {
  if (creating_ || row < 0 || row >= static_cast<int>(templates_.size())) return;
  selected_ = templates_[static_cast<size_t>(row)];
  name_->setText(selected_->name.value_or(QString()));
  name_->setCursorPosition(static_cast<int>(name_->text().size()));
  refresh();
}

// The value is not checked; callers pass 1 or 2. refresh runs before focusing, so the page that
// gets focus is the one now shown.
void DocumentCreateFromTemplateContent::goToStep(int step) {
  if (creating_) return;
  step_ = step;
  refresh();
  if (step_ == 2) {
    name_->setFocus();
  } else {
    list_->setFocus();
  }
}

QCoro::Task<void> DocumentCreateFromTemplateContent::create() {
  // This guard also makes repeated Enter presses harmless while a request is pending.
  if (!selected_ || creating_ || step_ != 2) co_return;
  platform::ProviderContainer* container = container_;
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  const QString name = name_->text().trimmed();
  AppMessageBus& bus = container->notifier(appMessageBusProvider);
  // An empty name after trimming gives a 5-second warning and leaves the dialog on step 2.
  if (name.isEmpty()) {
    bus.warning(localizedText(l10n, "Bitte einen Dokumentnamen eingeben.", "Enter a document name.",
                              "Saisissez un nom de document.", "Inserisci un nome per il documento."),
                std::chrono::seconds(5), false);
    co_return;
  }
  // The name becomes a file name (with the template's ending) in working copies and downloads.
  const FileNameValidationResult valid = FileNameValidatorHelper::validate(name);
  if (!valid.isValid()) {
    bus.warning(FileNameValidatorHelper::message(l10n, valid), std::chrono::seconds(5), false);
    co_return;
  }
  // creating_ is set and the UI refreshed before the await, so buttons, the list activation path
  // and the name field are locked while the request runs.
  creating_ = true;
  refresh();
  // Everything needed after the await is copied into locals first, because the widget can be
  // destroyed while the coroutine is suspended. After resuming, members are reached only through
  // scope.get().
  const platform::ScopeGuard<DocumentCreateFromTemplateContent> scope(container, this);
  const QPointer<AppDialog> dialog(dialog_);
  const int64_t tenantId = tenantId_;
  const int64_t targetFolderId = targetFolderId_;
  const int64_t templateId = selected_->id;
  const bool created = co_await DocumentActions::createDocumentFromTemplate(container, tenantId,
                                                                            targetFolderId, templateId, name);
  DocumentCreateFromTemplateContent* self = scope.get();
  if (!self) co_return;
  self->creating_ = false;
  // On success the dialog is closed with pop(true). On failure creating_ is cleared and refresh
  // unlocks the UI so the user can retry; the failure message itself comes from DocumentActions.
  if (created && dialog) {
    dialog->pop(true);
    co_return;
  }
  self->refresh();
}

// The content widget is parented to the dialog and receives it as dialog_. The task completes when
// the dialog's result resolves.
QCoro::Task<void> DocumentCreateFromTemplateDialog::show(QWidget* context,
                                                         platform::ProviderContainer* container,
                                                         int64_t tenantId, int64_t targetFolderId,
                                                         int64_t rootFolderId) {
  const DialogContentBuilder build = [&](AppDialog& dialog) -> QWidget* {
    return new DocumentCreateFromTemplateContent(&dialog, container, tenantId, targetFolderId, rootFolderId,
                                                 &dialog);
  };
  auto* dialog = new AppDialog(context, build, AppDialogOptions{});
  dialog->setObjectName(QStringLiteral("createFromTemplateDialog"));
  dialog->setMaximumWidth(580);
  // Width is clamped to 480..580 and height is at least 420. A natural width of 300 becomes 480; a
  // width of 700 becomes 580.
  dialog->resize(std::min(580, std::max(dialog->width(), 480)), std::max(dialog->height(), 420));
  auto pending = dialog->result();
  dialog->open();
  co_await std::move(pending);
}

// Only a selected folder node counts. A non-folder selection, a missing tree value or any
// exception while reading the tree leaves folderId empty and shows the hint.
QCoro::Task<void> DocumentCreateFromTemplateDialog::showForSelectedFolder(
    QWidget* context, platform::ProviderContainer* container, int64_t tenantId) {
  std::optional<int64_t> folderId;
  std::optional<int64_t> rootId;
  try {
    const auto value = container->read(documentTreeUiProvider(tenantId));
    if (const auto* tree = value.valueOrNull()) {
      if (tree->selectedNodeType == DocumentTreeNodeType::folder) {
        folderId = tree->selectedNodeId;
        rootId = tree->selectedRootFolderId;
      }
    }
  } catch (...) {
  }
  if (!folderId) {
    container->notifier(appMessageBusProvider)
        .info(localizedText(*container->read(appLocalizationsProvider),
                            "Bitte zuerst einen Zielordner auswählen.", "Select a target folder first.",
                            "Sélectionnez d’abord un dossier cible.",
                            "Seleziona prima una cartella di destinazione."));
    co_return;
  }
  const int64_t target = *folderId;
  // When the tree has no root id, the target folder serves as its own root. For example, target 12
  // with no root gives root 12.
  const int64_t root = rootId.value_or(target);
  co_await show(context, container, tenantId, target, root);
}

}  // namespace velmora
