/*
 * Builds the key-management drawer: a header above a list of key-set tiles, a context menu for
 * each tile, and the coroutines its actions run. keyTileRows turns drawer state into rows,
 * KeyTileModel exposes them through custom roles, and KeyItemTile paints each tile only from those
 * roles. KeyManagementDrawer reruns refresh() through its binding whenever a watched provider
 * changes, and switches a stacked layout between busy, failure and content pages. Clicks, keys and
 * context menus reach chooseKey and openMenu through eventFilter. The key_drawer_handlers
 * coroutines read the active tenant once and check the provider scope again after every await
 * before touching state.
 */
#include "modules/key_management/presentation/drawer/key_management_drawer.h"

#include "platform/state/scope_handle.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/key_management/presentation/command_bar/key_management_command_bars.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "modules/key_management/presentation/key_management_view_support.h"
#include "modules/key_management/presentation/settings/key_configuration_dialog.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"
#include "shared/dialogs/confirmation_dialog.h"
#include "shared/dialogs/unsaved_changes_guard.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// Roles start above Qt::UserRole so they never collide with Qt's own roles; the delegate reads
// them back through index.data, so the model and the painter share only these numbers.
enum KeyTileRole { TileSelectedRole = Qt::UserRole + 1, TileMutedRole, TileDescriptionRole, TileCountsRole };

// Tile heights without spacing: the taller one when a description gives a second line, the shorter
// one for the number alone; sizeHint adds kSpacing to either.
constexpr int kKeyTileHeight = 52;
constexpr int kKeyTileHeightSingle = 36;

using TileMenu = SuperContextMenuController<KeyModel, KeyTileAction>;

// The menu and the key are taken by value, so they live in the coroutine frame for as long as the
// menu is open; nothing opens if the anchor widget is already gone.
QCoro::Task<void> runTileMenu(TileMenu menu, QPointer<QWidget> context, QPoint globalPos, KeyModel key) {
  if (!context) co_return;
  co_await menu.open(context, globalPos, std::optional<KeyModel>(std::move(key)));
}

}  // namespace

// For example, in allData a key set with total 3 and open 0 is muted, as is an inactive one; in
// any other mode no tile is muted, whatever its counts.
std::vector<KeyTileRow> keyTileRows(const std::vector<KeyModel>& keys,
                                    const std::vector<KeyDistribution>& distributions,
                                    const std::optional<KeyModel>& selectedKey, ActiveDataViewMode mode) {
  // Counts are looked up by schluesselId; a key with no distributions keeps its
  // default-constructed counts.
  const auto counts = countsByKeyId(distributions);
  std::vector<KeyTileRow> rows;
  for (const KeyModel& key :
       visibleForActiveDataViewMode(keys, mode, [](const KeyModel& k) { return k.isActive(); })) {
    KeyTileRow row;
    row.key = key;
    if (const auto it = counts.find(key.schluesselId); it != counts.end()) row.counts = it->second;
    // Selection is matched by id, not by the whole value, so a key whose other fields changed
    // since it was selected still shows as selected.
    row.selected = selectedKey && selectedKey->schluesselId == key.schluesselId;
    row.muted = mode == ActiveDataViewMode::allData &&
                (!key.isActive() || (row.counts.total > 0 && row.counts.open == 0));
    rows.push_back(std::move(row));
  }
  // The sort is stable, so rows with equal numbers keep the order the visibility filter returned;
  // plain code-point order puts "K10" before "K2" and uppercase before lowercase.
  std::stable_sort(rows.begin(), rows.end(), [](const KeyTileRow& a, const KeyTileRow& b) {
    return QString::compare(a.key.schluesselNummer, b.key.schluesselNummer, Qt::CaseSensitive) < 0;
  });
  return rows;
}

// Rows that do not exist and indexes with a parent yield an empty QVariant for every role, which
// the delegate reads as empty text and false flags.
QVariant KeyTileModel::data(const QModelIndex& index, int role) const {
  const KeyTileRow* row = rowAt(index.row());
  if (!row || index.parent().isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return shownServerText(row->key.schluesselNummer);
    case TileDescriptionRole:
      return shownServerText(row->key.schluesselBeschreibung);
    case TileCountsRole:
      // Open count first, then total: 2 open of 5 distributions shows as "2 / 5".
      return QStringLiteral("%1 / %2").arg(row->counts.open).arg(row->counts.total);
    case Qt::ToolTipRole:
      // An empty description gives no tooltip at all instead of an empty one.
      return row->key.schluesselBeschreibung.isEmpty()
                 ? QVariant()
                 : QVariant(serverToolTip(row->key.schluesselBeschreibung));
    case TileSelectedRole:
      return row->selected;
    case TileMutedRole:
      return row->muted;
    default:
      return {};
  }
}

// Until the view has laid out a width the tile claims 200 px; heights come to 52 + 6 = 58 with a
// description and 36 + 6 = 42 without.
QSize KeyItemTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool twoLines = !index.data(TileDescriptionRole).toString().isEmpty();
  return {option.rect.width() > 0 ? option.rect.width() : 200,
          (twoLines ? kKeyTileHeight : kKeyTileHeightSingle) + kSpacing};
}

void KeyItemTile::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
  const ColorScheme& colors = currentTheme().colorScheme;
  // Inset 8 px on each side and trimmed by kSpacing at the bottom, so the gap that sizeHint added
  // stays unpainted between tiles.
  const QRect rect = option.rect.adjusted(8, 0, -8, -kSpacing);
  const bool selected = index.data(TileSelectedRole).toBool();
  const bool muted = index.data(TileMutedRole).toBool();
  const bool hovered = option.state & QStyle::State_MouseOver;
  // The focus ring needs the view itself to hold focus, not just the index to carry
  // State_HasFocus, so no ring is left behind after focus moves elsewhere.
  const bool focused = (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
  // save and restore bracket every pen, font and hint change, so nothing leaks into the next item
  // the view paints.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect), 6, 6);
  // Selected wins over hovered; a tile that is neither keeps no fill and shows the list's
  // background.
  if (selected) {
    painter->fillPath(shape, colors.primaryContainer);
  } else if (hovered) {
    painter->fillPath(shape, colors.surfaceContainerHigh);
  }
  if (focused) {
    painter->setPen(QPen(colors.primary, 1.5));
    painter->drawPath(shape);
  }
  QColor text = selected ? colors.onPrimaryContainer : colors.onSurface;
  QColor secondary = selected ? colors.onPrimaryContainer : colors.onSurfaceVariant;
  // Muted tiles dim both text colours to half alpha, on top of the struck-through number set
  // below.
  if (muted) {
    text.setAlphaF(0.5);
    secondary.setAlphaF(0.5);
  }
  const QRect inner = rect.adjusted(12, 6, -12, -6);
  QFont base = option.font;
  QFont numberFont = base;
  numberFont.setWeight(QFont::DemiBold);
  numberFont.setStrikeOut(muted);
  const QString counts = index.data(TileCountsRole).toString();
  const QFontMetrics countMetrics(base);
  // The counts are measured in the base font they are drawn in; the text area gives up that width
  // plus 12 px, so the number and description elide before they reach the counts.
  const int countWidth = countMetrics.horizontalAdvance(counts);
  const QRect textArea = inner.adjusted(0, 0, -(countWidth + 12), 0);
  const QString description = index.data(TileDescriptionRole).toString();
  const QFontMetrics numberMetrics(numberFont);
  QRect numberRect = textArea;
  // With a description the number takes the top half and the description the bottom half; without
  // one the number is centred in the full height.
  if (!description.isEmpty()) numberRect.setHeight(textArea.height() / 2);
  painter->setFont(numberFont);
  painter->setPen(text);
  painter->drawText(
      numberRect, Qt::AlignLeft | Qt::AlignVCenter,
      numberMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, numberRect.width()));
  if (!description.isEmpty()) {
    // The description row starts where the number row ends and has the same half height.
    const QRect descriptionRect(textArea.left(), numberRect.bottom(), textArea.width(),
                                textArea.height() / 2);
    painter->setFont(base);
    painter->setPen(secondary);
    painter->drawText(descriptionRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(base).elidedText(description, Qt::ElideRight, descriptionRect.width()));
  }
  painter->setFont(base);
  painter->setPen(secondary);
  // Counts are drawn right-aligned across the whole inner rect without eliding, which is why the
  // text area was shrunk to leave them room.
  painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, counts);
  painter->restore();
}

// l10n_ is kept as a reference, so the AppLocalizations passed in must outlive this data source.
KeyTileContextMenuDataSource::KeyTileContextMenuDataSource(
    const AppLocalizations& l10n, SharedList<KeyDistribution> distributions,
    std::function<void(const KeyModel&, KeyTileAction)> onSelected)
    : l10n_(l10n), distributions_(std::move(distributions)), onSelected_(std::move(onSelected)) {}

void KeyTileContextMenuDataSource::onActionSelected(const std::optional<KeyModel>& item,
                                                    KeyTileAction actionId) {
  // A selection without an item or without a callback is ignored.
  if (item && onSelected_) onSelected_(*item, actionId);
}

QList<SuperContextMenuAction<KeyTileAction>> KeyTileContextMenuDataSource::actionsForContext(
    const std::optional<KeyModel>& item) {
  // Without a key there is no menu at all.
  if (!item) return {};
  auto toggle = contextMenuAction(
      KeyTileAction::toggleActive,
      item->isActive() ? localizedText(l10n_, "Deaktivieren", "Deactivate", "Désactiver", "Disattiva")
                       : localizedText(l10n_, "Aktivieren", "Activate", "Activer", "Attiva"),
      item->isActive() ? key_views::kIconKeyOff : key_views::kIconKey);
  // Only deactivation can be disabled: an active key with 1 open distribution cannot be switched
  // off here, while an inactive key can always be activated.
  toggle.enabled = !(item->isActive() && openDistributionCountForKey(distributions_, *item) > 0);
  auto remove = contextMenuAction(KeyTileAction::remove,
                                  localizedText(l10n_, "Löschen", "Delete", "Supprimer", "Elimina"),
                                  key_views::kIconDelete);
  // The delete entry alone is tinted with the theme's error colour.
  remove.iconColor = currentTheme().colorScheme.error;
  // Entries appear in a fixed order: new distribution, edit, toggle, delete.
  return {contextMenuAction(
              KeyTileAction::newDistribution,
              localizedText(l10n_, "Neue Ausgabe", "New distribution", "Nouvelle remise", "Nuova consegna"),
              key_views::kIconAdd),
          contextMenuAction(KeyTileAction::edit,
                            localizedText(l10n_, "Bearbeiten", "Edit", "Modifier", "Modifica"),
                            key_views::kIconEdit),
          toggle, remove};
}

namespace key_drawer_handlers {

// The window (context) outlives a sign-out or a switch; the scope they end is asked after every
// await, and the answer goes nowhere once it is gone.
QCoro::Task<void> addKeySet(QPointer<QWidget> context, platform::ProviderContainer* container) {
  const platform::ScopeHandle scope(container);
  const int64_t tenant = readActiveTenantId(*container);
  if (tenant == 0 || !context) co_return;
  // The dialog returns no key when it is dismissed, and then nothing is added.
  auto asking = showAddKeyDialog(context);
  const std::optional<KeyModel> key = co_await std::move(asking);
  container = scope.container();
  if (!key || !context || !container) co_return;
  // The notifier is looked up again in the container that is live now, but for the tenant read
  // before the dialog.
  auto& notifier = container->notifier(keyManagementDrawerProvider(tenant));
  auto adding = notifier.addKey(*key);
  const KeyModel created = co_await std::move(adding);
  container = scope.container();
  if (!context || !container) co_return;
  // The created key, as addKey returned it, is selected so the new set is shown at once.
  container->notifier(keyManagementDrawerProvider(tenant)).selectKey(created);
}

QCoro::Task<void> editKeySet(QPointer<QWidget> context, platform::ProviderContainer* container,
                             KeyModel key) {
  const platform::ScopeHandle scope(container);
  const int64_t tenant = readActiveTenantId(*container);
  if (tenant == 0 || !context) co_return;
  // The open count is read before the dialog from the state at that moment; while the drawer state
  // is not loaded it counts as 0.
  const auto drawer = container->read(keyManagementDrawerProvider(tenant));
  const int open =
      drawer.valueOrNull() ? openDistributionCountForKey(drawer.valueOrNull()->distributions, key) : 0;
  // Built before the dialog, so any warning goes to the messages of the tenant the edit started
  // in; when bus() yields nothing no warning is shown.
  const TenantMessages messages(container, tenant);
  auto asking = showEditKeyDialog(context, key, open);
  const std::optional<KeyModel> edited = co_await std::move(asking);
  container = scope.container();
  if (!edited || !context || !container) co_return;
  // For example, with 3 open distributions an amount of 2 is refused with a warning and no update
  // is sent.
  if (edited->schluesselAnzahl < open) {
    const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
    if (AppMessageBus* bus = messages.bus())
      bus->warning(localizedText(l10n, "Die Anzahl darf nicht kleiner als die offenen Ausgaben sein.",
                                 "The amount cannot be lower than the number of open distributions.",
                                 "Le nombre ne peut pas être inférieur au nombre de remises en cours.",
                                 "La quantità non può essere inferiore al numero di consegne aperte."));
    co_return;
  }
  auto updating = container->notifier(keyManagementDrawerProvider(tenant)).updateKey(*edited);
  co_await std::move(updating);
}

QCoro::Task<void> deleteKeySet(QPointer<QWidget> context, platform::ProviderContainer* container,
                               KeyModel key) {
  const platform::ScopeHandle scope(container);
  const int64_t tenant = readActiveTenantId(*container);
  if (tenant == 0 || !context) co_return;
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  const auto drawer = container->read(keyManagementDrawerProvider(tenant));
  // Deletion is refused before any dialog while open distributions exist; if the drawer state is
  // not loaded this check is skipped and only the confirmation remains.
  if (drawer.valueOrNull() && openDistributionCountForKey(drawer.valueOrNull()->distributions, key) > 0) {
    container->notifier(appMessageBusProvider)
        .warning(localizedText(l10n, "Schlüssel mit offenen Ausgaben können nicht gelöscht werden.",
                               "Keys with open distributions cannot be deleted.",
                               "Les clés avec des remises en cours ne peuvent pas être supprimées.",
                               "Le chiavi con consegne aperte non possono essere eliminate."));
    co_return;
  }
  // The shown number is quoted before being put at %1 in the question.
  const QString number = QStringLiteral("\"") + shownServerText(key.schluesselNummer) + QStringLiteral("\"");
  const QString title = localizedText(l10n, "Schlüsselsatz löschen", "Delete key set",
                                      "Supprimer le jeu de clés", "Elimina set di chiavi");
  const QString question =
      localizedText(l10n, QStringLiteral("Möchten Sie den Schlüsselsatz %1 wirklich löschen?"),
                    QStringLiteral("Do you really want to delete the key set %1?"),
                    QStringLiteral("Voulez-vous vraiment supprimer le jeu de clés %1 ?"),
                    QStringLiteral("Vuoi davvero eliminare il set di chiavi %1?"))
          .arg(number);
  const QString cancel = localizedText(l10n, "Abbrechen", "Cancel", "Annuler", "Annulla");
  const QString confirm = localizedText(l10n, "Löschen", "Delete", "Supprimer", "Elimina");
  auto asking = showConfirmationDialog(context, title, question, cancel, confirm);
  const bool confirmed = co_await std::move(asking);
  container = scope.container();
  if (!confirmed || !context || !container) co_return;
  // key is moved into removeKey and not used afterwards.
  auto removing = container->notifier(keyManagementDrawerProvider(tenant)).removeKey(std::move(key));
  co_await std::move(removing);
}

// Runs without a dialog or a widget, so there is nothing to check again after the await.
QCoro::Task<void> toggleKeySetActive(platform::ProviderContainer* container, KeyModel key) {
  const int64_t tenant = readActiveTenantId(*container);
  if (tenant == 0) co_return;
  auto toggling = container->notifier(keyManagementDrawerProvider(tenant)).toggleKeyActive(std::move(key));
  co_await std::move(toggling);
}

void newDistributionFor(platform::ProviderContainer* container, const KeyModel& key) {
  const int64_t tenant = readActiveTenantId(*container);
  if (tenant == 0) return;
  auto& notifier = container->notifier(keyManagementDrawerProvider(tenant));
  // The key is selected before the draft starts, so the draft opens with its own key already
  // selected.
  notifier.selectKey(key);
  notifier.startNewDistributionDraft(KeyManagementDrawerNotifier::newDraftFor(key));
}

}  // namespace key_drawer_handlers

// binding_ calls refresh() whenever a provider it watched during the last refresh changes, and
// again on every rebuild().
KeyManagementDrawer::KeyManagementDrawer(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  // What refresh() colours from the theme follows a theme switch.
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] { binding_.rebuild(); });
  setObjectName(QStringLiteral("keyManagementDrawer"));
  stack_ = new QStackedLayout(this);
  busy_ = makeBusyPage(this);
  // Pages of the stack: busy, failure and content; refresh() decides which one is current.
  stack_->addWidget(busy_);
  failure_ = new LoadFailurePanel(this);
  // Retry reloads for tenant_, the tenant the last refresh() saw.
  connect(failure_, &LoadFailurePanel::retryRequested, this,
          [this] { key_views::reloadKeyManagement(container_, tenant_); });
  stack_->addWidget(failure_);

  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(6);
  header_ = new QWidget(content_);
  header_->setObjectName(QStringLiteral("keyManagementDrawerHeader"));
  header_->setFocusPolicy(Qt::StrongFocus);
  header_->setFixedHeight(32);
  header_->setAttribute(Qt::WA_StyledBackground, true);
  // The header has no click or key handling of its own; eventFilter gives it selection clearing
  // and arrow-key movement into the list.
  header_->installEventFilter(this);
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(12, 0, 4, 0);
  headerLabel_ = new QLabel(header_);
  headerLabel_->setTextFormat(Qt::PlainText);
  QFont headerFont = headerLabel_->font();
  headerFont.setWeight(QFont::DemiBold);
  headerLabel_->setFont(headerFont);
  headerRow->addWidget(headerLabel_, 1);
  expand_ = new QToolButton(header_);
  expand_->setObjectName(QStringLiteral("keyManagementDrawerExpand"));
  expand_->setProperty("variant", "icon");
  expand_->setAutoRaise(true);
  // setExpanded goes through a rebuild, so the icon, tooltip and list visibility all change in
  // refresh().
  connect(expand_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
  headerRow->addWidget(expand_);
  // The header sits in its own 8 px side margin, so its highlighted background is inset from the
  // drawer's edges.
  auto* headerMargin = new QHBoxLayout;
  headerMargin->setContentsMargins(8, 0, 8, 0);
  headerMargin->addWidget(header_);
  column->addLayout(headerMargin);

  list_ = new QListView(content_);
  list_->setObjectName(QStringLiteral("keyManagementKeyTiles"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setContextMenuPolicy(Qt::DefaultContextMenu);
  list_->viewport()->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  model_ = new KeyTileModel(list_);
  list_->setModel(model_);
  list_->setItemDelegate(new KeyItemTile(list_));
  // Both the list and its viewport are watched: context-menu events may arrive at either, and key
  // presses arrive at the list.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  // Clicks and moves of the current index both go to selectRow, which ignores the row already
  // selected, so setting the current row from refresh() does not select again.
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) selectRow(current.row());
          });
  column->addWidget(list_, 1);
  stack_->addWidget(content_);
  // The first rebuild fills the pages and picks one before the drawer is shown.
  binding_.rebuild();
  // The command bar's handler is attached after the first frame.
  QTimer::singleShot(0, this, [this] { attachCommandBar(); });
}

void KeyManagementDrawer::attachCommandBar() {
  auto controller = container_->read(keyManagementDrawerCommandBarControllerProvider);
  // Nothing happens without a controller, for one already attached or for a disposed one, so
  // repeated calls never register the handler twice.
  if (!controller || controller == attachedBar_ || controller->isDisposed()) return;
  attachedBar_ = controller;
  platform::ProviderContainer* container = container_;
  QPointer<QWidget> self(this);
  // The handler captures a QPointer and the raw container, never this, because the controller may
  // call it after the drawer is gone.
  controller->setCallbackOnAction(
      KeyManagementCommandKey::addKey,
      [self, container] {
        if (!self) return;
        // The new key set is chosen once saved, in place of the open form: ask before anything is typed.
        const platform::ScopeHandle scope(container);
        leaveFormsThen(self, [self, scope] {
          // The scope and the widget are checked again inside, since leaveFormsThen may run this
          // only later, after the user has answered about the open form.
          if (platform::ProviderContainer* live = scope.container(); live && self)
            key_views::runQuietly(key_drawer_handlers::addKeySet(self, live));
        });
      },
      this);
}

void KeyManagementDrawer::setExpanded(bool expanded) {
  // Only the flag changes here; the rebuild applies it.
  expanded_ = expanded;
  binding_.rebuild();
}

void KeyManagementDrawer::refresh() {
  // Each watch() both reads a value and registers it, so changes to localization, the command-bar
  // controller, the tenant or the drawer state rerun refresh().
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  // A new drawer controller (another language) gets the handler again.
  if (binding_.watch(keyManagementDrawerCommandBarControllerProvider) != attachedBar_ && attachedBar_) {
    QTimer::singleShot(0, this, [this] { attachCommandBar(); });
  }
  tenant_ = watchActiveTenantId(binding_);
  // Without an active tenant the busy page stays up and nothing else is touched.
  if (tenant_ == 0) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  const auto drawer = binding_.watch(keyManagementDrawerProvider(tenant_));
  const KeyManagementDrawerState* state =
      key_views::loadedOrStatusPage(drawer, stack_, busy_, failure_, l10n, "KeyManagementDrawer");
  if (!state) return;
  // Kept for openMenu, which hands the distributions to the menu to decide whether deactivation is
  // allowed.
  distributions_ = state->distributions;
  headerLabel_->setText(localizedText(l10n, "Schlüsselsätze", "Key sets", "Jeux de clés", "Set di chiavi"));
  expand_->setIcon(AppIcons::icon(expanded_ ? key_views::kIconCollapse : key_views::kIconExpand));
  expand_->setToolTip(expanded_ ? localizedText(l10n, "Zuklappen", "Collapse", "Réduire", "Comprimi")
                                : localizedText(l10n, "Aufklappen", "Expand", "Développer", "Espandi"));
  // The header is highlighted when no key set is selected, marking "all" as the current choice.
  headerHighlighted_ = !state->selectedKey.has_value();
  const ColorScheme& colors = currentTheme().colorScheme;
  // The style sheet bakes in a theme colour, which is why the constructor rebuilds on a theme
  // change.
  header_->setStyleSheet(
      headerHighlighted_
          ? QStringLiteral("#keyManagementDrawerHeader { background: %1; border-radius: 6px; }")
                .arg(colors.secondaryContainer.name())
          : QStringLiteral("#keyManagementDrawerHeader { border-radius: 6px; }"));
  // Rows are replaced even while the list is collapsed, so expanding shows current tiles without
  // waiting for another change.
  model_->setRows(
      keyTileRows(state->keys, state->distributions, state->selectedKey, state->activeDataViewMode));
  list_->setVisible(expanded_);
  // The list's current row follows the state, without selecting again.
  int selectedRow = -1;
  // The last selected row found wins; -1 stays when no tile is selected.
  for (int row = 0; row < model_->rowCount(); ++row)
    if (model_->rowAt(row)->selected) selectedRow = row;
  showKeyListRow(list_, selectedRow);
  list_->viewport()->update();
  stack_->setCurrentWidget(content_);
}

void KeyManagementDrawer::selectRow(int row) {
  // rowAt returns null for rows out of range, which ends the call like an already-selected tile
  // does.
  const KeyTileRow* tile = model_->rowAt(row);
  if (!tile || tenant_ == 0 || tile->selected) return;
  chooseKey(tile->key);
}

void KeyManagementDrawer::chooseKey(const std::optional<KeyModel>& key) {
  if (tenant_ == 0) return;
  // The tenant is copied, so the callback selects in the tenant the click happened in even if
  // tenant_ changes while the user decides.
  const int64_t tenant = tenant_;
  // ScopeGuard lets the callbacks reach the container and this drawer only while both are still
  // there.
  const platform::ScopeGuard<KeyManagementDrawer> scope(container_, this);
  // Another key set replaces the open form: what was typed there goes only when the user agrees.
  leaveFormsThen(
      this,
      [scope, tenant, key] {
        if (platform::ProviderContainer* container = scope.container())
          container->notifier(keyManagementDrawerProvider(tenant)).selectKey(key);
      },
      [scope] {
        // Rebuilding reruns refresh(), which sets the list's current row back from the state, so a
        // row the user moved to is not left highlighted.
        if (KeyManagementDrawer* self = scope.get()) self->binding_.rebuild();
      });
}

void KeyManagementDrawer::openMenu(int row, QPoint globalPos) {
  const KeyTileRow* tile = model_->rowAt(row);
  if (!tile || tenant_ == 0) return;
  // The menu's texts are built from the localization current when the menu opens.
  const AppLocalizations& l10n = *container_->read(appLocalizationsProvider);
  platform::ProviderContainer* container = container_;
  QPointer<QWidget> self(this);
  // The data source gets the distributions as they were at the last refresh().
  auto source = std::make_shared<KeyTileContextMenuDataSource>(
      l10n, distributions_, [self, container](const KeyModel& key, KeyTileAction action) {
        if (!self) return;
        switch (action) {
          // Only a new distribution goes through leaveFormsThen, because its draft replaces the
          // open form; edit, toggle and delete start directly.
          case KeyTileAction::newDistribution: {
            const platform::ScopeHandle scope(container);
            leaveFormsThen(self, [scope, key] {
              if (platform::ProviderContainer* live = scope.container())
                key_drawer_handlers::newDistributionFor(live, key);
            });
            break;
          }
          case KeyTileAction::edit:
            key_views::runQuietly(key_drawer_handlers::editKeySet(self, container, key));
            break;
          case KeyTileAction::toggleActive:
            key_views::runQuietly(key_drawer_handlers::toggleKeySetActive(container, key));
            break;
          case KeyTileAction::remove:
            key_views::runQuietly(key_drawer_handlers::deleteKeySet(self, container, key));
            break;
        }
      });
  // The task is not awaited here; the menu stays open inside runTileMenu's coroutine.
  auto task = runTileMenu(TileMenu(source), list_, globalPos, tile->key);
  (void)task;
}

bool KeyManagementDrawer::eventFilter(QObject* watched, QEvent* event) {
  // Filters are installed while the constructor runs, before list_ exists; events arriving in
  // between go straight to the default handling.
  if (!list_) return QWidget::eventFilter(watched, event);  // still being built
  // On the header, a left-button release or Return, Enter or Space clears the selection, and Down
  // moves focus to the first tile only when the list is expanded and has rows.
  if (watched == header_) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      chooseKey(std::nullopt);
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        chooseKey(std::nullopt);
        return true;
      }
      if (key == Qt::Key_Down && expanded_ && model_->rowCount() > 0) {
        list_->setFocus(Qt::TabFocusReason);
        list_->setCurrentIndex(model_->index(0));
        return true;
      }
    }
  }
  // Context-menu events on the list are always consumed, even where no tile is hit, so no default
  // menu appears.
  if ((watched == list_ || watched == list_->viewport()) && event->type() == QEvent::ContextMenu) {
    const auto [index, globalPos] = keyListMenuTarget(list_, static_cast<QContextMenuEvent*>(event));
    if (index.isValid()) openMenu(index.row(), globalPos);
    return true;
  }
  // Return or Enter selects the current tile; Up on the first tile hands focus back to the header,
  // the reverse of Down on the header.
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list_->currentIndex().isValid()) {
      selectRow(list_->currentIndex().row());
      return true;
    }
    if (key == Qt::Key_Up && list_->currentIndex().row() == 0) {
      header_->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
