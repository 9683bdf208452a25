/*
 * Shows a dialog listing the parishes that may be given access to a root folder, each with a box
 * telling whether it shares the folder. showTenantSharedDialog builds a page with a title, a close
 * button and a TenantSharedContent, opens it and completes once the dialog has closed.
 * TenantSharedContent watches the localizations and the share state of its tenant and root folder
 * through its binding. On each refresh it switches its stack between a message page, the table and
 * a failure panel. TenantSharedModel feeds the table, and a click on a box goes to the toggle the
 * content installs, which starts FolderActions::setTenantShare.
 */
#include "modules/documents/presentation/tenant_shared/tenant_shared_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/documents/presentation/document_actions.h"
#include "modules/documents/state/tenant_shares_by_root_folder_provider.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "shared/components/app_buttons.h"
#include "shared/components/elided_label.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

void TenantSharedModel::setTexts(const AppLocalizations* l10n) {
  l10n_ = l10n;
  // Both header captions come from the localizations, so the view is told to fetch sections 0 and
  // 1 again whenever new texts arrive, for example after a language change.
  emit headerDataChanged(Qt::Horizontal, 0, 1);
}

// When the new list has the same tenant ids in the same order, only the values are swapped and
// dataChanged is emitted, which keeps the view's selection and scroll position. Example: after one
// of 3 boxes is toggled, the ids match and rows 0 to 2, columns 0 to 1, are repainted. Any change
// in count or order resets the whole model instead.
void TenantSharedModel::setOptions(const std::vector<DocumentFolderRootTenantOptions>& options) {
  const auto sameRows = [&] {
    if (options.size() != options_.size()) return false;
    for (size_t i = 0; i < options.size(); ++i)
      if (options[i].tenantId != options_[i].tenantId) return false;
    return true;
  };
  if (sameRows()) {
    options_ = options;
    // Skipped on an empty list, where rowCount() - 1 would give row -1 and an invalid index.
    if (!options_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
    return;
  }
  beginResetModel();
  options_ = options;
  endResetModel();
}

int TenantSharedModel::rowCount(const QModelIndex& parent) const {
  // A flat table: child indexes never have rows or columns.
  return parent.isValid() ? 0 : static_cast<int>(options_.size());
}

int TenantSharedModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant TenantSharedModel::data(const QModelIndex& index, int role) const {
  // The row check guards against an index that outlived a shorter list.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const DocumentFolderRootTenantOptions& option = options_[static_cast<size_t>(index.row())];
  if (index.column() == 0) {
    if (role == Qt::DisplayRole) return shownServerText(option.tenantName);
    if (role == Qt::ToolTipRole) return serverToolTip(option.tenantName);
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
  }
  // Column 1 carries only the check state and an alignment, no display text.
  if (role == Qt::CheckStateRole) return option.shared ? Qt::Checked : Qt::Unchecked;
  if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
  return {};
}

bool TenantSharedModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Only a check-state change of column 1 with a valid value, an installed toggle and an existing
  // row is passed on; every other edit is refused.
  if (role != Qt::CheckStateRole || index.column() != 1 || !value.isValid() || !toggle_ ||
      index.row() >= rowCount())
    return false;
  // The list follows the share state: the box changes once the state has taken the change.
  toggle_(options_[static_cast<size_t>(index.row())],
          static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked);
  return false;
}

Qt::ItemFlags TenantSharedModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only column 1 is checkable; with no ItemIsEditable and NoEditTriggers on the view, no text
  // editor ever opens.
  if (index.column() == 1) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant TenantSharedModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Before setTexts has supplied localizations, every header section is blank.
  if (orientation != Qt::Horizontal || !l10n_) return {};
  if (role == Qt::TextAlignmentRole)
    return section == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  return section == 0 ? localizedText(*l10n_, "Kirchgemeinde", "Parish", "Paroisse", "Parrocchia")
                      : localizedText(*l10n_, "Freigabe", "Share", "Partage", "Condivisione");
}

// binding_ is declared last, so it is built after the other members; it calls refresh() whenever a
// provider watched during the last refresh changes.
TenantSharedContent::TenantSharedContent(platform::ProviderContainer* container, int64_t tenantId,
                                         int64_t rootFolderId, QWidget* parent)
    : QWidget(parent),
      container_(container),
      tenantId_(tenantId),
      rootFolderId_(rootFolderId),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("tenantSharedContent"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_);
  // The stack's page order is relied on by refresh(): 0 is the message page, 1 the list, 2 the
  // failure panel.
  message_ = makeMessagePage(stack_, QStringLiteral("tenantSharedMessage"));
  message_->setMinimumHeight(80);
  stack_->addWidget(message_);
  model_ = new TenantSharedModel(this);
  list_ = new QTableView(stack_);
  list_->setObjectName(QStringLiteral("tenantSharedList"));
  list_->setModel(model_);
  list_->setShowGrid(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setTextElideMode(Qt::ElideRight);
  list_->setWordWrap(false);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setDefaultSectionSize(32);
  list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
  list_->horizontalHeader()->resizeSection(1, 120);
  QFont bold = list_->horizontalHeader()->font();
  bold.setBold(true);
  list_->horizontalHeader()->setFont(bold);
  list_->setFocusPolicy(Qt::StrongFocus);
  stack_->addWidget(list_);
  failure_ = new LoadFailurePanel(stack_);
  failure_->setObjectName(QStringLiteral("tenantSharedFailure"));
  stack_->addWidget(failure_);
  connect(
      failure_, &LoadFailurePanel::retryRequested, this,
      [this] {
        // Retry invalidates the shares of this tenant and root folder so they load again; the
        // queued connection runs this from the event loop after the panel's click handling has
        // returned.
        container_->invalidate(tenantSharesByRootFolderProvider(DocumentStoreKey{tenantId_, rootFolderId_}));
      },
      Qt::QueuedConnection);
  // The toggle holds a ScopeHandle, not the raw container, and does nothing once container()
  // returns null.
  const platform::ScopeHandle scope(container);
  model_->setToggle([scope, tenantId, rootFolderId](const DocumentFolderRootTenantOptions& option, bool shared) {
    platform::ProviderContainer* c = scope.container();
    if (!c) return;
    // The returned task is not awaited, so the toggle returns at once and the box follows once the
    // share state reports the change.
    auto task = FolderActions::setTenantShare(c, tenantId, rootFolderId, shared, option.tenantId);
    (void)task;
  });
  // Runs the first refresh and registers its watches; it must come after all widgets and the model
  // exist, since refresh() uses them.
  binding_.rebuild();
}

void TenantSharedContent::refresh() {
  // Watching the localizations makes a language change run refresh() again, which updates the
  // headers and messages.
  const auto l10nPtr = binding_.watch(appLocalizationsProvider);
  const AppLocalizations& l10n = *l10nPtr;
  model_->setTexts(&l10n);
  const auto state =
      binding_.watch(tenantSharesByRootFolderProvider(DocumentStoreKey{tenantId_, rootFolderId_}));
  const auto* options = state.valueOrNull();
  // The failure page shows only when there is no value at all; an error that comes with a value
  // still shows the list.
  if (!options && state.hasError()) {
    failure_->setTexts(
        localizedText(l10n, "Die Freigaben konnten nicht geladen werden.", "The shares could not be loaded.",
                      "Les partages n’ont pas pu être chargés.",
                      "Non è stato possibile caricare le condivisioni."),
        localizedText(l10n, "Erneut versuchen", "Retry", "Réessayer", "Riprova"));
    stack_->setCurrentWidget(failure_);
    return;
  }
  // No value and no error means the shares are still loading, shown as an ellipsis on the message
  // page.
  if (!options) {
    stack_->setCurrentIndex(0);
    message_->setText(QStringLiteral("…"));
    return;
  }
  if (options->empty()) {
    stack_->setCurrentIndex(0);
    message_->setText(localizedText(
        l10n, "Keine zugriffsberechtigten Kirchgemeinden gefunden.", "No authorized parishes were found.",
        "Aucune paroisse autorisée trouvée.", "Nessuna parrocchia autorizzata trovata."));
    return;
  }
  // The rows are set before the list page is shown, so it never appears with the previous rows.
  model_->setOptions(*options);
  stack_->setCurrentIndex(1);
}

QCoro::Task<void> showTenantSharedDialog(QWidget* context, platform::ProviderContainer* container,
                                         int64_t rootFolderId, QString rootFolderTitle, int64_t tenantId) {
  // The localizations are read once here, so the title and close tooltip keep the language of
  // opening, while the content follows later changes.
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  const DialogContentBuilder build = [&](AppDialog& dialog) -> QWidget* {
    auto* page = new QWidget(&dialog);
    page->setObjectName(QStringLiteral("tenantSharedDialog"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout();
    auto* title =
        new ElidedLabel(localizedText(l10n, "Zugriffsberechtigte Kirchgemeinden: ", "Authorized parishes: ",
                                      "Paroisses autorisées : ", "Parrocchie autorizzate: ") +
                            shownServerText(rootFolderTitle),
                        1, page);
    title->setObjectName(QStringLiteral("tenantSharedTitle"));
    TextStyle style = VelmoraTextStylesX::textStyle(page, UITextRole::title, UIRegion::dialog);
    style.fontSize = 18;
    style.weight = 600;
    title->setTextStyle(style);
    header->addWidget(title, 1, Qt::AlignVCenter);
    QToolButton* close =
        createIconButton(0xE16A, localizedText(l10n, "Schließen", "Close", "Fermer", "Chiudi"), page, 20);
    close->setObjectName(QStringLiteral("tenantSharedClose"));
    // Popping the dialog closes it, which completes the result awaited below.
    QObject::connect(close, &QToolButton::clicked, &dialog, [d = &dialog] { d->pop(); });
    header->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(appDialogDivider(page));
    // Stretch 1 lets the content take all height below the header and divider.
    column->addWidget(new TenantSharedContent(container, tenantId, rootFolderId, page), 1);
    return page;
  };
  auto* dialog = new AppDialog(context, build, AppDialogOptions{});
  dialog->setObjectName(QStringLiteral("tenantSharedAppDialog"));
  dialog->setMinimumSize(500, 350);
  dialog->setMaximumWidth(600);
  dialog->resize(560, 400);
  // The result task is taken before the dialog opens and awaited afterwards, so the coroutine
  // resumes only when the dialog has closed.
  auto pending = dialog->result();
  dialog->open();
  co_await std::move(pending);
}

}  // namespace velmora
