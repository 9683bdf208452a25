#include "modules/documents/presentation/results/document_result_view.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/device_info_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/utils/localized_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/documents/presentation/command_bar/document_command_bars.h"
#include "modules/documents/presentation/document_actions.h"
#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"
#include "modules/documents/presentation/sync/document_sync_dialogs.h"
#include "modules/documents/presentation/templates/document_create_from_template_dialog.h"
#include "modules/documents/sync/document_working_copy_actions.h"
#include "platform/router/after_frame.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "shared/dialogs/input_dialog.h"

namespace velmora {

namespace {

const QString kDocumentsRoot = QStringLiteral("/documents");


std::optional<int64_t> idOf(const std::optional<ResultDocumentModel>& item) {
  return item ? std::optional<int64_t>(item->model.id) : std::nullopt;
}

}  // namespace

DocumentResultView::DocumentResultView(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("document_result_view"));
  stack_ = new QStackedLayout(this);
  busy_ = new QWidget(this);
  auto* busyLayout = new QVBoxLayout(busy_);
  busyLayout->addWidget(new CircularProgressIndicator(32, busy_), 0, Qt::AlignCenter);
  stack_->addWidget(busy_);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("documentListMessage"));
  message_->setTextFormat(Qt::PlainText);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  stack_->addWidget(message_);
  list_ = new ListView({}, this);
  list_->setObjectName(QStringLiteral("documentResultList"));
  stack_->addWidget(list_);
  stack_->setCurrentWidget(busy_);
  binding_.rebuild();
}

void DocumentResultView::refresh() {
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* sessionValue = session.valueOrNull();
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
          if (lastSelection_ && *lastSelection_ == idOf(next)) return;
          lastSelection_ = idOf(next);
          followSelection(next);
        });
  }
  const std::shared_ptr<SuperCommandBarController> bar =
      binding_.watch(documentMainCommandBarControllerProvider(tenant));
  if (bar && registeredBar_.lock() != bar) {
    registeredBar_ = bar;
    QPointer<DocumentResultView> self(this);
    platform::runAfterFrame(this, [self, weak = std::weak_ptr<SuperCommandBarController>(bar)] {
      if (auto c = weak.lock(); self && c && !c->isDisposed()) self->registerCallbacks(c);
    });
  }
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  const std::optional<ResultViewKey> key = binding_.watch(documentSelectedGroupKeyProvider(tenant));
  const std::optional<ResultDocumentModel> selected =
      binding_.watch(documentResultListSelectionProvider(tenant));
  key_ = key;
  if (!key) {
    // A tenant node (or nothing) is selected: an empty list with its placeholder.
    ListView::Config config;
    config.l10n = &l10n;
    list_->setConfig(std::move(config));
    stack_->setCurrentWidget(list_);
    return;
  }
  const auto list = binding_.watch(documentResultListProvider(*key));
  if (list.isLoading() && !list.hasValue()) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  if (list.hasError() && !list.hasValue()) {
    message_->setText(
        localizedText(l10n, "Die Dokumente konnten nicht geladen werden.", "The documents could not be loaded.",
                 "Les documents n’ont pas pu être chargés.", "Non è stato possibile caricare i documenti."));
    stack_->setCurrentWidget(message_);
    return;
  }
  ListView::Config config;
  config.state = *list.valueOrNull();
  config.draggable = true;
  config.selectedItem = selected;
  config.onItemTap = [this](const ResultDocumentModel& item) { select(item); };
  config.onItemDoubleTap = [this](const ResultDocumentModel& item) {
    select(item);
    auto task = openSelected();
    (void)task;
  };
  config.l10n = &l10n;
  list_->setConfig(std::move(config));
  stack_->setCurrentWidget(list_);
}

void DocumentResultView::select(const ResultDocumentModel& item) {
  if (tenantId_ == 0) return;
  container_->notifier(documentResultListSelectionProvider(tenantId_)).selectResult(item);
  if (container_->read(deviceTypeProvider) == DeviceType::desktop) return;
  if (auto* router = platform::Router::of(this)) {
    router->push(router->namedLocation(QStringLiteral("documents_detail"),
                                       {{QStringLiteral("id"), QString::number(item.model.id)},
                                        {QStringLiteral("ext"), item.model.ending.value_or(QString())}}),
                 QVariant::fromValue(item.model));
  }
}

void DocumentResultView::followSelection(const std::optional<ResultDocumentModel>& selected) {
  if (container_->read(deviceTypeProvider) != DeviceType::desktop) return;
  if (selected && selected->model.id == 0) {
    container_->notifier(appMessageBusProvider)
        .info(localizedText(*container_->read(appLocalizationsProvider),
                       "Dateityp unbekannt, kann nicht geöffnet werden.",
                       "The file type is unknown and cannot be opened.",
                       "Le type de fichier est inconnu et ne peut pas être ouvert.",
                       "Il tipo di file è sconosciuto e non può essere aperto."));
    return;
  }
  QTimer::singleShot(0, this, [self = QPointer<DocumentResultView>(this), selected] {
    if (!self) return;
    platform::Router* router = platform::Router::of(self);
    if (!router || !router->location().startsWith(kDocumentsRoot)) return;
    QString target;
    try {
      target = selected ? router->namedLocation(
                              QStringLiteral("documents_detail"),
                              {{QStringLiteral("id"), QString::number(selected->model.id)},
                               {QStringLiteral("ext"), selected->model.ending.value_or(QString())}})
                        : router->namedLocation(QStringLiteral("documents_result"));
    } catch (const std::exception&) {
      return;
    }
    if (router->location() == target) return;
    if (selected) {
      router->go(target, QVariant::fromValue(selected->model));
    } else {
      router->go(target);
    }
  });
}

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
  return selected->model;
}

QCoro::Task<void> DocumentResultView::openSelected() {
  const std::optional<DocumentModel> document = selectedDocument(true);
  if (!document) co_return;
  QPointer<DocumentResultView> self(this);
  platform::ProviderContainer* container = container_;
  const auto actions = co_await container->future(documentWorkingCopyActionsProvider);
  if (!self) co_return;
  const DocumentModel opened = *document;
  co_await actions->openDocument(opened);
}

QCoro::Task<void> DocumentResultView::copySelected() {
  const std::optional<DocumentModel> document = selectedDocument(true);
  if (!document) co_return;
  platform::ProviderContainer* container = container_;
  const int64_t tenant = tenantId_;
  const DocumentModel copied = *document;
  (void)co_await DocumentActions::copyDocument(container, tenant, copied);
}

QCoro::Task<void> DocumentResultView::renameSelected() {
  const std::optional<DocumentModel> document = selectedDocument(true);
  if (!document) co_return;
  platform::ProviderContainer* container = container_;
  const int64_t tenant = tenantId_;
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  const QString title =
      localizedText(l10n, "Dokument umbenennen", "Rename document", "Renommer le document", "Rinomina documento");
  const QString label = localizedText(l10n, "Neuer Name", "New name", "Nouveau nom", "Nuovo nome");
  const QString current = document->name && !document->name->isEmpty()
                              ? *document->name
                              : localizedText(l10n, "Unbenanntes Dokument", "Untitled document",
                                         "Document sans titre", "Documento senza titolo");
  // The window outlives a page built afresh; with it go the page and the container.
  const QPointer<QWidget> self(window());
  const std::optional<QString> name = co_await showCustomInputDialog(this, title, current, label);
  if (!self || !name || name->trimmed().isEmpty()) co_return;
  const QString trimmed = name->trimmed();
  const DocumentModel renamed = *document;
  (void)co_await DocumentActions::renameDocument(container, tenant, renamed, trimmed);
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
  const QPointer<QWidget> self(window());
  const bool yes = co_await showConfirmationDialog(this, title, message, cancel, confirm);
  if (!self || !yes) co_return;
  const DocumentModel deleted = *document;
  const bool done = co_await DocumentActions::deleteDocument(container, tenant, deleted);
  if (!done) co_return;
  // The list loses the document: its first remaining document becomes the selection.
  container->notifier(documentResultListSelectionProvider(tenant)).clear();
}

QCoro::Task<void> DocumentResultView::showInProgress() {
  if (tenantId_ == 0) co_return;
  platform::ProviderContainer* container = container_;
  const int64_t tenant = tenantId_;
  co_await openDocumentSyncOverview(this, container, tenant);
}

void DocumentResultView::registerCallbacks(std::shared_ptr<SuperCommandBarController> controller) {
  using Key = DocumentMainCommandKey;
  QPointer<DocumentResultView> self(this);
  const auto run = [self](QCoro::Task<void> (DocumentResultView::*command)()) {
    return [self, command] {
      if (!self) return;
      auto task = (self.data()->*command)();
      (void)task;
    };
  };
  controller->setCallbackOnAction(Key::openFile, run(&DocumentResultView::openSelected));
  controller->setCallbackOnAction(Key::copyFile, run(&DocumentResultView::copySelected));
  controller->setCallbackOnAction(Key::renameFile, run(&DocumentResultView::renameSelected));
  controller->setCallbackOnAction(Key::removeFile, run(&DocumentResultView::deleteSelected));
  controller->setCallbackOnAction(Key::inProgress, run(&DocumentResultView::showInProgress));
  controller->setCallbackOnSplitAction(Key::addFile, [self](int id) {
    if (!self || self->tenantId_ == 0 || id != static_cast<int>(DocumentAddMenuId::fromTemplate)) return;
    auto task =
        DocumentCreateFromTemplateDialog::showForSelectedFolder(self, self->container_, self->tenantId_);
    (void)task;
  });
}

}  // namespace velmora
