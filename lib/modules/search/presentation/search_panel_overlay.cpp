/*
 * Puts the title bar's search box together with a floating panel under it. The panel shows
 * category chips and then one face: quick results, recent searches, a load failure or the filter
 * form. A binding watches the localizations, the session and the search input provider, which is
 * keyed by route, layout and tenant; each change runs refresh, which picks the key and hands the
 * current SearchInputState to syncFromState. syncFromState rebuilds the panel only when the face
 * or state differs from shown_. Escape, Tab out of the box and presses outside call closeOverlay
 * and closePanel. The panel is a child of the window, so it can lie over the pages, and closePanel
 * deletes it later and drops every pointer into it.
 */
#include "modules/search/presentation/search_panel_overlay.h"

#include "modules/search/presentation/search_icons.h"

#include <algorithm>
#include <array>

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/extensions/context_extensions.h"
#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/shell/app_message/tenant_messages.h"
#include "core/store/store_provider.h"
#include "core/utils/server_text.h"
#include "core/widgets/linear_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/search/domain/search_text.h"
#include "modules/search/presentation/filter_search_panel.h"
#include "modules/search/presentation/search_hit_list.h"
#include "modules/search/presentation/search_texts.h"
#include "modules/search/services/search_result_routes.h"
#include "modules/search/services/search_service.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "shared/components/chip_selector.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {
namespace {

// Icon codes passed to AppIcons::icon. kPanelMaxHeight caps the panel in placePanel; less 110 px,
// it also caps the height of the lists inside the panel.
constexpr std::uint32_t kFilterIcon = 0xE280;
constexpr std::uint32_t kClearIcon = 0xE168;
constexpr std::uint32_t kHistoryIcon = 0xE314;
constexpr std::uint32_t kErrorIcon = 0xE238;
constexpr int kPanelMaxHeight = 500;
constexpr int kPanelResizeMs = 180;
// Dynamic property set on a panel once it has been placed. placePanel animates only after that, so
// the first placement jumps straight to its geometry.
const char* const kPlacedProperty = "searchPanelPlaced";
// Chips of the other categories carry their SearchCategory value as an int; onChipChanged maps
// this id back to SearchCategory::all.
constexpr int kAllChip = 0;

// Tab focus only: a click on the button does not take the focus from the box, so the box keeps the
// keyboard while its buttons are used.
QToolButton* iconButton(std::uint32_t icon, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(AppIcons::icon(icon));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::TabFocus);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// What a row of chips shows: their ids and labels.
QStringList chipSignature(const QList<ChipSelector::Item>& items) {
  // Ids and labels alternate in one list, e.g. ids 0 and 3 with labels A and B give [0, A, 3, B].
  // rebuildPanel compares this with chipItems_ to decide whether to keep the chips.
  QStringList signature;
  for (const ChipSelector::Item& item : items) signature << QString::number(item.id) << item.label;
  return signature;
}

// Plain text, so server text that contains angle brackets shows as it is and is not read as
// markup.
QLabel* overlayLabel(const QString& text, QWidget* parent, bool bold = false) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

}  // namespace

// Watches the whole application for presses while the panel is shown (apart from the overlay's
// own filter, which sees the box's events once).
class SearchPanelOverlay::OutsideClicks : public QObject {
 public:
  // Parented to the overlay, so it is deleted with it; it is installed on qApp only while the
  // panel shows.
  explicit OutsideClicks(SearchPanelOverlay* overlay) : QObject(overlay), overlay_(overlay) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Reacts only to presses and always returns false, so every widget still receives its own
    // press.
    if (event->type() == QEvent::MouseButtonPress)
      overlay_->pressedAnywhere(watched, static_cast<QMouseEvent*>(event));
    return false;
  }

 private:
  SearchPanelOverlay* overlay_;
};

// The floating panel: a rounded surface in the window, above the pages, under the box.
//
// The panel paints its surface itself and tells Qt that it is opaque within its mask (the whole
// rectangle but the four corner squares of the rounding): so a change inside it, a new face or
// the spinner's turn, repaints the panel alone and not the page underneath. The corners, where the
// page shows through the rounding, are painted by four small see-through pieces above the panel
// that follow its geometry.
class SearchPanelOverlay::Panel : public QWidget {
 public:
  // Used both for the rounded outline and for the size of the corner squares cut out by the mask.
  static constexpr int kRadius = 12;

  explicit Panel(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("searchOverlayPanel"));
    // Qt does not clear the background before paintEvent, so paintSurface must cover every pixel
    // that the mask leaves.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The layout sits inside the 1 px border.
    setContentsMargins(1, 1, 1, 1);
    // The corners are children of the window, not of the panel, so they can paint where the mask
    // cuts the panel away. QPointer lets later code skip any corner already deleted with the
    // window.
    for (auto& corner : corners_) corner = new Corner(this, window);
  }
  ~Panel() override {
    // The corners are not the panel's children and are not deleted with it, so the panel deletes
    // them here.
    for (const QPointer<Corner>& corner : corners_) delete corner.data();
  }

  // Called for Escape pressed in the panel (its fields pass it on).
  std::function<void()> onEscape;

  // Raises the panel and its corners above the pages.
  void lift() {
    // The panel is raised first, then its corners, so the corners end up above it.
    raise();
    for (const QPointer<Corner>& corner : corners_)
      if (corner) corner->raise();
  }

  // The surface and its border over the panel's rectangle, in the panel's coordinates.
  void paintSurface(QPainter& painter) const {
    const auto& colors = currentTheme().colorScheme;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.outlineVariant, 1));
    painter.setBrush(colors.surfaceContainerLowest);
    // The half-pixel inset puts the 1 px pen inside the rectangle. The radius shrinks by the same
    // half pixel, so the outer edge of the stroke keeps the radius kRadius.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintSurface(painter);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Escape is taken only while onEscape is set. QWidget::keyPressEvent ignores any other key,
    // which lets it propagate to the parent.
    if (event->key() == Qt::Key_Escape && onEscape) {
      event->accept();
      onEscape();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    // The mask is the full rectangle less the four corner squares. E.g. a 300×200 panel with r 12
    // drops 12×12 squares at (0,0), (288,0), (0,188) and (288,188), and the corner pieces cover
    // those squares.
    QRegion opaque(rect());
    for (const QRect& square : cornerSquares()) opaque -= square;
    setMask(opaque);
    placeCorners();
    QWidget::resizeEvent(event);
  }
  void moveEvent(QMoveEvent* event) override {
    // The corners are siblings in window coordinates, so a move of the panel must move them too.
    placeCorners();
    QWidget::moveEvent(event);
  }
  void showEvent(QShowEvent* event) override {
    // The corners are placed before they are shown, so none appears for a moment at an old spot.
    placeCorners();
    for (const QPointer<Corner>& corner : corners_)
      if (corner) corner->show();
    QWidget::showEvent(event);
  }
  void hideEvent(QHideEvent* event) override {
    for (const QPointer<Corner>& corner : corners_)
      if (corner) corner->hide();
    QWidget::hideEvent(event);
  }

 private:
  // A corner square of the panel, painted over whatever lies beneath it.
  class Corner : public QWidget {
   public:
    // Hidden until the panel's showEvent shows it together with the panel.
    Corner(Panel* panel, QWidget* window) : QWidget(window), panel_(panel) {
      setObjectName(QStringLiteral("searchOverlayPanelCorner"));
      hide();
    }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      // Moves the origin to the panel's. E.g. with the panel at (100,50) and this corner at
      // (388,50), painting starts at (-288,0), so only this corner's part of the rounded surface
      // lands here and the page beneath shows past the rounding.
      painter.translate(panel_->pos() - pos());
      panel_->paintSurface(painter);
    }

   private:
    Panel* panel_;
  };

  std::array<QRect, 4> cornerSquares() const {
    // r is clamped to half the width and half the height, so the squares of a small panel meet but
    // never overlap. The order is top-left, top-right, bottom-left, bottom-right, the same as
    // corners_.
    const int w = width(), h = height(), r = std::min({kRadius, w / 2, h / 2});
    return {QRect(0, 0, r, r), QRect(w - r, 0, r, r), QRect(0, h - r, r, r), QRect(w - r, h - r, r, r)};
  }
  void placeCorners() {
    const std::array<QRect, 4> squares = cornerSquares();
    for (size_t i = 0; i < corners_.size(); ++i)
      if (corners_[i]) corners_[i]->setGeometry(squares[i].translated(pos()));
  }

  std::array<QPointer<Corner>, 4> corners_;
};

// binding_ reruns refresh when a watched provider changes. The constructor calls
// binding_.rebuild() only at its end, after every widget that refresh touches exists.
SearchPanelOverlay::SearchPanelOverlay(platform::ProviderContainer* container,
                                       std::function<void()> onSearchClosed, QWidget* parent)
    : QWidget(parent),
      container_(container),
      onSearchClosed_(std::move(onSearchClosed)),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("searchPanelOverlay"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  input_ = new QLineEdit(this);
  input_->setObjectName(QStringLiteral("searchInput"));
  input_->setAccessibleName(QStringLiteral("search-input-focus"));
  input_->setClearButtonEnabled(false);
  input_->addAction(AppIcons::icon(kSearchIcon), QLineEdit::LeadingPosition);
  // The overlay filters the box's own events, so focus changes, presses and keys pass through
  // eventFilter before the line edit handles them.
  input_->installEventFilter(this);
  row->addWidget(input_, 1);
  // A failed search is said on the page or in the panel with its text; the field marks it
  // inside itself rather than beside it, where the text would take the field's width.
  errorMark_ = input_->addAction(QIcon(), QLineEdit::TrailingPosition);
  errorMark_->setObjectName(QStringLiteral("searchError"));
  errorMark_->setVisible(false);
  filterButton_ = iconButton(kFilterIcon, QStringLiteral("searchFilterButton"), this);
  runButton_ = iconButton(kSearchIcon, QStringLiteral("searchRunButton"), this);
  resetButton_ = iconButton(kClearIcon, QStringLiteral("searchResetButton"), this);
  row->addWidget(filterButton_);
  row->addWidget(runButton_);
  row->addWidget(resetButton_);
  // Focusing the overlay, e.g. through forceRequestFocus or a shortcut, focuses the box.
  setFocusProxy(input_);
  setMinimumHeight(36);
  outsideClicks_ = new OutsideClicks(this);

  // Only textEdited is used, so user typing reaches the notifier and setText from syncFromState
  // does not.
  connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) {
    lastTyped_ = text;
    if (SearchInputNotifier* n = notifier()) {
      // Typing into the open panel keeps its face; a closed one opens with the first key.
      if (const SearchInputState* s = state(); s && !s->isOverlayOpen && !panel()) openForEntry();
      n->setQuery(text);
    }
  });
  connect(filterButton_, &QToolButton::clicked, this, [this] { openFilterPanel(); });
  // The run button submits with the filters parsed from the query; the filter form submits with
  // false.
  connect(runButton_, &QToolButton::clicked, this, [this] { submitAndClose(true); });
  // input_->clear() does not emit textEdited, so the notifier is cleared directly and lastTyped_
  // is reset by hand.
  connect(resetButton_, &QToolButton::clicked, this, [this] {
    if (SearchInputNotifier* n = notifier()) n->clear();
    lastTyped_.clear();
    input_->clear();
  });
  retranslate();
  binding_.rebuild();
}

SearchPanelOverlay::~SearchPanelOverlay() {
  *alive_ = false;
  // The application-wide filter is removed so that no later press reaches an overlay that is being
  // destroyed.
  qApp->removeEventFilter(outsideClicks_);
  // The panel belongs to the window, not to the overlay, so it is deleted here. A QPointer that is
  // already null makes this a delete of nullptr, which does nothing.
  delete panel_.data();
}

QWidget* SearchPanelOverlay::panel() const {
  // Counts only a visible panel: panel_ may still exist while hidden after showPanel(false).
  return panel_ && panel_->isVisible() ? panel_.data() : nullptr;
}

ChipSelector* SearchPanelOverlay::chips() const {
  return chips_.data();
}

SearchInputNotifier* SearchPanelOverlay::notifier() {
  // Null before refresh has picked a key and whenever reading the provider throws. Every caller
  // checks for null before it uses the notifier.
  if (!key_) return nullptr;
  try {
    return &container_->notifier(inputSearchProvider(*key_));
  } catch (...) {
    return nullptr;
  }
}

const SearchInputState* SearchPanelOverlay::state() {
  SearchInputNotifier* n = notifier();
  return n ? n->current() : nullptr;
}

void SearchPanelOverlay::refresh() {
  (void)binding_.watch(appLocalizationsProvider);
  retranslate();
  const platform::AsyncValue<SessionModel> session = binding_.watch(sessionManagerProvider);
  const SessionModel* model = session.valueOrNull();
  // Without a session or with a tenant id of 0 or below, the panel closes, the key is dropped and
  // the whole box stays disabled until a tenant is active.
  if (!model || model->activeTenantId <= 0) {
    closePanel();
    key_.reset();
    setEnabled(false);
    return;
  }
  setEnabled(true);
  const platform::Router* router = platform::Router::of(this);
  // Route location, desktop flag and tenant form the key, so navigating, switching layout or
  // switching tenant each select another input provider with its own state.
  const SearchInputKey key{
      SearchFamilyKey{router ? router->location() : QString(), ContextExtensions::isDesktopLayout()},
      model->activeTenantId};
  // A new key closes the panel and forgets shown_, so the next sync builds the face from scratch.
  if (!key_ || !(*key_ == key)) {
    closePanel();
    key_ = key;
    shown_.reset();
  }
  (void)binding_.watch(inputSearchProvider(*key_));
  syncFromState();
}

void SearchPanelOverlay::syncFromState() {
  const SearchInputState* s = state();
  if (!s) {
    // No state yet: showStartFailure either shows the provider's error or leaves the box waiting.
    showStartFailure();
    return;
  }
  // A state has arrived, so any start-failure face is closed.
  if (startFailure_) closePanel();
  // panelWanted_ is set when openForEntry ran before the first state. The panel opens now only if
  // the box still has the focus.
  if (panelWanted_) {
    panelWanted_ = false;
    if (input_->hasFocus()) {
      openForEntry();
      // openForEntry can change the notifier's state, so the pointer is read again.
      s = state();
      if (!s) return;
    }
  }
  SearchTexts texts(container_->read(appLocalizationsProvider));
  const bool failed = s->errorMessage.has_value();
  if (failed) {
    errorMark_->setIcon(AppIcons::icon(kErrorIcon, currentTheme().colorScheme.error));
    errorMark_->setText(texts.loadFailed());
    errorMark_->setToolTip(texts.loadFailed());
  }
  errorMark_->setVisible(failed);
  input_->setAccessibleDescription(failed ? texts.loadFailed() : QString());
  // The field is rewritten only for a query that it does not show and that was not last typed.
  // setText emits no textEdited, so this does not loop back into setQuery.
  if (s->query != input_->text() && s->query != lastTyped_) {
    input_->setText(s->query);
    lastTyped_ = s->query;
  }
  updateHint();
  // A closed state hides the panel and is still stored, so the next open compares against it.
  if (!s->isOverlayOpen) {
    if (panel()) closePanel();
    shown_ = *s;
    return;
  }
  // The face counts as changed when nothing was shown before, when the active panel kind differs,
  // or when no panel is visible.
  const bool faceChanged = !shown_ || shown_->activePanel != s->activePanel || !panel();
  // The filter face is rebuilt only on a face change or when its form is missing, since a rebuild
  // makes a new form and moves the focus into its first field. The quick face is rebuilt on any
  // difference in state.
  if (s->activePanel == SearchOverlayPanel::filters) {
    if (faceChanged || !filterPanel_) rebuildPanel();
  } else if (faceChanged || !(*shown_ == *s)) {
    rebuildPanel();
  }
  shown_ = *s;
}

void SearchPanelOverlay::updateHint() {
  const SearchInputState* s = state();
  SearchTexts texts(container_->read(appLocalizationsProvider));
  // The hint depends on focus and category, so it is updated on FocusIn, on FocusOut and on every
  // sync.
  input_->setPlaceholderText(texts.boxHint(input_->hasFocus(), s ? s->selectedCategory : std::nullopt));
}

void SearchPanelOverlay::retranslate() {
  const AppLocalizations* l10n = nullptr;
  // A throw leaves l10n null, and the texts are built from null.
  try {
    l10n = container_->read(appLocalizationsProvider);
  } catch (...) {
  }
  SearchTexts texts(l10n);
  // Escaped because Qt may read a tooltip that looks like markup as rich text.
  filterButton_->setToolTip(texts.filterTooltip().toHtmlEscaped());
  runButton_->setToolTip(texts.runTooltip().toHtmlEscaped());
  resetButton_->setToolTip(texts.resetTooltip().toHtmlEscaped());
  input_->setAccessibleDescription(texts.searchLabel());
  filterButton_->setAccessibleName(texts.filterTooltip());
  runButton_->setAccessibleName(texts.runTooltip());
  resetButton_->setAccessibleName(texts.resetTooltip());
}

void SearchPanelOverlay::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void SearchPanelOverlay::forceRequestFocus() {
  // The shortcut is for typing: the box keeps the keyboard, so the quick-result face shows even
  // when filters are set (the filter face would move the focus into its first field).
  if (const SearchInputState* s = state();
      s && panel() && s->isOverlayOpen && s->activePanel == SearchOverlayPanel::filters) {
    if (SearchInputNotifier* n = notifier()) n->showQuickResultsPanel();
  }
  input_->setFocus(Qt::ShortcutFocusReason);
}

// forTyping is true for shortcut focus; the quick-result face then opens even when filters are
// active.
void SearchPanelOverlay::openForEntry(bool forTyping) {
  SearchInputNotifier* n = notifier();
  const SearchInputState* s = state();
  // Before the search input has its first state the panel opens once it has.
  panelWanted_ = !s;
  if (!s) showStartFailure();
  if (!n || !s) return;
  const platform::Router* router = platform::Router::of(this);
  // The route's category is chosen only when it differs from the selection and is among
  // availableCategories. A route category that is not offered leaves the selection as it is.
  const std::optional<SearchCategory> routeCategory = SearchService::getCategoryForLocation(
      router ? std::optional<QString>(router->location()) : std::nullopt);
  if (routeCategory && s->selectedCategory != routeCategory &&
      std::find(s->availableCategories.begin(), s->availableCategories.end(), *routeCategory) !=
          s->availableCategories.end()) {
    n->setCategory(routeCategory);
    s = state();
    if (!s) return;
  }
  // With active filters, an entry by click or key shows the filter form first.
  if (s->hasActiveFilters() && !forTyping) {
    openFilterPanel();
  } else {
    n->openQuickResultsOverlay();
  }
}

QCoro::Task<void> SearchPanelOverlay::openFilterPanel() {
  // preparingFilters_ keeps a second click from starting a second wait while the fields load.
  if (!notifier() || preparingFilters_) co_return;
  // After the await, scope.get() returns null once the overlay is gone, and the coroutine stops
  // there instead of touching `this`.
  const platform::ScopeGuard<SearchPanelOverlay> scope(container_, this);
  preparingFilters_ = true;
  // The field definitions for the filter panel; meanwhile the panel shows a spinner.
  showPanel(true);
  // The spinner face replaces whatever the panel showed before.
  clearPanelColumn();
  auto* spinner = new QProgressBar(panel_);
  // A range of 0 to 0 turns the progress bar into a busy indicator with no value.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedHeight(80);
  panelColumn_->addWidget(spinner);
  spinner->show();
  placePanel();
  try {
    // A failed load is ignored; the code after it runs the same way either way.
    co_await container_->future(fieldsProvider);
  } catch (...) {
  }
  SearchPanelOverlay* self = scope.get();
  if (!self) co_return;
  self->preparingFilters_ = false;
  // Dropping filterPanel_ and shown_ makes the next sync count as a face change, so the form is
  // built fresh.
  self->filterPanel_ = nullptr;
  self->shown_.reset();
  if (SearchInputNotifier* n = self->notifier()) {
    const SearchInputState* s = n->current();
    // When the state already shows filters, no state change will come to trigger a sync, so the
    // panel is rebuilt here. Otherwise openFilterOverlay changes the state and syncFromState
    // builds the face.
    if (s && s->isOverlayOpen && s->activePanel == SearchOverlayPanel::filters) {
      self->rebuildPanel();
    } else {
      n->openFilterOverlay();
    }
  }
}

void SearchPanelOverlay::showPanel(bool show) {
  // Hiding keeps the panel object and its widgets; only closePanel deletes it.
  if (!show) {
    if (panel_) panel_->hide();
    qApp->removeEventFilter(outsideClicks_);
    return;
  }
  QWidget* host = window();
  // A new panel is made when there is none or the overlay now sits in another window.
  if (!panel_ || panel_->parentWidget() != host) {
    delete panel_.data();
    panel_ = new Panel(host);
    panelColumn_ = new QVBoxLayout(panel_);
    panelColumn_->setContentsMargins(12, 10, 12, 12);
    panelColumn_->setSpacing(6);
    // Resizes and moves of the window reach eventFilter, which places the panel again.
    host->installEventFilter(this);
    // Escape in one of the panel's fields (which leave it unused) comes up to the panel and closes
    // it as in the box; the field gives up its focus first, so that no other field takes it while
    // the panel goes.
    panel_->onEscape = [this] {
      if (QWidget* focused = QApplication::focusWidget(); focused && panel_ && panel_->isAncestorOf(focused))
        focused->clearFocus();
      if (SearchInputNotifier* n = notifier()) n->closeOverlay();
      closePanel();
      input_->clearFocus();
    };
  }
  panel_->show();
  panel_->lift();
  // Presses anywhere are watched only while a panel is shown; showPanel(false) and closePanel
  // remove the filter.
  qApp->installEventFilter(outsideClicks_);
}

void SearchPanelOverlay::closePanel() {
  // Each pointer into the panel is cleared before the panel goes, so no later call reaches a
  // widget of the dying panel.
  startFailure_ = nullptr;
  chips_ = nullptr;
  topResults_ = nullptr;
  recentList_ = nullptr;
  panelMessage_ = nullptr;
  filterPanel_ = nullptr;
  // onSearchClosed_ fires only when a visible panel goes away, not for the many calls, e.g. from
  // refresh, made with nothing shown.
  const bool wasShown = panel_ && panel_->isVisible();
  if (panel_) {
    // Later: the click that closes it may come from one of its own widgets.
    panel_->hide();
    panel_->deleteLater();
    panel_ = nullptr;
    panelColumn_ = nullptr;
  }
  qApp->removeEventFilter(outsideClicks_);
  if (wasShown && onSearchClosed_) onSearchClosed_();
}

void SearchPanelOverlay::rebuildPanel() {
  const SearchInputState* s = state();
  if (!s) return;
  showPanel(true);
  const SearchTexts texts(container_->read(appLocalizationsProvider));

  // The category chips head both faces.
  QList<ChipSelector::Item> items{{kAllChip, texts.all()}};
  // The "all" chip comes first, then one chip per available category in the state's order.
  for (SearchCategory category : s->availableCategories)
    items.push_back({static_cast<int>(category), texts.categoryLabel(category)});
  // No category or SearchCategory::all both select the "all" chip.
  const int selected = s->selectedCategory && *s->selectedCategory != SearchCategory::all
                           ? static_cast<int>(*s->selectedCategory)
                           : kAllChip;
  // The chips stay while their categories, texts and choice do: a new row of styled buttons on
  // every keystroke would cost more than the rest of the face.
  const bool sameChips = chips_ && chips_->parentWidget() == panel_ && chipItems_ == chipSignature(items) &&
                         chips_->selected() == QSet<int>{selected};
  ChipSelector* keptChips = sameChips ? chips_.data() : nullptr;
  // clearPanelColumn also nulls chips_, so a kept row is put back below.
  clearPanelColumn(keptChips);

  if (keptChips) {
    chips_ = keptChips;
  } else {
    chips_ = new ChipSelector(
        items, {selected}, [this](std::optional<QSet<int>> selection) { onChipChanged(selection); }, panel_);
    chips_->setObjectName(QStringLiteral("searchCategoryChips"));
    // Chips take no focus, so a click leaves the keyboard in the box.
    for (QPushButton* chip : chips_->chips()) chip->setFocusPolicy(Qt::NoFocus);
    chipItems_ = chipSignature(items);
  }
  panelColumn_->addWidget(chips_);

  if (s->activePanel == SearchOverlayPanel::filters) {
    filterPanel_ = new FilterSearchPanel(container_, *key_, panel_);
    filterPanel_->setOnSubmit([this] { submitAndClose(false); });
    panelColumn_->addWidget(filterPanel_);
  } else {
    buildQuickFace(*s);
  }
  // Widgets added to a shown panel appear only when shown (and only then count for its size).
  for (int i = 0; i < panelColumn_->count(); ++i)
    if (QWidget* widget = panelColumn_->itemAt(i)->widget()) widget->show();
  placePanel();
  // The filter face takes the focus only after the panel is placed and its widgets are shown.
  if (filterPanel_) filterPanel_->focusFirstField();
}

void SearchPanelOverlay::clearPanelColumn(QWidget* keep) {
  // The widgets are hidden at once and deleted later, so this is safe while one of them is
  // handling the press; every pointer to them is cleared.
  emptySearchColumn(panelColumn_, keep);
  chips_ = nullptr;
  topResults_ = nullptr;
  recentList_ = nullptr;
  panelMessage_ = nullptr;
  filterPanel_ = nullptr;
}

void SearchPanelOverlay::showStartFailure() {
  bool failed = false;
  try {
    // A throw while reading is treated as no failure.
    failed = key_ && container_->read(inputSearchProvider(*key_)).hasError();
  } catch (...) {
  }
  const AppLocalizations* l10n = container_->read(appLocalizationsProvider);
  const SearchTexts texts(l10n);
  if (failed) {
    errorMark_->setIcon(AppIcons::icon(kErrorIcon, currentTheme().colorScheme.error));
    errorMark_->setText(texts.loadFailed());
    errorMark_->setToolTip(texts.loadFailed());
  }
  errorMark_->setVisible(failed);
  input_->setAccessibleDescription(failed ? texts.loadFailed() : QString());
  // Starting again: the box waits without its panel.
  if (!failed) {
    if (startFailure_) closePanel();
    return;
  }
  // A failure is shown in the panel only when an open was asked for and none is shown yet;
  // otherwise only the mark in the field tells of it.
  if (!panelWanted_ || startFailure_) return;
  showPanel(true);
  clearPanelColumn();
  startFailure_ = new LoadFailurePanel(panel_);
  startFailure_->setObjectName(QStringLiteral("searchStartFailure"));
  startFailure_->setTexts(texts.loadFailed(), l10n ? l10n->loadRetry() : QStringLiteral("Erneut versuchen"));
  // Queued, so the press on the retry button finishes before the invalidation can rebuild and
  // delete this panel.
  connect(
      startFailure_, &LoadFailurePanel::retryRequested, this,
      [this] {
        if (key_) container_->invalidate(inputSearchProvider(*key_));
      },
      Qt::QueuedConnection);
  panelColumn_->addWidget(startFailure_);
  startFailure_->show();
  placePanel();
}

void SearchPanelOverlay::buildQuickFace(const SearchInputState& s) {
  const SearchTexts texts(container_->read(appLocalizationsProvider));
  const auto message = [&](const QString& text) {
    panelMessage_ = overlayLabel(text, panel_);
    panelMessage_->setObjectName(QStringLiteral("searchPanelMessage"));
    panelColumn_->addWidget(panelMessage_);
  };
  if (s.errorMessage) {
    message(texts.loadFailed());
    return;
  }
  // At least two characters after trimming give the result face; a shorter query shows recent
  // searches.
  if (SearchText::trim(s.query).size() >= 2) {
    if (s.isLoading) {
      // While the backend searches, the bar's frames are all the panel paints.
      auto* spinner = new LinearProgressIndicator(4, panel_);
      spinner->setObjectName(QStringLiteral("searchPanelSpinner"));
      panelColumn_->addWidget(spinner);
      return;
    }
    // A submitted search leaves no quick results of its own: the panel shows the first of the
    // hits the box just found, not "no results" for them.
    const bool committed = s.quickResults.empty() && s.hasCommittedSearch;
    // Only hits of type normal are kept. The committed list stops once kQuickPageSize hits are
    // kept, while quick results are taken in full.
    const std::vector<ResultModelPtr>& found = committed ? s.inlineResults : s.quickResults;
    std::vector<ResultModelPtr> hits;
    for (const ResultModelPtr& hit : found) {
      if (hit && hit->type == SearchResultType::normal) hits.push_back(hit);
      if (committed && hits.size() >= static_cast<size_t>(SearchInputNotifier::kQuickPageSize)) break;
    }
    if (hits.empty()) {
      message(texts.noResults());
      return;
    }
    auto* heading = overlayLabel(texts.topResults(), panel_, true);
    heading->setObjectName(QStringLiteral("searchPanelHeading"));
    panelColumn_->addWidget(heading);
    topResults_ = new SearchHitList(SearchHitList::Layout::vertical, panel_);
    topResults_->setObjectName(QStringLiteral("searchTopResults"));
    topResults_->setFocusPolicy(Qt::NoFocus);
    topResults_->setHits(std::move(hits));
    // The list is as tall as its rows, but at most kPanelMaxHeight less 110 px.
    topResults_->setFixedHeight(std::min(topResults_->contentHeight(), kPanelMaxHeight - 110));
    // The opened hit itself is not used: opening any hit submits the box's query with parsed
    // filters and closes the panel.
    topResults_->setOnOpen([this](const ResultModel&) { submitAndClose(true); });
    panelColumn_->addWidget(topResults_);
    return;
  }
  if (s.recentResultsFailed) {
    // The recent hits could not be read: said so, with a button that reads them again.
    const AppLocalizations* l10n = container_->read(appLocalizationsProvider);
    auto* failure = new LoadFailurePanel(panel_);
    failure->setObjectName(QStringLiteral("searchRecentFailure"));
    failure->setTexts(texts.loadFailed(), l10n ? l10n->loadRetry() : QStringLiteral("Erneut versuchen"));
    connect(
        failure, &LoadFailurePanel::retryRequested, this,
        [this] {
          if (SearchInputNotifier* n = notifier()) {
            auto task = n->reloadRecentResults();
            (void)task;
          }
        },
        Qt::QueuedConnection);
    panelColumn_->addWidget(failure);
    return;
  }
  // No recent searches: the face shows the chips alone.
  if (s.recentResults.empty()) return;
  auto* heading = overlayLabel(texts.recentSearches(), panel_, true);
  heading->setObjectName(QStringLiteral("searchPanelHeading"));
  panelColumn_->addWidget(heading);
  recentList_ = new QListWidget(panel_);
  recentList_->setObjectName(QStringLiteral("searchRecentList"));
  recentList_->setFocusPolicy(Qt::NoFocus);
  recentList_->setFrameShape(QFrame::NoFrame);
  recentList_->setUniformItemSizes(true);
  for (const ResultModelPtr& recent : s.recentResults) {
    auto* item =
        new QListWidgetItem(AppIcons::icon(kHistoryIcon), shownServerText(recent->title), recentList_);
    // The row shows the displayed text, while the raw title in UserRole is what a click puts into
    // the query.
    item->setData(Qt::UserRole, recent->title);
    item->setToolTip(shownServerText(recent->title).toHtmlEscaped());
  }
  // Rows are at least 28 px tall. E.g. 5 rows of 28 px give 144 px, under the cap of 500 − 110 =
  // 390 px.
  const int rowHeight = std::max(28, recentList_->sizeHintForRow(0));
  recentList_->setFixedHeight(std::min(rowHeight * recentList_->count() + 4, kPanelMaxHeight - 110));
  connect(recentList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const QString title = item->data(Qt::UserRole).toString();
    // lastTyped_ is set first so the sync does not write the title back. setText emits no
    // textEdited, so setQuery is called directly.
    lastTyped_ = title;
    input_->setText(title);
    if (SearchInputNotifier* n = notifier()) n->setQuery(title);
    input_->setFocus(Qt::OtherFocusReason);
  });
  panelColumn_->addWidget(recentList_);
}

void SearchPanelOverlay::placePanel() {
  if (!panel_) return;
  QWidget* host = panel_->parentWidget();
  // The panel's top-left sits 4 px below the box, in the window's coordinates, and the panel takes
  // the box's width.
  const QPoint topLeft = mapTo(host, QPoint(0, height() + 4));
  const QRect from = panel_->geometry();
  const bool placed = panel_->property(kPlacedProperty).toBool();
  // A running animation is stopped so that its geometry does not fight the new target.
  if (resizeAnimation_) resizeAnimation_->stop();
  panel_->setFixedWidth(width());
  panel_->adjustSize();
  // adjustSize lays out the fixed width first, so sizeHint gives the height for that width, capped
  // at 500 px.
  const int height = std::min(kPanelMaxHeight, panel_->sizeHint().height());
  const QRect target(topLeft.x(), topLeft.y(), width(), height);
  // A new face changes only the height: that eases out, unless the desktop turns effects off.
  const bool animate = placed && panel_->isVisible() && from.topLeft() == target.topLeft() &&
                       from.width() == target.width() && from.height() != target.height() &&
                       QApplication::isEffectEnabled(Qt::UI_General);
  // The animation changes only the height from the current geometry and deletes itself when it
  // stops.
  if (animate) {
    auto* animation = new QPropertyAnimation(panel_, "geometry", panel_);
    animation->setDuration(kPanelResizeMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(from);
    animation->setEndValue(target);
    resizeAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  } else {
    panel_->setGeometry(target);
  }
  // The mark makes later placements of the same panel eligible for the animation.
  panel_->setProperty(kPlacedProperty, true);
  panel_->lift();
}

void SearchPanelOverlay::onChipChanged(std::optional<QSet<int>> selection) {
  SearchInputNotifier* n = notifier();
  // An empty selection, e.g. from deselecting the chip, leaves the category as it is.
  if (!n || !selection || selection->isEmpty()) return;
  // The chips carry a single selection, so the first id is the chosen one.
  const int id = *selection->begin();
  n->setCategory(id == kAllChip ? SearchCategory::all : static_cast<SearchCategory>(id));
  // The focus goes back to the box so typing can go on after a chip is chosen.
  if (!input_->hasFocus()) input_->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> SearchPanelOverlay::submitAndClose(bool applyParsedFiltersFromQuery) {
  SearchInputNotifier* n = notifier();
  const SearchInputState* s = state();
  if (!n || !s || !key_) co_return;
  // The guard lets the code after the await check whether the overlay still exists.
  const platform::ScopeGuard<SearchPanelOverlay> scope(container_, this);
  // The results open only while the parish searched in is still the one shown.
  const TenantMessages parish(container_, key_->tenantId);
  // Category and tenant are copied before the await; s may not be valid after it.
  const std::optional<SearchCategory> category = s->selectedCategory;
  const int64_t tenantId = key_->tenantId;
  n->closeOverlay();
  closePanel();
  input_->clearFocus();
  // The overlay and panel are closed before the search is submitted, so the box does not stay open
  // while it runs.
  auto submitted = n->submitSearch(applyParsedFiltersFromQuery);
  co_await std::move(submitted);
  SearchPanelOverlay* self = scope.get();
  // The router moves to the results only when the overlay and the parish's container still exist
  // and the layout is desktop.
  if (!self || !parish.container() || !ContextExtensions::isDesktopLayout()) co_return;
  if (platform::Router* router = platform::Router::of(self))
    router->go(SearchResultRoutes::locationAfterSubmit(category, tenantId));
}

bool SearchPanelOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_) {
    switch (event->type()) {
      case QEvent::FocusIn:
        updateHint();
        // Opens only when neither a panel nor the state's overlay is open; a shortcut focus opens
        // for typing.
        if (const SearchInputState* s = state(); !panel() && !(s && s->isOverlayOpen)) {
          // A click gives the focus before it arrives: that click opened the panel.
          const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
          // pressOpened_ marks that the press about to arrive opened the panel, so the press case
          // below does not act on it again.
          pressOpened_ = reason == Qt::MouseFocusReason;
          openForEntry(reason == Qt::ShortcutFocusReason);
        }
        break;
      case QEvent::FocusOut: {
        updateHint();
        // Tab on to the next field leaves the search: the panel would hide what the keyboard
        // reaches next. The panel's own fields keep it open.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        // Only Tab and Backtab close the panel, and only when the focus goes outside it.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && panel() &&
            !(next && panel_->isAncestorOf(next))) {
          if (SearchInputNotifier* n = notifier()) n->closeOverlay();
          closePanel();
        }
        break;
      }
      case QEvent::MouseButtonPress:
        if (pressOpened_) {
          pressOpened_ = false;
        } else if (const SearchInputState* s = state();
                   s && panel() && s->activePanel == SearchOverlayPanel::filters) {
          // A press in the box while the filter face is shown switches to quick results, and a
          // press with no panel opens one.
          if (SearchInputNotifier* n = notifier()) n->showQuickResultsPanel();
        } else if (!panel()) {
          openForEntry();
        }
        break;
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
          case Qt::Key_Down:
          case Qt::Key_Up: {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // Arrows move through the result list first, then through the recent list; with
            // neither they open a closed panel or reach the line edit.
            if (topResults_) {
              topResults_->moveCurrent(step);
              return true;
            }
            if (recentList_ && recentList_->count() > 0) {
              // With no current row, Down picks the first row and Up the last. Otherwise the move
              // is clamped: in 3 rows, Down from row 2 stays on row 2.
              const int row = recentList_->currentRow() < 0
                                  ? (step > 0 ? 0 : recentList_->count() - 1)
                                  : std::clamp(recentList_->currentRow() + step, 0, recentList_->count() - 1);
              recentList_->setCurrentRow(row);
              return true;
            }
            if (!panel()) {
              openForEntry();
              return true;
            }
            break;
          }
          case Qt::Key_Return:
          case Qt::Key_Enter:
            if (topResults_ && topResults_->currentIndex().isValid()) {
              topResults_->openCurrent();
              return true;
            }
            if (recentList_ && recentList_->currentItem()) {
              // Enter on a recent row reuses the click handler by emitting its signal.
              emit recentList_->itemClicked(recentList_->currentItem());
              return true;
            }
            // With no chosen row, Enter submits the query, and the key is taken either way.
            submitAndClose(true);
            return true;
          case Qt::Key_Escape:
            if (SearchInputNotifier* n = notifier()) n->closeOverlay();
            closePanel();
            input_->clearFocus();
            return true;
          default:
            break;
        }
        break;
      }
      default:
        break;
    }
    return QWidget::eventFilter(watched, event);
  }
  // The window's resizes and moves place the panel again; returning false lets the window handle
  // them too.
  if (panel_ && watched == panel_->parentWidget() &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    placePanel();
    return false;
  }
  return QWidget::eventFilter(watched, event);
}

void SearchPanelOverlay::pressedAnywhere(QObject* watched, QMouseEvent* mouse) {
  if (panel()) {
    const QPoint global = mouse->globalPosition().toPoint();
    // All positions are compared in global coordinates mapped into each widget, so the box and the
    // panel are tested as they lie on screen.
    const bool inBox = rect().contains(mapFromGlobal(global));
    auto* widget = qobject_cast<QWidget*>(watched);
    // A press counts as inside the panel by position or because the pressed widget lies in it.
    const bool inPanel = panel_->rect().contains(panel_->mapFromGlobal(global)) ||
                         (widget && (widget == panel_ || panel_->isAncestorOf(widget)));
    // Menus and calendars of the filter fields float in windows of their own.
    const bool inPopup = widget && widget->window() != window();
    // Only a press outside the box, the panel and any popup window closes the search.
    if (!inBox && !inPanel && !inPopup) {
      if (SearchInputNotifier* n = notifier()) n->closeOverlay();
      closePanel();
      input_->clearFocus();
    }
  }
}

}  // namespace velmora
