/*
 * The folder-rights panel for one folder of a tenant. Two table models, one for users and one for
 * roles, show a FolderRightsState as a name column, check-box columns and, for users, a tenant
 * column. The widget stacks a message page, the grids with three save buttons, and a load-failure
 * panel. A binding reruns refresh whenever the localizations, the folder-rights state or the
 * actions' running flag change; refresh picks the page and hands the state to both models. A tick
 * goes from setData to a toggle callback that asks the state to replace the row's rights, and the
 * buttons confirm, run a save through the actions provider and report the outcome on the app
 * message bus.
 */
#include "modules/documents/presentation/folder_rights/folder_rights_content.h"

#include "platform/state/scope_handle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/documents/state/folder_rights_provider.h"
#include "platform/state/provider_container.h"
#include "shared/components/app_buttons.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// Falls back to the German text while no localizations have been handed over (before the first
// setTexts), so headers show something before the first refresh.
QString say(const AppLocalizations* l10n, const char* de, const char* en, const char* fr, const char* it) {
  if (!l10n) return QString::fromUtf8(de);
  return localizedText(*l10n, de, en, fr, it);
}

// Shared by the check in toggleUser, the state's answer to replaceUserRights and the
// lastAdminRequired apply status, so all three show the same words.
QString lastAdminText(const AppLocalizations& l10n) {
  return localizedText(l10n, "Mindestens eine Person muss Adminrechte behalten.",
                       "At least one person must retain administrator rights.",
                       "Au moins une personne doit conserver les droits d’administration.",
                       "Almeno una persona deve mantenere i diritti di amministratore.");
}

}  // namespace

// ---- grid model ----

FolderRightsGridModel::FolderRightsGridModel(Kind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind) {}

// Keeps only the pointer and re-announces every header, so the view reads the headers again in the
// new language.
void FolderRightsGridModel::setTexts(const AppLocalizations* l10n) {
  l10n_ = l10n;
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// The row keys in order: user ids for the users grid, profile ids for the roles grid. setState
// compares them to decide between a repaint and a reset.
std::vector<int64_t> FolderRightsGridModel::idsOf(const FolderRightsState& state) const {
  std::vector<int64_t> ids;
  if (kind_ == Kind::users)
    for (const auto& user : state.users()) ids.push_back(user.userId);
  else
    for (const auto& role : state.roles()) ids.push_back(role.profileId);
  return ids;
}

void FolderRightsGridModel::setState(const FolderRightsState& state) {
  // The same rows keep the view's current cell (keyboard position); other rows start afresh.
  if (idsOf(state) == idsOf(state_)) {
    // Same ids in the same order means only values changed. One dataChanged over the whole table
    // repaints boxes and backgrounds.
    state_ = state;
    // Guarded because with no rows index(-1, …) would give an invalid range.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return;
  }
  // A reset drops the view's current cell and selection, for example when a user is added or the
  // rows come back in another order.
  beginResetModel();
  state_ = state;
  endResetModel();
}

// Maps a column to the right its box edits: 1 read, 2 write, 3 admin (users only). The name
// column, the users' tenant column 4 and anything else give none. flags, setData and makeGrid all
// rely on this mapping.
std::optional<FolderRightsColumn> FolderRightsGridModel::boxColumn(int column) const {
  switch (column) {
    case 1:
      return FolderRightsColumn::read;
    case 2:
      return FolderRightsColumn::write;
    case 3:
      if (kind_ == Kind::users) return FolderRightsColumn::admin;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

int FolderRightsGridModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no index has children.
  if (parent.isValid()) return 0;
  return static_cast<int>(kind_ == Kind::users ? state_.users().size() : state_.roles().size());
}

int FolderRightsGridModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Users: name, read, write, admin, tenant. Roles: name, read, write. This must agree with
  // boxColumn, data and headerData.
  return kind_ == Kind::users ? 5 : 3;
}

QVariant FolderRightsGridModel::data(const QModelIndex& index, int role) const {
  // Bounds the row against the current state, so a stale index from before a shrink returns
  // nothing.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int column = index.column();
  // First gathers the row's dirty flag, key and either a text or a box value for the column; the
  // switch then picks what the asked role needs.
  bool dirty = false;
  QString text;
  std::optional<bool> box;
  int64_t id = 0;
  if (kind_ == Kind::users) {
    const DocumentFolderUserRights& user = state_.users()[static_cast<size_t>(index.row())];
    dirty = state_.isUserDirty(user);
    id = user.userId;
    if (column == 0) text = user.userName;
    if (column == 1) box = user.folderRightsRead;
    if (column == 2) box = user.folderRightsWrite;
    if (column == 3) box = user.folderRightsAdmin;
    if (column == 4) text = user.mandant;
  } else {
    const DocumentFolderRoleRights& entry = state_.roles()[static_cast<size_t>(index.row())];
    dirty = state_.isRoleDirty(entry);
    id = entry.profileId;
    if (column == 0) text = entry.roleName;
    if (column == 1) box = entry.folderRightsRead;
    if (column == 2) box = entry.folderRightsWrite;
  }
  switch (role) {
    case Qt::DisplayRole:
      // A box cell shows only its check state, no text.
      if (box) return {};
      return shownServerText(text);
    case Qt::ToolTipRole:
      // Cells with empty text get no tooltip.
      if (box || text.isEmpty()) return {};
      return serverToolTip(text);
    case Qt::CheckStateRole:
      if (!box) return {};
      return *box ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      return box ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // Dirty rows are tinted with tertiaryContainer at 0.35 alpha. Other rows use surface with
    // alternating alpha, e.g. row 0 at 0.96 and row 1 at 0.99.
    case Qt::BackgroundRole: {
      const auto& scheme = currentTheme().colorScheme;
      QColor color = dirty ? scheme.tertiaryContainer : scheme.surface;
      color.setAlphaF(dirty ? 0.35f : (index.row() % 2 == 0 ? 0.96f : 0.99f));
      return color;
    }
    case Qt::UserRole:
      return QVariant::fromValue(id);  // the hidden key of the row
    default:
      return {};
  }
}

// Never stores anything itself and always returns false. A valid box tick is only forwarded to the
// toggle callback as (row, right, ticked).
bool FolderRightsGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const std::optional<FolderRightsColumn> column = boxColumn(index.column());
  // Only check-state edits on box columns, with a toggle set and a value, go on. An edit of the
  // name column, for instance, returns false at once.
  if (role != Qt::CheckStateRole || !column || !toggle_ || !value.isValid()) return false;
  // Only Qt::Checked counts as ticked; a partially checked value counts as unticked.
  const bool ticked = static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked;
  // The state decides: the box shows the change once the state has taken it.
  toggle_(index.row(), *column, ticked);
  // The view sees no change here. Once the state has taken the toggle, refresh calls setState and
  // the box redraws.
  return false;
}

// Every valid cell is enabled and selectable. Only box columns are user-checkable, and makeGrid's
// NoEditTriggers keeps text cells from being edited.
Qt::ItemFlags FolderRightsGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (boxColumn(index.column())) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

// Only horizontal display texts are given. The admin header is the same in every language.
QVariant FolderRightsGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (kind_ == Kind::users) {
    switch (section) {
      case 0:
        return say(l10n_, "Benutzer", "Users", "Utilisateurs", "Utenti");
      case 1:
        return say(l10n_, "Lesen", "Read", "Lecture", "Lettura");
      case 2:
        return say(l10n_, "Schreiben", "Write", "Écriture", "Scrittura");
      case 3:
        return QStringLiteral("Admin");
      case 4:
        return say(l10n_, "Mandant", "Tenant", "Mandant", "Mandante");
      default:
        return {};
    }
  }
  switch (section) {
    case 0:
      return say(l10n_, "Rolle", "Role", "Rôle", "Ruolo");
    case 1:
      return say(l10n_, "Lesen", "Read", "Lecture", "Lettura");
    case 2:
      return say(l10n_, "Schreiben", "Write", "Écriture", "Scrittura");
    default:
      return {};
  }
}

// ---- content ----

namespace {

// Sets up a table for one model: single-cell selection, no editors, a hidden row header and fixed
// 28-pixel rows.
QTableView* makeGrid(FolderRightsGridModel* model, QWidget* parent) {
  auto* grid = new QTableView(parent);
  grid->setModel(model);
  grid->setShowGrid(true);
  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setTextElideMode(Qt::ElideRight);
  grid->setWordWrap(false);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(28);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  QHeaderView* header = grid->horizontalHeader();
  header->setMinimumSectionSize(60);
  header->setStretchLastSection(false);
  // The names take what is left; the check box columns and the parish as wide as their texts, so a
  // parish's name shows whole.
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  // In both grids this covers every column after the name. The roles' columns 1 and 2 are box
  // columns, and for users the tenant column 4 is included as well.
  for (int column = 1; column < model->columnCount(); ++column) {
    if (model->boxColumn(column) || model->kind() == FolderRightsGridModel::Kind::users)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  grid->setMinimumHeight(180);
  grid->setFocusPolicy(Qt::StrongFocus);
  return grid;
}

}  // namespace

// The stack's pages are added in a fixed order: message at 0, grids at 1, failure at 2. refresh
// selects the grid page by index 1, so this order matters. The binding calls refresh when a
// watched provider changes.
FolderRightsContent::FolderRightsContent(platform::ProviderContainer* container, int64_t tenantId,
                                         int64_t folderId, QWidget* parent)
    : QWidget(parent),
      container_(container),
      key_{tenantId, folderId},
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("folderRightsContent"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_);

  // Shown with an ellipsis while the rights are still loading.
  message_ = makeMessagePage(stack_, QStringLiteral("folderRightsMessage"));
  message_->setMinimumHeight(120);
  stack_->addWidget(message_);

  auto* page = new QWidget(stack_);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(8);
  // The buttons start without text; refresh sets their texts, counts and tooltips in the current
  // language.
  overwrite_ = createOutlinedButton(QString(), page);
  overwrite_->setObjectName(QStringLiteral("folderRightsOverwrite"));
  propagate_ = createTonalButton(QString(), page);
  propagate_->setObjectName(QStringLiteral("folderRightsPropagate"));
  save_ = createFilledButton(QString(), page);
  save_->setObjectName(QStringLiteral("folderRightsSave"));
  for (QPushButton* button : {overwrite_, propagate_, save_}) {
    button->setAutoDefault(false);  // Enter in a grid never saves
    buttons->addWidget(button, 1);
  }
  column->addLayout(buttons);

  users_ = new FolderRightsGridModel(FolderRightsGridModel::Kind::users, this);
  roles_ = new FolderRightsGridModel(FolderRightsGridModel::Kind::roles, this);
  // Callbacks and coroutines check this guarded pointer because the widget can be destroyed while
  // a dialog is open or a save runs.
  QPointer<FolderRightsContent> self(this);
  // toggleUser may wait for a confirmation dialog. Its task is kept only long enough to be
  // dropped; the grid does not wait for it.
  users_->setToggle([self](int row, FolderRightsColumn column, bool ticked) {
    if (!self) return;
    auto task = self->toggleUser(row, column, ticked);
    (void)task;
  });
  // Role toggles never ask anything, so toggleRole is a plain call.
  roles_->setToggle([self](int row, FolderRightsColumn column, bool ticked) {
    if (self) self->toggleRole(row, column, ticked);
  });
  tabs_ = new QTabWidget(page);
  tabs_->setObjectName(QStringLiteral("folderRightsTabs"));
  tabs_->setDocumentMode(false);
  userGrid_ = makeGrid(users_, tabs_);
  userGrid_->setObjectName(QStringLiteral("folderRightsUserGrid"));
  roleGrid_ = makeGrid(roles_, tabs_);
  roleGrid_->setObjectName(QStringLiteral("folderRightsRoleGrid"));
  tabs_->addTab(userGrid_, QString());
  tabs_->addTab(roleGrid_, QString());
  column->addWidget(tabs_, 1);
  stack_->addWidget(page);
  failure_ = new LoadFailurePanel(stack_);
  failure_->setObjectName(QStringLiteral("folderRightsFailure"));
  failure_->setMinimumHeight(120);
  stack_->addWidget(failure_);
  // A retry invalidates the folder-rights provider so it loads again, and the binding then reruns
  // refresh. The queued connection runs this from the event loop, after the panel's signal has
  // returned.
  connect(
      failure_, &LoadFailurePanel::retryRequested, this,
      [this] { container_->invalidate(folderRightsProvider(key_)); }, Qt::QueuedConnection);

  // Each button opens its own confirmation through confirmAndSave with its apply kind.
  connect(overwrite_, &QPushButton::clicked, this, [self] {
    if (!self) return;
    auto task = self->confirmAndSave(ApplyKind::overwrite);
    (void)task;
  });
  connect(propagate_, &QPushButton::clicked, this, [self] {
    if (!self) return;
    auto task = self->confirmAndSave(ApplyKind::propagate);
    (void)task;
  });
  connect(save_, &QPushButton::clicked, this, [self] {
    if (!self) return;
    auto task = self->confirmAndSave(ApplyKind::save);
    (void)task;
  });
  // The first refresh comes last, once every widget it touches exists.
  binding_.rebuild();
}

// Reads the localizations once without watching; used inside handlers and coroutines, not in
// refresh.
const AppLocalizations& FolderRightsContent::texts() const {
  return *container_->read(appLocalizationsProvider);
}

// The value refresh last computed; false while loading or after a load failure.
bool FolderRightsContent::hasChanges() const {
  return hasChanges_;
}

void FolderRightsContent::refresh() {
  const auto l10nPtr = binding_.watch(appLocalizationsProvider);
  const AppLocalizations& l10n = *l10nPtr;
  // Watching subscribes the binding, so a change of the state or of the running flag reruns
  // refresh.
  const auto state = binding_.watch(folderRightsProvider(key_));
  const bool running = binding_.watch(folderRightsActionsProvider(key_));
  const FolderRightsState* value = state.valueOrNull();
  hasChanges_ = value && value->hasChanges();
  // The failure page appears only when there is no value at all. An error that still carries a
  // value keeps showing the grids.
  if (!value && state.hasError()) {
    failure_->setTexts(localizedText(l10n, "Die Ordnerrechte konnten nicht geladen werden.",
                                     "The folder permissions could not be loaded.",
                                     "Les autorisations du dossier n’ont pas pu être chargées.",
                                     "Non è stato possibile caricare le autorizzazioni della cartella."),
                       localizedText(l10n, "Erneut versuchen", "Retry", "Réessayer", "Riprova"));
    stack_->setCurrentWidget(failure_);
    return;
  }
  // No value and no error means the load is still running.
  if (!value) {
    stack_->setCurrentWidget(message_);
    message_->setText(QStringLiteral("…"));
    return;
  }
  stack_->setCurrentIndex(1);
  // The dirty count is shown in parentheses, e.g. 3 gives "Save (3)". Overwrite shows no count.
  const int n = value->dirtyCount();
  const QString count = QStringLiteral(" (%1)").arg(n);
  overwrite_->setText(localizedText(l10n, "Überschreiben", "Overwrite", "Écraser", "Sovrascrivi"));
  propagate_->setText(localizedText(l10n, "Weitergeben", "Propagate", "Propager", "Propaga") + count);
  save_->setText(localizedText(l10n, "Speichern", "Save", "Enregistrer", "Salva") + count);
  overwrite_->setToolTip(localizedText(
      l10n, "Speichert die Rechte dieses Ordners und ersetzt damit die Berechtigungen aller Unterordner.",
      "Saves the permissions for this folder and replaces the permissions of all subfolders with them.",
      "Enregistre les autorisations de ce dossier et remplace ainsi celles de tous les sous-dossiers.",
      "Salva le autorizzazioni di questa cartella e sostituisce con esse le autorizzazioni di tutte le "
      "sottocartelle."));
  propagate_->setToolTip(localizedText(
      l10n,
      "Speichert die Änderungen für diesen Ordner und gibt die Rechte der geänderten Benutzer und Rollen an "
      "die "
      "Unterordner weiter.",
      "Saves the changes for this folder and propagates the permissions of changed users and roles to the "
      "subfolders.",
      "Enregistre les modifications de ce dossier et propage aux sous-dossiers les droits des utilisateurs "
      "et "
      "rôles modifiés.",
      "Salva le modifiche per questa cartella e propaga alle sottocartelle le autorizzazioni degli utenti e "
      "dei "
      "ruoli modificati."));
  save_->setToolTip(localizedText(
      l10n, "Speichert die Änderungen nur für diesen Ordner. Unterordner bleiben unverändert.",
      "Saves the changes only for this folder. Subfolders remain unchanged.",
      "Enregistre les modifications uniquement pour ce dossier. Les sous-dossiers restent inchangés.",
      "Salva le modifiche solo per questa cartella. Le sottocartelle rimangono invariate."));
  // While an action runs, all three buttons are off. Propagate and save also need at least one
  // change, while overwrite stays available with none.
  overwrite_->setEnabled(!running);
  propagate_->setEnabled(!running && n > 0);
  save_->setEnabled(!running && n > 0);
  tabs_->setTabText(0, localizedText(l10n, "Benutzer", "Users", "Utilisateurs", "Utenti"));
  tabs_->setTabText(1, localizedText(l10n, "Rollen", "Roles", "Rôles", "Ruoli"));
  // Texts go first so the headers are current when the rows are set.
  users_->setTexts(&l10n);
  roles_->setTexts(&l10n);
  users_->setState(*value);
  roles_->setState(*value);
}

// Copies the container and key into locals because `this` may be gone after the dialog's co_await.
// Order: read the state, bound the row, compute the toggle, validate, confirm if the user removes
// their own admin right, then replace.
QCoro::Task<void> FolderRightsContent::toggleUser(int row, FolderRightsColumn column, bool ticked) {
  platform::ProviderContainer* container = container_;
  const DocumentStoreKey key = key_;
  const auto value = container->read(folderRightsProvider(key));
  const FolderRightsState* state = value.valueOrNull();
  if (!state || row < 0 || row >= static_cast<int>(state->users().size())) co_return;
  // A copy, since the state can change while the confirmation dialog is open.
  const DocumentFolderUserRights user = state->users()[static_cast<size_t>(row)];
  const DocumentFolderUserRights updated = folderRightsUserToggled(user, column, ticked);
  // A tick that changes nothing, such as ticking an already ticked box, ends here.
  if (updated == user) co_return;
  const AppLocalizations& l10n = texts();
  AppMessageBus& bus = container->notifier(appMessageBusProvider);
  const FolderRightsUserUpdateValidation validation = state->validateUserUpdate(updated);
  // Removing the last admin is refused at once with a six-second error message.
  if (validation == FolderRightsUserUpdateValidation::lastAdminRequired) {
    bus.error(lastAdminText(l10n), std::chrono::seconds(6), std::nullopt, std::nullopt, nullptr, false);
    co_return;
  }
  // Any other invalid result is dropped without a message.
  if (validation != FolderRightsUserUpdateValidation::valid) co_return;
  const auto session = container->read(sessionManagerProvider);
  // True only when a session exists, the row is the signed-in user, and that user's admin tick
  // goes from set to cleared.
  const bool ownAdminRemoved = session.valueOrNull() && session.valueOrNull()->userId == user.userId &&
                               user.folderRightsAdmin && !updated.folderRightsAdmin;
  if (ownAdminRemoved) {
    // The guard is checked after the dialog; if the widget was destroyed meanwhile, nothing is
    // changed.
    const platform::ScopeGuard<FolderRightsContent> scope(container, this);
    const QString title = localizedText(
        l10n, "Eigene Adminrechte entfernen?", "Remove your own administrator rights?",
        "Supprimer vos propres droits d’administration ?", "Rimuovere i propri diritti di amministratore?");
    const QString message = localizedText(
        l10n, "Du verlierst dadurch die Verwaltung dieser Ordnerberechtigungen. Möchtest du fortfahren?",
        "You will lose access to managing these folder permissions. Do you want to continue?",
        "Vous ne pourrez plus gérer les autorisations de ce dossier. Voulez-vous continuer ?",
        "Non potrai più gestire le autorizzazioni di questa cartella. Vuoi continuare?");
    const QString cancel = localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
    const QString confirm = localizedText(l10n, "Weiter", "Continue", "Continuer", "Continua");
    const bool yes = co_await showConfirmationDialog(this, title, message, cancel, confirm);
    if (!scope || !yes) co_return;
  }
  // replaceUserRights checks again against the state as it is now, because it may have changed
  // while the dialog was open.
  try {
    const FolderRightsUserUpdateValidation answer =
        container->notifier(folderRightsProvider(key)).replaceUserRights(updated);
    if (answer == FolderRightsUserUpdateValidation::lastAdminRequired)
      container->notifier(appMessageBusProvider)
          .error(lastAdminText(texts()), std::chrono::seconds(6), std::nullopt, std::nullopt, nullptr, false);
  } catch (...) {
    // The rights went away while the question was open.
  }
}

// Roles get no last-admin check and no dialog here, so the toggled role replaces the old one right
// away.
void FolderRightsContent::toggleRole(int row, FolderRightsColumn column, bool ticked) {
  const auto value = container_->read(folderRightsProvider(key_));
  const FolderRightsState* state = value.valueOrNull();
  if (!state || row < 0 || row >= static_cast<int>(state->roles().size())) return;
  const DocumentFolderRoleRights& role = state->roles()[static_cast<size_t>(row)];
  container_->notifier(folderRightsProvider(key_))
      .replaceRoleRights(folderRightsRoleToggled(role, column, ticked));
}

// The dialog title depends on the kind, and the explanation reuses the button tooltip that refresh
// set. After a yes, save runs saveCurrentFolder, overwrite runs saveAndPropagate(true) and
// propagate runs saveAndPropagate(false).
QCoro::Task<void> FolderRightsContent::confirmAndSave(ApplyKind kind) {
  platform::ProviderContainer* container = container_;
  const DocumentStoreKey key = key_;
  const AppLocalizations& l10n = texts();
  QString title;
  QString explanation;
  switch (kind) {
    case ApplyKind::overwrite:
      title = localizedText(l10n, "Berechtigungen überschreiben?", "Overwrite permissions?",
                            "Écraser les autorisations ?", "Sovrascrivere le autorizzazioni?");
      explanation = overwrite_->toolTip();
      break;
    case ApplyKind::propagate:
      title = localizedText(l10n, "Berechtigungen weitergeben?", "Propagate permissions?",
                            "Propager les autorisations ?", "Propagare le autorizzazioni?");
      explanation = propagate_->toolTip();
      break;
    case ApplyKind::save:
      title = localizedText(l10n, "Berechtigungen speichern?", "Save permissions?",
                            "Enregistrer les autorisations ?", "Salvare le autorizzazioni?");
      explanation = save_->toolTip();
      break;
  }
  const QString cancel = localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
  const QString confirm = localizedText(l10n, "Speichern", "Save", "Enregistrer", "Salva");
  // The guard tells whether the widget survived the dialog and the save, and supplies the
  // container to use after them.
  const platform::ScopeGuard<FolderRightsContent> scope(container, this);
  // The outcome is told in the folder's parish only, not in one the user switched to meanwhile.
  const TenantMessages messages(container, key.tenantId);
  const bool yes = co_await showConfirmationDialog(this, title, explanation, cancel, confirm);
  if (!scope || !yes) co_return;
  // Reached only after a yes with the widget still alive; the running flag of these actions
  // disables the buttons in refresh.
  FolderRightsActions& actions = scope.container()->notifier(folderRightsActionsProvider(key));
  auto task = kind == ApplyKind::save ? actions.saveCurrentFolder()
                                      : actions.saveAndPropagate(kind == ApplyKind::overwrite);
  const FolderRightsApplyResult result = co_await std::move(task);
  // Null when the widget was destroyed while the save ran; the result is then not reported.
  FolderRightsContent* self = scope.get();
  // Overwrite and propagate both count as propagated, so their messages give the number of
  // subfolders.
  if (self && messages.shown()) self->publishResult(result, kind != ApplyKind::save);
}

// Turns an apply result into one six-second message on the bus: success or a warning when
// reloading failed, errors for failed saves, info when another save is already running.
void FolderRightsContent::publishResult(const FolderRightsApplyResult& result, bool propagated) {
  const AppLocalizations& l10n = texts();
  AppMessageBus& bus = container_->notifier(appMessageBusProvider);
  const auto seconds = std::chrono::seconds(6);
  // Used only in the propagated texts, e.g. 4 gives "… propagated to 4 subfolders."
  const QString n = QString::number(result.affectedChildren);
  const auto error = [&](const QString& text) {
    bus.error(text, seconds, std::nullopt, std::nullopt, nullptr, false);
  };
  // Starts with a space because it is appended to another sentence.
  const QString notReloaded =
      localizedText(l10n, " Der aktuelle Serverstand konnte nicht neu geladen werden.",
                    " The current server state could not be reloaded.",
                    " L’état actuel du serveur n’a pas pu être rechargé.",
                    " Non è stato possibile ricaricare lo stato corrente del server.");
  switch (result.status) {
    case FolderRightsApplyStatus::success:
      // Four success variants come from whether the save propagated and whether the reload
      // afterwards failed; a failed reload turns the message into a warning.
      if (propagated && result.reloadFailed) {
        bus.warning(localizedText(l10n, "Berechtigungen gespeichert und in ",
                                  "Permissions were saved and propagated to ",
                                  "Les autorisations ont été enregistrées et propagées à ",
                                  "Le autorizzazioni sono state salvate e propagate a ") +
                        n +
                        localizedText(l10n, " Unterordnern weitergegeben.", " subfolders.", " sous-dossiers.",
                                      " sottocartelle.") +
                        notReloaded,
                    seconds, false);
      } else if (result.reloadFailed) {
        bus.warning(
            localizedText(l10n, "Berechtigungen für diesen Ordner gespeichert.",
                          "Permissions saved for this folder.", "Autorisations enregistrées pour ce dossier.",
                          "Autorizzazioni salvate per questa cartella.") +
                notReloaded,
            seconds, false);
      } else if (propagated) {
        bus.success(
            localizedText(l10n, "Berechtigungen gespeichert und in ", "Permissions saved and propagated to ",
                          "Autorisations enregistrées et propagées à ",
                          "Autorizzazioni salvate e propagate a ") +
                n +
                localizedText(l10n, " Unterordnern weitergegeben.", " subfolders.", " sous-dossiers.",
                              " sottocartelle."),
            seconds);
      } else {
        bus.success(
            localizedText(l10n, "Berechtigungen für diesen Ordner gespeichert.",
                          "Permissions saved for this folder.", "Autorisations enregistrées pour ce dossier.",
                          "Autorizzazioni salvate per questa cartella."),
            seconds);
      }
      return;
    case FolderRightsApplyStatus::lastAdminRequired:
      error(lastAdminText(l10n));
      return;
    case FolderRightsApplyStatus::saveFailed: {
      const QString reloaded = localizedText(l10n, " Der aktuelle Serverstand wurde neu geladen.",
                                             " The current server state has been reloaded.",
                                             " L’état actuel du serveur a été rechargé.",
                                             " Lo stato corrente del server è stato ricaricato.");
      // A partial save always adds a note about the reload, either that it worked or that it
      // failed. A complete failure mentions the reload only when it failed.
      if (result.partiallySaved) {
        error(localizedText(l10n, "Ein Teil der Berechtigungen wurde gespeichert.",
                            "Some permissions were saved.", "Certaines autorisations ont été enregistrées.",
                            "Alcune autorizzazioni sono state salvate.") +
              (result.reloadFailed ? notReloaded : reloaded));
      } else {
        error(localizedText(l10n, "Die Berechtigungen konnten nicht gespeichert werden.",
                            "The permissions could not be saved.",
                            "Les autorisations n’ont pas pu être enregistrées.",
                            "Non è stato possibile salvare le autorizzazioni.") +
              (result.reloadFailed ? notReloaded : QString()));
      }
      return;
    }
    // The folder itself was saved; the error says the subfolders were not all reached, plus a note
    // if the reload failed.
    case FolderRightsApplyStatus::propagationFailed:
      error(localizedText(l10n,
                          "Die Ordnerberechtigungen wurden gespeichert, konnten aber nicht auf alle "
                          "Unterordner weitergegeben "
                          "werden.",
                          "The folder permissions were saved but could not be propagated to all subfolders.",
                          "Les autorisations du dossier ont été enregistrées, mais n’ont pas pu être "
                          "propagées à tous les "
                          "sous-dossiers.",
                          "Le autorizzazioni della cartella sono state salvate, ma non è stato possibile "
                          "propagarle a tutte le "
                          "sottocartelle.") +
            (result.reloadFailed ? notReloaded : QString()));
      return;
    // Another apply for this folder was already running, so only an info message is shown.
    case FolderRightsApplyStatus::alreadyInProgress:
      bus.info(localizedText(l10n, "In Arbeit", "In progress", "En cours", "In elaborazione"), seconds);
      return;
  }
}

}  // namespace velmora
