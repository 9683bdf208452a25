/*
 * Lists a tenant's working copies in a table and lets the user open, reveal, finish or sync the
 * selected one. The model holds a flat vector of sync items, and the widget refills it through
 * reload(), which awaits the injected loader, sorts the result, updates the count pills and
 * switches a stacked widget between the table, an empty label and an error panel. Every row action
 * copies the selected item and the shared action and choice objects before its first await. It
 * holds the widget only through a QPointer, so it stops quietly if the overview is destroyed
 * meanwhile. busy_ blocks further actions while a finish or sync runs, and each such action ends
 * with a reload.
 */
#include "modules/documents/presentation/sync/document_sync_overview.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/logging/app_logger.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/documents/sync/document_sync_choices.h"
#include "modules/documents/sync/document_sync_status.h"
#include "modules/documents/sync/document_working_copy_actions.h"
#include "shared/components/app_buttons.h"
#include "shared/components/flow_layout.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// kOverviewColumns is the column count (four), used by columnCount() and by the loop that sizes
// the non-document columns.
enum OverviewColumn { kOverviewDocument = 0, kOverviewStatus, kOverviewLocal, kOverviewServer, kOverviewColumns };

// Gives "-" for a missing or invalid instant; otherwise the instant is moved into the app's zone
// and formatted as day.month.year hours:minutes.
QString overviewDate(const std::optional<QDateTime>& utc) {
  if (!utc || !utc->isValid()) return QStringLiteral("-");
  return AppTime::inAppZone(*utc).toOffsetDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// The local column's time is the file's last modification, converted to UTC so it goes through the
// same zone conversion as server times; a missing file yields no time and so "-".
std::optional<QDateTime> overviewFileTime(const QString& file) {
  const QFileInfo info(file);
  if (!info.exists() || !info.lastModified().isValid()) return std::nullopt;
  return info.lastModified().toUTC();
}

// Prefers the server record's display name; a copy without a server record falls back to the bare
// file name of its local path.
QString overviewDocumentName(const DocumentSyncItem& item) {
  if (item.document) return item.document->displayName();
  return QFileInfo(item.localFile).fileName();
}

// Only items with a server record can be templates; a copy without one never gets the template
// tag.
bool overviewIsTemplate(const DocumentSyncItem& item) {
  return item.document && item.document->type == QStringLiteral("template");
}

// Shared by the status column and the count pills, so a state has the same colour in both; values
// outside the four states fall back to onSurface.
QColor overviewStateColor(DocumentSyncState state) {
  const auto& scheme = currentTheme().colorScheme;
  switch (state) {
    case DocumentSyncState::conflict:
      return scheme.error;
    case DocumentSyncState::serverNewer:
      return scheme.tertiary;
    case DocumentSyncState::localNewer:
      return scheme.primary;
    case DocumentSyncState::synced:
      return scheme.onSurfaceVariant;
  }
  return scheme.onSurface;
}

}  // namespace

DocumentSyncOverviewModel::DocumentSyncOverviewModel(std::function<const AppLocalizations&()> texts, QObject* parent)
    : QAbstractTableModel(parent), texts_(std::move(texts)) {}

// A full reset rather than row inserts, which also clears the view's selection; reload() therefore
// selects a row again after calling this.
void DocumentSyncOverviewModel::setItems(std::vector<DocumentSyncItem> items) {
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

// Linear search returning the first row with the id, or nullopt when the document is not listed.
std::optional<int> DocumentSyncOverviewModel::rowOf(int64_t documentId) const {
  for (size_t row = 0; row < items_.size(); ++row) {
    if (items_[row].documentId == documentId) return static_cast<int>(row);
  }
  return std::nullopt;
}

// A flat table: any valid parent has no children.
int DocumentSyncOverviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int DocumentSyncOverviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kOverviewColumns;
}

QString DocumentSyncOverviewModel::statusText(const AppLocalizations& l10n, DocumentSyncState state) {
  switch (state) {
    case DocumentSyncState::synced:
      return localizedText(l10n, QStringLiteral("Synchron"), QStringLiteral("Synchronized"),
                           QStringLiteral("Synchronized"), QStringLiteral("Synchronized"));
    case DocumentSyncState::localNewer:
      return localizedText(l10n, QStringLiteral("Lokal geändert"), QStringLiteral("Locally modified"),
                           QStringLiteral("Locally modified"), QStringLiteral("Locally modified"));
    case DocumentSyncState::serverNewer:
      return localizedText(l10n, QStringLiteral("Server neuer"), QStringLiteral("Server is newer"),
                           QStringLiteral("Server is newer"), QStringLiteral("Server is newer"));
    case DocumentSyncState::conflict:
      return localizedText(l10n, QStringLiteral("Konflikt"), QStringLiteral("Conflict"), QStringLiteral("Conflict"),
                           QStringLiteral("Conflict"));
  }
  return {};
}

// texts_ is called on each display request, so the strings follow the current localization
// whenever the view repaints.
QVariant DocumentSyncOverviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const DocumentSyncItem& item = items_[static_cast<size_t>(index.row())];
  // The document id is returned for every column under UserRole, so any cell of a row identifies
  // it.
  if (role == Qt::UserRole) return QVariant::fromValue<qint64>(item.documentId);
  if (role == Qt::ForegroundRole && index.column() == kOverviewStatus) return overviewStateColor(item.state);
  if (role == Qt::ToolTipRole && index.column() == kOverviewDocument) return item.localFile;
  if (role != Qt::DisplayRole) return {};
  const AppLocalizations& l10n = texts_();
  switch (index.column()) {
    case kOverviewDocument: {
      QString name = overviewDocumentName(item);
      // Templates get a localized tag in brackets after their name, separated by two spaces.
      if (overviewIsTemplate(item)) {
        name += QStringLiteral("  [") +
                localizedText(l10n, QStringLiteral("Vorlagen"), QStringLiteral("Templates"), QStringLiteral("Templates"),
                              QStringLiteral("Templates")) +
                QLatin1Char(']');
      }
      return name;
    }
    case kOverviewStatus:
      return statusText(l10n, item.state);
    case kOverviewLocal:
      // The file is read from disk on every paint of this cell, so the date shows the current
      // modification time rather than the one at load.
      return overviewDate(overviewFileTime(item.localFile));
    case kOverviewServer: {
      // The server date uses updatedAt and falls back to createdAt; with neither, or with no
      // server record, it shows "-".
      if (!item.document) return QStringLiteral("-");
      auto instant = item.document->updatedAtUtc();
      if (!instant) instant = item.document->createdAtUtc();
      return overviewDate(instant ? std::optional<QDateTime>(instant->toUtc()) : std::nullopt);
    }
    default:
      return {};
  }
}

// Only horizontal display headers are given; the vertical header is hidden by the overview anyway.
QVariant DocumentSyncOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const AppLocalizations& l10n = texts_();
  switch (section) {
    case kOverviewDocument:
      return localizedText(l10n, QStringLiteral("Dokument"), QStringLiteral("Document"), QStringLiteral("Document"),
                           QStringLiteral("Document"));
    case kOverviewStatus:
      return localizedText(l10n, QStringLiteral("Status"), QStringLiteral("Status"), QStringLiteral("Status"),
                           QStringLiteral("Status"));
    case kOverviewLocal:
      return localizedText(l10n, QStringLiteral("Lokal geändert"), QStringLiteral("Locally modified"),
                           QStringLiteral("Locally modified"), QStringLiteral("Locally modified"));
    case kOverviewServer:
      return localizedText(l10n, QStringLiteral("Server geändert"), QStringLiteral("Modified on server"),
                           QStringLiteral("Modified on server"), QStringLiteral("Modified on server"));
    default:
      return {};
  }
}

DocumentSyncOverview::DocumentSyncOverview(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies)) {
  setObjectName(QStringLiteral("documentSyncOverview"));
  const AppLocalizations& l10n = deps_.texts();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(12);

  // Pills wrap to a second run rather than widen the dialog.
  auto* pillsRow = new FlowLayout(nullptr, 8, 8);
  // The order of these pills must match the counts array in updateSummary(), which fills them by
  // index: synced, local newer, server newer, conflict.
  const QList<std::pair<QString, DocumentSyncState>> pills = {
      {localizedText(l10n, QStringLiteral("Synchron"), QStringLiteral("Synchronized"), QStringLiteral("Synchronized"),
                     QStringLiteral("Synchronized")),
       DocumentSyncState::synced},
      {localizedText(l10n, QStringLiteral("Lokal geändert"), QStringLiteral("Locally modified"),
                     QStringLiteral("Locally modified"), QStringLiteral("Locally modified")),
       DocumentSyncState::localNewer},
      {localizedText(l10n, QStringLiteral("Server neuer"), QStringLiteral("Server is newer"),
                     QStringLiteral("Server is newer"), QStringLiteral("Server is newer")),
       DocumentSyncState::serverNewer},
      {localizedText(l10n, QStringLiteral("Konflikte"), QStringLiteral("Conflicts"), QStringLiteral("Conflicts"),
                     QStringLiteral("Conflicts")),
       DocumentSyncState::conflict}};
  for (const auto& [label, state] : pills) {
    auto* pill = new QLabel(this);
    // The object name carries the state's integer value, so each pill can be found by name.
    pill->setObjectName(QStringLiteral("syncPill%1").arg(static_cast<int>(state)));
    // The bare label is kept as a property so updateSummary() can rebuild "label: count" without
    // parsing the shown text.
    pill->setProperty("pillLabel", label);
    const QColor color = overviewStateColor(state);
    pill->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; color: %1; border-radius: 11px; padding: 2px 10px; }")
                            .arg(color.name()));
    pill->setText(label + QStringLiteral(": 0"));
    pills_.push_back(pill);
    pillsRow->addWidget(pill);
  }
  column->addLayout(pillsRow);

  // The model gets its own copy of the text provider and is parented to the widget, so it lives as
  // long as the overview.
  model_ = new DocumentSyncOverviewModel(deps_.texts, this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("syncOverviewTable"));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->setShowGrid(false);
  table_->setAlternatingRowColors(true);
  // State and dates as wide as their texts (a handful of rows), the document name takes the rest
  // and is elided when it must be.
  table_->horizontalHeader()->setSectionResizeMode(kOverviewDocument, QHeaderView::Stretch);
  for (int c = kOverviewStatus; c < kOverviewColumns; ++c) {
    table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Connected after setModel(), because setModel() gives the view a new selection model; an
  // earlier connection would be to the old one.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });

  empty_ = new QLabel(localizedText(l10n, QStringLiteral("Keine Dokumente in Arbeit."), QStringLiteral("No documents in progress."),
                                    QStringLiteral("No documents in progress."), QStringLiteral("No documents in progress.")),
                      this);
  empty_->setObjectName(QStringLiteral("syncOverviewEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  error_ = new LoadFailurePanel(this);
  error_->setObjectName(QStringLiteral("syncOverviewError"));
  error_->setTexts(localizedText(l10n, QStringLiteral("Dokumente in Arbeit konnten nicht geladen werden."),
                                 QStringLiteral("Documents in progress could not be loaded."),
                                 QStringLiteral("Documents in progress could not be loaded."),
                                 QStringLiteral("Documents in progress could not be loaded.")),
                   localizedText(l10n, QStringLiteral("Erneut versuchen"), QStringLiteral("Retry"),
                                 QStringLiteral("Réessayer"), QStringLiteral("Riprova")));
  // The reload task is not awaited; it runs on by itself and switches the stack when its load
  // ends.
  connect(error_, &LoadFailurePanel::retryRequested, this, [this] {
    auto task = reload();
    (void)task;
  });
  // Three pages: the table, the empty label and the error panel; reload() picks the current one.
  stack_ = new QStackedWidget(this);
  stack_->addWidget(table_);
  stack_->addWidget(empty_);
  stack_->addWidget(error_);
  column->addWidget(stack_, 1);

  // The row actions on one line, the state's actions on the next: both fit the dialog's width.
  auto* rowActions = new QHBoxLayout();
  rowActions->setSpacing(8);
  auto* stateActions = new QHBoxLayout();
  stateActions->setSpacing(8);
  // The first string fills the first slot of localizedText and the second fills the other three.
  auto text = [&](const char* de, const char* en) {
    return localizedText(l10n, QString::fromUtf8(de), QString::fromUtf8(en), QString::fromUtf8(en), QString::fromUtf8(en));
  };
  open_ = createTonalButton(text("Öffnen", "Open"), this);
  open_->setObjectName(QStringLiteral("syncOpen"));
  finish_ = createTextButton(text("Arbeit beenden", "Finish work"), this);
  finish_->setObjectName(QStringLiteral("syncFinish"));
  reveal_ = createTextButton(text("Im Finder zeigen", "Show in Finder"), this);
  reveal_->setObjectName(QStringLiteral("syncReveal"));
  useServer_ = createOutlinedButton(text("Server übernehmen", "Use server version"), this);
  useServer_->setObjectName(QStringLiteral("syncUseServer"));
  uploadLocal_ = createFilledButton(text("Lokal hochladen", "Upload local version"), this);
  uploadLocal_->setObjectName(QStringLiteral("syncUploadLocal"));
  upToDate_ = new QLabel(text("Aktuell", "Up to date"), this);
  upToDate_->setObjectName(QStringLiteral("syncUpToDate"));
  for (QWidget* w : {static_cast<QWidget*>(open_), static_cast<QWidget*>(finish_), static_cast<QWidget*>(reveal_)}) {
    rowActions->addWidget(w);
  }
  rowActions->addStretch(1);
  stateActions->addStretch(1);
  stateActions->addWidget(upToDate_);
  stateActions->addWidget(useServer_);
  stateActions->addWidget(uploadLocal_);
  column->addLayout(rowActions);
  column->addLayout(stateActions);

  connect(open_, &QPushButton::clicked, this, [this] { openSelected(); });
  connect(finish_, &QPushButton::clicked, this, [this] { finishSelected(); });
  connect(reveal_, &QPushButton::clicked, this, [this] { revealSelected(); });
  connect(useServer_, &QPushButton::clicked, this, [this] { syncSelected(DocumentConflictChoice::useServer); });
  connect(uploadLocal_, &QPushButton::clicked, this, [this] { syncSelected(DocumentConflictChoice::uploadLocal); });
  // No row is selected yet, so the row actions start disabled and the sync buttons start visible
  // but disabled.
  updateActions();
}

// The size hint is at least 760 by 420.
QSize DocumentSyncOverview::sizeHint() const {
  // As wide as a dialog allows; the layout itself needs far less.
  return QWidget::sizeHint().expandedTo(QSize(760, 420));
}

// Looks buttons up by the object names set in the constructor, such as "syncOpen"; an unknown name
// gives null.
QPushButton* DocumentSyncOverview::actionButton(const QString& objectName) const {
  return findChild<QPushButton*>(objectName);
}

// Returns a copy of the first selected row's item, so it stays valid across awaits even if the
// model is reset meanwhile.
std::optional<DocumentSyncItem> DocumentSyncOverview::selectedItem() const {
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  const int row = rows.front().row();
  if (row < 0 || row >= static_cast<int>(model_->items().size())) return std::nullopt;
  return model_->items()[static_cast<size_t>(row)];
}

// Does nothing when the document is no longer in the list.
void DocumentSyncOverview::selectDocument(int64_t documentId) {
  if (const auto row = model_->rowOf(documentId)) table_->selectRow(*row);
}

// Synced is derived by subtraction, e.g. ten items with two conflicts, one server-newer and three
// local-newer give four synced.
void DocumentSyncOverview::updateSummary(const DocumentSyncStatus& status) {
  const int synced = static_cast<int>(status.items.size()) - status.conflictCount - status.serverNewerCount -
                     status.localNewerCount;
  // Indexed like pills_, which the constructor builds in this same order.
  const int counts[] = {synced, status.localNewerCount, status.serverNewerCount, status.conflictCount};
  for (int i = 0; i < pills_.size(); ++i) {
    pills_[i]->setText(pills_[i]->property("pillLabel").toString() + QStringLiteral(": ") + QString::number(counts[i]));
  }
}

void DocumentSyncOverview::updateActions() {
  const auto item = selectedItem();
  // While busy_ is set, every action is disabled even with a row selected.
  const bool has = item.has_value() && !busy_;
  open_->setEnabled(has);
  finish_->setEnabled(has);
  reveal_->setEnabled(has);
  // Synced rows show only the "up to date" label; with no selection or an unsynced row the two
  // sync buttons show instead.
  const bool synced = item && item->state == DocumentSyncState::synced;
  upToDate_->setVisible(item && synced);
  useServer_->setVisible(!item || !synced);
  uploadLocal_->setVisible(!item || !synced);
  // Syncing needs a server record, so a copy without one keeps both sync buttons visible but
  // disabled.
  useServer_->setEnabled(has && !synced && item->document.has_value());
  uploadLocal_->setEnabled(has && !synced && item->document.has_value());
}

QCoro::Task<void> DocumentSyncOverview::reload(std::optional<int64_t> selectDocumentId) {
  QPointer<DocumentSyncOverview> self(this);
  // An explicit id wins; otherwise the current row's document is kept selected across the reload.
  if (!selectDocumentId) {
    if (const auto current = selectedItem()) selectDocumentId = current->documentId;
  }
  // The overview may be gone when the load ends (its scope ended): nothing of it is read after.
  const int64_t tenantId = deps_.tenantId;
  std::optional<DocumentSyncStatus> status;
  try {
    // Any exception from the loader is logged and leaves status empty, which shows the error page
    // below.
    status = co_await deps_.load();
  } catch (...) {
    AppLogger::error(QStringLiteral("showDocumentSyncOverviewDialog failed"),
                     {.data = {{QStringLiteral("tenantId"), QVariant::fromValue<qint64>(tenantId)}},
                      .source = QStringLiteral("DocumentSyncOverview")});
  }
  if (!self) co_return;
  // On failure the old rows stay in the model; only the error page is shown, and reloaded is still
  // emitted so listeners always learn the load ended.
  if (!status) {
    stack_->setCurrentWidget(error_);
    emit reloaded();
    co_return;
  }
  // The status is copied before sorting, so the loaded value itself keeps its own order.
  std::vector<DocumentSyncItem> items = status->items;
  DocumentSyncStatusBuilder::sortForOverview(items);
  model_->setItems(std::move(items));
  updateSummary(*status);
  stack_->setCurrentWidget(model_->rowCount() == 0 ? static_cast<QWidget*>(empty_) : static_cast<QWidget*>(table_));
  if (selectDocumentId) selectDocument(*selectDocumentId);
  // When the wanted document is gone, or nothing was selected, the first row is selected so the
  // actions have a target.
  if (!selectedItem() && model_->rowCount() > 0) table_->selectRow(0);
  updateActions();
  emit reloaded();
}

// The shared pointer is copied so the actions object outlives the await even if the overview is
// destroyed.
QCoro::Task<void> DocumentSyncOverview::openSelected() {
  QPointer<DocumentSyncOverview> self(this);
  const auto item = selectedItem();
  if (!item || !deps_.actions) co_return;
  auto actions = deps_.actions;
  co_await actions->openSyncItemForEdit(*item);
}

QCoro::Task<void> DocumentSyncOverview::revealSelected() {
  const auto item = selectedItem();
  if (!item || !deps_.actions) co_return;
  // A copy without a server record gets a default model; the id and tenant are always taken from
  // the sync item so the local location can be found.
  DocumentModel document = item->document.value_or(DocumentModel{});
  document.id = item->documentId;
  document.documentTenantId = item->tenantId;
  auto actions = deps_.actions;
  co_await actions->openLocalDocumentLocation(document);
}

QCoro::Task<void> DocumentSyncOverview::finishSelected() {
  QPointer<DocumentSyncOverview> self(this);
  const auto item = selectedItem();
  if (!item || !deps_.actions || busy_) co_return;
  auto actions = deps_.actions;
  auto choices = deps_.choices;
  // The copy may have changed since the list was loaded (an upload put off, say): decide from disk.
  auto deciding = actions->currentState(*item);
  const DocumentSyncState state = co_await std::move(deciding);
  if (!self) co_return;
  // Only an unsynced copy asks for confirmation, and only when choices are given; without choices
  // the work is finished unasked.
  if (state != DocumentSyncState::synced && choices) {
    // The item is passed with the fresh state, so the dialog speaks of the state just read.
    const bool confirmed = co_await choices->confirmFinishWork(item->withState(state));
    if (!self || !confirmed) co_return;
  }
  // busy_ is set only after confirmation, so the buttons stay usable while the dialog is open and
  // are blocked during the finish itself.
  busy_ = true;
  updateActions();
  // The widget may be gone when this ends; the check below then returns before any member is
  // touched.
  co_await actions->finishLocalDocumentWork(item->documentId, item->tenantId);
  if (!self) co_return;
  busy_ = false;
  co_await reload();
}

QCoro::Task<void> DocumentSyncOverview::syncSelected(DocumentConflictChoice choice) {
  QPointer<DocumentSyncOverview> self(this);
  const auto item = selectedItem();
  if (!item || !deps_.actions || busy_) co_return;
  auto actions = deps_.actions;
  auto choices = deps_.choices;
  // Without choices the sync runs without asking.
  if (choices) {
    const bool confirmed = co_await choices->confirmSync(*item, choice);
    if (!self || !confirmed) co_return;
  }
  busy_ = true;
  updateActions();
  const DocumentSyncResult result = co_await actions->resolveConflict(*item, choice);
  if (!self) co_return;
  busy_ = false;
  // The failure is reported only when choices exist; the reload follows in either case.
  if (result == DocumentSyncResult::failed && choices) {
    // Named first: g++ 12 destroys the temporaries of a conditional inside a co_await too early.
    const QString name =
        item->document ? item->document->displayName() : QFileInfo(item->localFile).fileName();
    auto showing = choices->showSyncFailed(name);
    co_await std::move(showing);
    if (!self) co_return;
  }
  // Reloads keeping this document selected, since sorting may move its row once its state changes.
  co_await reload(item->documentId);
}

// Each dialog builds a fresh overview from the given dependencies.
QCoro::Task<void> showDocumentSyncOverviewDialog(QWidget* context, DocumentSyncOverview::Dependencies dependencies) {
  const QString title = localizedText(dependencies.texts(), QStringLiteral("In Arbeit"), QStringLiteral("In progress"),
                                      QStringLiteral("En cours"), QStringLiteral("In elaborazione"));
  AppDialogOptions options;
  options.title = title;
  // The dependencies are copied into the content callback, so the overview does not depend on this
  // coroutine's frame.
  auto content = [dependencies](AppDialog& dialog) -> QWidget* {
    auto* overview = new DocumentSyncOverview(dependencies, &dialog);
    overview->setMinimumHeight(420);
    // The load is started without awaiting, so the dialog opens at once and fills in when the load
    // ends.
    overview->reload();
    return overview;
  };
  co_await showAppDialog(context, content, options);
}

}  // namespace velmora
