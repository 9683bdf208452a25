/*
 * Shows the distributions of the drawer state as painted cards in a list, and switches a stacked
 * layout between busy, failure, empty and list pages. The consumer binding calls refresh()
 * whenever a watched provider changes: the localizations, the active tenant, the tenant's command
 * bar controller or the drawer state. refresh() filters the distributions with
 * keyResultDistributions and builds KeyCardRow values that point into the state's list. It hands
 * those rows, together with that list, to KeyCardModel, which makes the texts per role only when
 * KeyCardWidget paints. Mouse, Enter and context-menu events reach the view through an event
 * filter on the list and its viewport, and lead to selectRow or openMenu. The command bar's
 * handlers are attached one event-loop turn later, once for each controller.
 */
#include "modules/key_management/presentation/results/key_management_result_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/presentation/command_bar/key_management_command_bars.h"
#include "modules/key_management/presentation/export/key_export.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "modules/key_management/presentation/key_management_view_support.h"
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "platform/router/router.h"
#include "platform/state/scope_handle.h"
#include "shared/controls/super_context_menu/controller/super_context_menu_controller.h"
#include "shared/dialogs/unsaved_changes_guard.h"
#include "shared/layout/empty_selection_placeholder.h"
#include "shared/theme/app_fonts.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// The roles start after Qt::UserRole so they never collide with Qt's own roles. CardSubtitleRole
// is UserRole + 1, and the next two follow in order. KeyCardModel::data answers them and
// KeyCardWidget::paint reads them.
enum KeyCardRole { CardSubtitleRole = Qt::UserRole + 1, CardSelectedRole, CardReturnedRole };

using CardMenu = SuperContextMenuController<KeyDistribution, KeyCardAction>;

// Takes the menu and the item by value, so both live in the coroutine frame after the caller
// returns. If the widget is already gone, no menu opens.
QCoro::Task<void> runCardMenu(CardMenu menu, QPointer<QWidget> context, QPoint globalPos,
                              KeyDistribution item) {
  if (!context) co_return;
  co_await menu.open(context, globalPos, std::optional<KeyDistribution>(std::move(item)));
}

// Converts epoch milliseconds through AppTime and keeps only the date, formatted as a zero-padded
// day and month followed by a four-digit year, separated by dots.
QString keyCardShortDate(int64_t milliseconds) {
  return AppTime::fromMillisecondsSinceEpoch(milliseconds).date().toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace

// Returns pointers into `distributions`. They stay valid only while that vector is neither
// destroyed nor reallocated, and refresh ensures this by giving the model the same list. Empty
// input gives an empty result.
std::vector<const KeyDistribution*> keyResultDistributions(const std::vector<KeyDistribution>& distributions,
                                                           const std::optional<KeyModel>& selectedKey,
                                                           ActiveDataViewMode mode) {
  std::vector<const KeyDistribution*> out;
  for (const KeyDistribution& d : distributions) {
    // With no key selected, every distribution passes this check. With allData, every distribution
    // passes the next one.
    if (selectedKey && !d.belongsTo(*selectedKey)) continue;
    if (mode == ActiveDataViewMode::activeOnly && !d.isActiveDistributionData()) continue;
    out.push_back(&d);
  }
  return out;
}

// Precedence is: the selected key, then a key whose schluesselId equals the distribution's
// schluesselId, then one whose schluesselId equals its keyId. For example, a distribution with
// schluesselId 7 and no key 7, but with a key matching its keyId, shows that key's number. With no
// match at all it shows "7".
QString keyCardNumber(const KeyDistribution& distribution, const std::vector<KeyModel>& keys,
                      const std::optional<KeyModel>& selectedKey) {
  // The distribution's own key ids are not checked here. refresh only passes distributions that
  // already belongTo the selected key.
  if (selectedKey) return selectedKey->schluesselNummer;
  for (const KeyModel& key : keys)
    if (key.schluesselId == distribution.schluesselId) return key.schluesselNummer;
  for (const KeyModel& key : keys)
    if (key.schluesselId == distribution.keyId) return key.schluesselNummer;
  return QString::number(distribution.schluesselId);
}

// An empty recipient name becomes the localized word for "unknown", so a title is never blank.
QString keyCardTitle(const AppLocalizations& l10n, const KeyDistribution& distribution) {
  const QString name = distribution.empfaengerName();
  return name.isEmpty() ? localizedText(l10n, "Unbekannt", "Unknown", "Inconnu", "Sconosciuto") : name;
}

// A date of zero or less counts as absent. The return part is appended only when
// schluesselausgabeZurueck is positive. For example, number "12" with a positive issue date and a
// return of 0 gives "No. 12 / Issued " followed by that date.
QString keyCardSubtitle(const AppLocalizations& l10n, const KeyDistribution& distribution,
                        const QString& number) {
  const QString issued =
      distribution.schluesselausgabeAusgabe > 0
          ? keyCardShortDate(distribution.schluesselausgabeAusgabe)
          : localizedText(l10n, "Datum unbekannt", "Date unknown", "Date inconnue", "Data sconosciuta");
  QString text = localizedText(l10n, "Nr. ", "No. ", "N° ", "N. ") + number +
                 localizedText(l10n, " / Ausgabe ", " / Issued ", " / Remise ", " / Consegna ") + issued;
  if (distribution.schluesselausgabeZurueck > 0)
    text += localizedText(l10n, " / Rückgabe ", " / Returned ", " / Restitution ", " / Restituzione ") +
            keyCardShortDate(distribution.schluesselausgabeZurueck);
  return text;
}

void KeyCardModel::setCards(SharedList<KeyDistribution> distributions, std::vector<KeyCardRow> rows,
                            const AppLocalizations& l10n) {
  // Compares the address of the localization object. A different instance counts as a new
  // language, even when the rows stay the same.
  const bool retranslated = l10n_ != &l10n;
  l10n_ = &l10n;
  // The row count before the swap. It decides below whether an in-place dataChanged is enough.
  const auto before = rowCount();
  // The rows compare by where their distributions are: the list they point into stays alive until
  // the new rows have been compared with them, so no new distribution can take an old one's place.
  setRows(std::move(rows));
  distributions_ = std::move(distributions);
  // The same cards in another language: their texts change in place.
  if (retranslated && before == rowCount() && before > 0) emit dataChanged(index(0), index(rowCount() - 1));
}

// Empty for an out-of-range row, or before setCards has supplied localizations. The text passes
// through shownServerText before display.
QString KeyCardModel::title(int row) const {
  const KeyCardRow* card = rowAt(row);
  return card && l10n_ ? shownServerText(keyCardTitle(*l10n_, *card->distribution)) : QString();
}

// Same guards as title(). The number comes from the row, worked out in refresh, not from the
// distribution.
QString KeyCardModel::subtitle(int row) const {
  const KeyCardRow* card = rowAt(row);
  return card && l10n_ ? shownServerText(keyCardSubtitle(*l10n_, *card->distribution, card->number))
                       : QString();
}

// Only top-level indexes carry data, because this is a flat list. Roles not listed return an
// invalid QVariant, so the delegate falls back to defaults.
QVariant KeyCardModel::data(const QModelIndex& index, int role) const {
  const KeyCardRow* row = rowAt(index.row());
  if (!row || index.parent().isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return title(index.row());
    case Qt::AccessibleTextRole:
      // The accessible text joins both lines with a comma, so screen readers hear the person and
      // the dates together.
      return title(index.row()) + QStringLiteral(", ") + subtitle(index.row());
    case CardSubtitleRole:
      return subtitle(index.row());
    case Qt::ToolTipRole:
      return serverToolTip(title(index.row()) + QStringLiteral("\n") + subtitle(index.row()));
    case CardSelectedRole:
      return row->selected;
    case CardReturnedRole:
      return row->returned;
    default:
      return {};
  }
}

// Shared by paint() and eventFilter(), so the click target matches the drawn button. For row
// (0,0,300,72): the card is (0,0,300,64), right() is 299 and center().y() is 31. That gives a
// 32×32 square at (259,15), 8 px inside the card's right edge.
QRect KeyCardWidget::menuButtonRect(const QRect& rowRect) {
  const QRect card = rowRect.adjusted(0, 0, 0, -kGap);
  return {card.right() - 8 - 32, card.center().y() - 16, 32, 32};
}

QSize KeyCardWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // The height is always 64 + 8 = 72. The width follows the list, with 240 as a fallback when the
  // option has no width yet. Uniform item sizes let the list rely on this one value.
  return {option.rect.width() > 0 ? option.rect.width() : 240, kHeight + kGap};
}

void KeyCardWidget::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  const ColorScheme& colors = currentTheme().colorScheme;
  // The bottom kGap pixels of each row stay unpainted. They form the space between cards.
  const QRect card = option.rect.adjusted(0, 0, 0, -kGap);
  const bool selected = index.data(CardSelectedRole).toBool();
  const bool returned = index.data(CardReturnedRole).toBool();
  const bool hovered = option.state & QStyle::State_MouseOver;
  // The focus ring shows only when the list widget itself has focus, not merely its current item.
  const bool focused = (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // Inset by half a pixel so the 1 px outline falls on whole pixels inside the row.
  shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  // Selection outranks hover, and hover outranks the resting colour.
  painter->fillPath(shape, selected ? colors.primaryContainer
                                    : (hovered ? colors.surfaceContainerHigh : colors.surfaceContainerLow));
  painter->setPen(QPen(focused ? colors.primary : colors.outlineVariant, focused ? 1.5 : 1));
  painter->drawPath(shape);
  // The opacity is set after the frame is drawn, so only the icon and the texts fade on returned
  // cards.
  if (returned) painter->setOpacity(0.55);
  QColor text = selected ? colors.onPrimaryContainer : colors.onSurface;
  QColor secondary = selected ? colors.onPrimaryContainer : colors.onSurfaceVariant;
  const QRect icon(card.left() + 12, card.center().y() - 12, 24, 24);
  AppIcons::paint(*painter, icon, returned ? key_views::kIconReturn : key_views::kIconKey,
                  returned ? colors.onSurfaceVariant : colors.primary, 22);
  const QRect menu = menuButtonRect(option.rect);
  // The text sits between the icon and the menu button, with 12 px after the icon, 8 px before the
  // button and 10 px above and below.
  const QRect textArea(icon.right() + 12, card.top() + 10, menu.left() - icon.right() - 20,
                       card.height() - 20);
  QFont titleFont = option.font;
  titleFont.setWeight(QFont::DemiBold);
  const QFontMetrics titleMetrics(titleFont);
  painter->setFont(titleFont);
  painter->setPen(text);
  // The title takes the upper half of the text area and the subtitle the lower half. Both are
  // elided at the right to fit.
  const QRect titleRect(textArea.left(), textArea.top(), textArea.width(), textArea.height() / 2);
  painter->drawText(
      titleRect, Qt::AlignLeft | Qt::AlignVCenter,
      titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, titleRect.width()));
  painter->setFont(option.font);
  painter->setPen(secondary);
  // QRect::bottom() is the title's last pixel row, so the subtitle half starts on that row.
  const QRect subtitleRect(textArea.left(), titleRect.bottom(), textArea.width(), textArea.height() / 2);
  painter->drawText(
      subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
      QFontMetrics(option.font)
          .elidedText(index.data(CardSubtitleRole).toString(), Qt::ElideRight, subtitleRect.width()));
  // Full opacity again, so the menu button is never faded, even on returned cards.
  painter->setOpacity(1);
  AppIcons::paint(*painter, menu, key_views::kIconMore, secondary, 20);
  painter->restore();
}

// Keeps a reference to the localizations, so the AppLocalizations object must outlive this source.
KeyCardContextMenuDataSource::KeyCardContextMenuDataSource(
    const AppLocalizations& l10n, std::function<void(const KeyDistribution&, KeyCardAction)> onSelected)
    : l10n_(l10n), onSelected_(std::move(onSelected)) {}

void KeyCardContextMenuDataSource::onActionSelected(const std::optional<KeyDistribution>& item,
                                                    KeyCardAction actionId) {
  // Does nothing without an item or without a callback.
  if (item && onSelected_) onSelected_(*item, actionId);
}

QList<SuperContextMenuAction<KeyCardAction>> KeyCardContextMenuDataSource::actionsForContext(
    const std::optional<KeyDistribution>& item) {
  // No item gives an empty menu. Otherwise the menu always has three entries in fixed order: edit,
  // return, receipt.
  if (!item) return {};
  return {contextMenuAction(KeyCardAction::edit,
                            localizedText(l10n_, "Bearbeiten", "Edit", "Modifier", "Modifica"),
                            key_views::kIconEdit),
          contextMenuAction(KeyCardAction::returnKey,
                            localizedText(l10n_, "Zurücknehmen", "Return", "Reprendre", "Restituisci"),
                            key_views::kIconReturn),
          contextMenuAction(KeyCardAction::downloadPdf,
                            localizedText(l10n_, "Quittung herunterladen", "Download receipt",
                                          "Télécharger le reçu", "Scarica ricevuta"),
                            key_views::kIconReceipt)};
}

// binding_ reruns refresh() whenever any provider that refresh() watched changes.
KeyManagementResultView::KeyManagementResultView(platform::ProviderContainer* container,
                                                 bool navigateOnSelection, QWidget* parent)
    : QWidget(parent),
      container_(container),
      navigateOnSelection_(navigateOnSelection),
      binding_(
          this, [this] { refresh(); }, container) {
  // What refresh() colours from the theme follows a theme switch.
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] {
    placeholderText_.clear();  // made anew in the theme's colours
    // The rebuild reruns refresh(), which makes the placeholder again because its stored text was
    // just cleared.
    binding_.rebuild();
  });
  setObjectName(QStringLiteral("keyManagementResultView"));
  stack_ = new QStackedLayout(this);
  busy_ = makeBusyPage(this);
  stack_->addWidget(busy_);
  failure_ = new LoadFailurePanel(this);
  connect(failure_, &LoadFailurePanel::retryRequested, this,
          [this] { key_views::reloadKeyManagement(container_, tenant_); });
  stack_->addWidget(failure_);
  emptyPage_ = new QWidget(this);
  // Parented to the page, so emptyPage_->layout() returns this layout when refresh adds the
  // placeholder.
  new QVBoxLayout(emptyPage_);
  stack_->addWidget(emptyPage_);

  listPage_ = new QWidget(this);
  auto* column = new QVBoxLayout(listPage_);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);
  heading_ = new QLabel(listPage_);
  heading_->setObjectName(QStringLiteral("keyManagementResultHeading"));
  heading_->setTextFormat(Qt::PlainText);
  heading_->setAlignment(Qt::AlignCenter);
  QFont headingFont = heading_->font();
  headingFont.setWeight(QFont::DemiBold);
  heading_->setFont(AppFonts::scaled(headingFont, 1.15));
  column->addWidget(heading_);
  list_ = new QListView(listPage_);
  list_->setObjectName(QStringLiteral("keyManagementCards"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  // Every card is the same height, so the list can take its size from one sizeHint call.
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setAutoFillBackground(false);
  list_->viewport()->setAutoFillBackground(false);
  model_ = new KeyCardModel(list_);
  list_->setModel(model_);
  list_->setItemDelegate(new KeyCardWidget(list_));
  // The list receives key presses and context-menu events, while the viewport receives mouse
  // releases. Both go through eventFilter.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  // Keyboard navigation moves the current index, and this turns that move into a selection.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) selectRow(current.row());
          });
  column->addWidget(list_, 1);
  stack_->addWidget(listPage_);
  // The first refresh runs only after every page and the model exist, because refresh writes to
  // all of them.
  binding_.rebuild();
  // Deferred to the next event-loop turn, after construction has finished.
  QTimer::singleShot(0, this, [this] { attachCommandBar(); });
}

KeyManagementResultView::~KeyManagementResultView() {
  // The slide-in is parented to window(), not to this view, so it would otherwise outlive the
  // view.
  if (settings_) settings_->deleteLater();
}

void KeyManagementResultView::attachCommandBar() {
  // Returns early without a tenant. The controller is also skipped when missing, already attached
  // or disposed, so each callback is registered only once for each controller.
  if (tenant_ < 0) return;
  auto controller = container_->read(keyManagementMainCommandBarControllerProvider(tenant_));
  if (!controller || controller == attachedBar_ || controller->isDisposed()) return;
  attachedBar_ = controller;
  QPointer<KeyManagementResultView> self(this);
  // Passing `this` as the context ties the callbacks to this view. The QPointer check also drops a
  // call that arrives after the view is gone.
  controller->setCallbackOnAction(
      KeyManagementCommandKey::addKey,
      [self] {
        if (self) self->newDistribution();
      },
      this);
  controller->setCallbackOnAction(
      KeyManagementCommandKey::exportKeys,
      [self] {
        if (self) self->exportList();
      },
      this);
  controller->setCallbackOnAction(
      KeyManagementCommandKey::settings,
      [self] {
        if (self) self->toggleSettings();
      },
      this);
}

void KeyManagementResultView::refresh() {
  // Each watch registers a dependency, so any of these providers changing reruns refresh.
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  const int64_t tenant = watchActiveTenantId(binding_);
  // The bar of this tenant lives while the view watches it; its handlers are attached after this frame.
  const auto controller = binding_.watch(keyManagementMainCommandBarControllerProvider(tenant));
  tenant_ = tenant;
  // Attaches only when the watched controller differs from the attached one. The attach is queued
  // because the controller is set up after this frame.
  if (controller != attachedBar_) {
    QPointer<KeyManagementResultView> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->attachCommandBar();
    });
  }
  // Tenant 0 means no active tenant yet. The busy page shows and the drawer is not watched.
  if (tenant == 0) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  const auto drawer = binding_.watch(keyManagementDrawerProvider(tenant));
  const KeyManagementDrawerState* state =
      key_views::loadedOrStatusPage(drawer, stack_, busy_, failure_, l10n, "KeyManagementResultView");
  if (!state) return;
  const bool all = state->activeDataViewMode == ActiveDataViewMode::allData;
  const std::vector<const KeyDistribution*> shown =
      keyResultDistributions(state->distributions, state->selectedKey, state->activeDataViewMode);
  if (shown.empty()) {
    QString text;
    // Four empty texts, chosen by whether a key is selected and whether all data or only active
    // data is shown.
    if (state->selectedKey) {
      text =
          all ? localizedText(l10n, "Keine Ausgaben für diesen Schlüssel", "No distributions for this key",
                              "Aucune remise pour cette clé", "Nessuna consegna per questa chiave")
              : localizedText(l10n, "Keine aktiven Ausgaben für diesen Schlüssel",
                              "No active distributions for this key", "Aucune remise active pour cette clé",
                              "Nessuna consegna attiva per questa chiave");
    } else {
      text = all ? localizedText(l10n, "Keine Schlüsselausgaben gefunden", "No key distributions found",
                                 "Aucune remise de clé trouvée", "Nessuna consegna di chiavi trovata")
                 : localizedText(l10n, "Keine aktiven Schlüsselausgaben gefunden",
                                 "No active key distributions found", "Aucune remise de clé active trouvée",
                                 "Nessuna consegna di chiavi attiva trovata");
    }
    // The placeholder is made again only when none exists or its text changed. A theme switch
    // clears placeholderText_ to force a new one.
    if (!placeholder_ || text != placeholderText_) {
      if (placeholder_) placeholder_->deleteLater();
      EmptySelectionPlaceholder::Options options;
      options.icon = key_views::kIconKey;
      options.message = text;
      placeholder_ = new EmptySelectionPlaceholder(options, emptyPage_);
      placeholder_->setObjectName(QStringLiteral("keyManagementResultEmpty"));
      emptyPage_->layout()->addWidget(placeholder_);
      placeholderText_ = text;
    }
    // Clears the rows so none keeps pointing into the state's list while the empty page shows.
    model_->setRows({});
    stack_->setCurrentWidget(emptyPage_);
    return;
  }
  heading_->setText(
      all ? localizedText(l10n, "Alle Schlüsselausgaben", "All key distributions",
                          "Toutes les remises de clés", "Tutte le consegne di chiavi")
          : localizedText(l10n, "Schlüsselausgabe", "Key distribution", "Remise de clé", "Consegna chiave"));
  std::vector<KeyCardRow> rows;
  rows.reserve(shown.size());
  int selectedRow = -1;
  for (const KeyDistribution* d : shown) {
    KeyCardRow row;
    row.number = keyCardNumber(*d, state->keys, state->selectedKey);
    row.selected = state->selectedDistribution &&
                   state->selectedDistribution->schluesselausgabeId == d->schluesselausgabeId;
    row.returned = !d->isActiveDistributionData();
    row.distribution = d;
    // The index this row gets once pushed. It stays -1 when no card is selected.
    if (row.selected) selectedRow = static_cast<int>(rows.size());
    rows.push_back(std::move(row));
  }
  // The model keeps the same list the rows point into, so their pointers stay valid for as long as
  // the model shows them.
  model_->setCards(state->distributions, std::move(rows), l10n);
  // Called with -1 when no card is selected.
  showKeyListRow(list_, selectedRow);
  list_->viewport()->update();
  stack_->setCurrentWidget(listPage_);
}

void KeyManagementResultView::selectRow(int row) {
  const KeyCardRow* card = model_->rowAt(row);
  if (!card || tenant_ == 0) return;
  // Copied by value, because the rows may be replaced before the deferred callback runs.
  const KeyDistribution distribution = *card->distribution;
  const bool selected = card->selected;
  const int64_t tenant = tenant_;
  // scope.get() returns null once the view or its provider scope has ended, so the callback then
  // does nothing.
  const platform::ScopeGuard<KeyManagementResultView> scope(container_, this);
  const auto open = [scope, distribution, selected, tenant] {
    KeyManagementResultView* self = scope.get();
    if (!self) return;
    // A card that is already selected is not selected again. Navigation, when enabled, happens in
    // both cases.
    if (!selected)
      scope.container()->notifier(keyManagementDrawerProvider(tenant)).selectDistribution(distribution);
    if (self->navigateOnSelection_) {
      if (auto* router = platform::Router::of(self))
        router->pushNamed(QStringLiteral("key_management_detail"),
                          {{QStringLiteral("id"), QString::number(distribution.schluesselausgabeId)}});
    }
  };
  // With the card already selected no other form is replaced, so there is nothing to confirm.
  if (selected) {
    open();
    return;
  }
  // Another distribution replaces the open form: what was typed there goes only when the user agrees.
  leaveFormsThen(this, open, [scope] {
    // On cancel, the rebuild reruns refresh, which moves the list back to the card that is still
    // selected.
    if (KeyManagementResultView* self = scope.get()) self->binding_.rebuild();
  });
}

void KeyManagementResultView::openMenu(int row, QPoint globalPos) {
  const KeyCardRow* card = model_->rowAt(row);
  if (!card || tenant_ == 0) return;
  // Read, not watched, so opening a menu never adds a dependency to the binding.
  const AppLocalizations& l10n = *container_->read(appLocalizationsProvider);
  const int64_t tenant = tenant_;
  // The choice arrives once the menu closed, by which time the scope may have ended.
  const platform::ScopeGuard<KeyManagementResultView> scope(container_, this);
  auto source = std::make_shared<KeyCardContextMenuDataSource>(
      l10n, [scope, tenant](const KeyDistribution& d, KeyCardAction action) {
        KeyManagementResultView* self = scope.get();
        if (!self) return;
        switch (action) {
          case KeyCardAction::edit:
            // The row is looked up by id in the model as it is now, since the rows may have
            // changed while the menu was open.
            for (int i = 0; i < self->model_->rowCount(); ++i)
              if (self->model_->rowAt(i)->distribution->schluesselausgabeId == d.schluesselausgabeId)
                self->selectRow(i);
            break;
          case KeyCardAction::returnKey: {
            // The return is started without waiting for it. The drawer state's change then reaches
            // refresh through the binding.
            key_views::runQuietly(
                scope.container()->notifier(keyManagementDrawerProvider(tenant)).returnDistribution(d));
            break;
          }
          case KeyCardAction::downloadPdf:
            self->downloadReceipt(d);
            break;
        }
      });
  // The task is discarded, and the menu's coroutine carries on by itself.
  auto task = runCardMenu(CardMenu(source), list_, globalPos, *card->distribution);
  (void)task;
}

void KeyManagementResultView::newDistribution() {
  if (tenant_ == 0) return;
  const auto drawer = container_->read(keyManagementDrawerProvider(tenant_));
  const KeyManagementDrawerState* state = drawer.valueOrNull();
  // A new distribution needs a selected key. Otherwise the action does nothing.
  if (!state || !state->selectedKey) return;
  const KeyModel key = *state->selectedKey;
  const int64_t tenant = tenant_;
  const platform::ScopeHandle scope(container_);
  // Only the container is guarded, so the draft starts even if this view closed while the
  // unsaved-changes question was open.
  leaveFormsThen(this, [scope, key, tenant] {
    if (platform::ProviderContainer* container = scope.container())
      container->notifier(keyManagementDrawerProvider(tenant))
          .startNewDistributionDraft(KeyManagementDrawerNotifier::newDraftFor(key));
  });
}

void KeyManagementResultView::exportList() {
  const int64_t tenant = tenant_;
  if (tenant == 0) return;
  const auto drawer = container_->read(keyManagementDrawerProvider(tenant));
  const KeyManagementDrawerState* state = drawer.valueOrNull();
  // Inactive distributions are included only in allData. Without a loaded state they are excluded.
  const bool includeInactive = state && state->activeDataViewMode == ActiveDataViewMode::allData;
  const std::optional<int64_t> keyId =
      state && state->selectedKey ? std::optional<int64_t>(state->selectedKey->schluesselId) : std::nullopt;
  const std::shared_ptr<KeyManagementRepository> repository =
      container_->read(keyManagementRepositoryProvider);
  // With a selected key, the list of that key is fetched. Otherwise the list of all keys is
  // fetched. Everything is captured by value, so the fetch can run after this method returns.
  auto fetch = [repository, keyId, tenant, includeInactive]() -> QCoro::Task<KeyFilePayload> {
    if (keyId) return repository->fetchListExcel(*keyId, tenant, includeInactive);
    return repository->fetchAllListExcel(tenant, includeInactive);
  };
  auto task = downloadKeyPdf(this, fetch, *container_);
  (void)task;
}

void KeyManagementResultView::downloadReceipt(const KeyDistribution& distribution) {
  const int64_t tenant = tenant_;
  if (tenant == 0) return;
  const std::shared_ptr<KeyManagementRepository> repository =
      container_->read(keyManagementRepositoryProvider);
  const int64_t id = distribution.schluesselausgabeId;
  // Captures the id and tenant by value rather than the distribution, which may be gone by the
  // time the fetch runs.
  auto fetch = [repository, id, tenant]() -> QCoro::Task<KeyFilePayload> {
    return repository->fetchReceiptPdf(id, tenant);
  };
  auto task = downloadKeyPdf(this, fetch, *container_);
  (void)task;
}

void KeyManagementResultView::toggleSettings() {
  // A second toggle only asks the panel to close. settingsOpen_ is reset by the close callback,
  // not here.
  if (settingsOpen_) {
    if (settings_) settings_->close();
    return;
  }
  if (tenant_ == 0) return;
  settingsOpen_ = true;
  QPointer<KeyManagementResultView> self(this);
  // Parented to the window so it can slide in over the whole window.
  settings_ = new KeySettingsSlideIn(window(), *container_, tenant_, [self] {
    if (self) self->settingsOpen_ = false;
  });
}

bool KeyManagementResultView::eventFilter(QObject* watched, QEvent* event) {
  // Events can arrive before the constructor has created the list and the model.
  if (!list_ || !model_) return QWidget::eventFilter(watched, event);  // still being built
  if ((watched == list_ || watched == list_->viewport()) && event->type() == QEvent::ContextMenu) {
    const auto [index, globalPos] = keyListMenuTarget(list_, static_cast<QContextMenuEvent*>(event));
    if (index.isValid()) openMenu(index.row(), globalPos);
    // Context-menu events are consumed even when no card is under the pointer.
    return true;
  }
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    const QModelIndex index = list_->indexAt(pos);
    if (index.isValid() && mouse->button() == Qt::LeftButton) {
      // A left release on the menu button opens the menu instead of selecting. Any other left
      // release on a card selects it, and the event still passes on.
      if (KeyCardWidget::menuButtonRect(list_->visualRect(index)).contains(pos)) {
        openMenu(index.row(), list_->viewport()->mapToGlobal(pos));
        return true;
      }
      selectRow(index.row());
    }
  }
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter or Return on the list selects the current card and is consumed, so the list's own
    // handling does not run.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list_->currentIndex().isValid()) {
      selectRow(list_->currentIndex().row());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
