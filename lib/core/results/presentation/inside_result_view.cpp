/*
 * Shows a module's result list under a header, or an empty placeholder when there are no items.
 * display() takes a prepared Content and hands its items to ResultListModel, which exposes title,
 * subtitle, id and selection through roles; TileDelegate paints each row with ResultTileBuilder.
 * List turns mouse and keyboard input into the view's itemTapped, itemDoubleTapped, startDrag and
 * contextMenuAt calls. When a page replaces the list, List moves keyboard focus to whichever
 * result list is shown next. A drag carries the item's id as MIME data, together with an image
 * grabbed from the row.
 */
#include "core/results/presentation/inside_result_view.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFrame>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "shared/components/elided_label.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

// German is the fallback when no localizations are given; otherwise localizedText picks among the
// four texts.
QString resultViewText(const AppLocalizations* l10n, const char* de, const char* en, const char* fr,
                       const char* it) {
  if (!l10n) return QString::fromUtf8(de);
  return localizedText(*l10n, QString::fromUtf8(de), QString::fromUtf8(en), QString::fromUtf8(fr),
                       QString::fromUtf8(it));
}

QFrame* resultViewDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setFixedHeight(1);
  line->setObjectName(QStringLiteral("resultDivider"));
  return line;
}

// These set the drag and focus visuals: the opacity of the dimmed source row and of the drag
// image, the drag image's width bounds in pixels, and the pen width of the focus outline.
constexpr double kResultDragSourceOpacity = 0.45;
constexpr double kResultDragImageOpacity = 0.85;
constexpr int kResultDragImageMinWidth = 220;
constexpr int kResultDragImageMaxWidth = 420;
constexpr int kResultFocusOutlineWidth = 2;

}  // namespace

// The id is stored both under the custom id format and as plain text, so a target that only
// accepts text still receives it; the item itself is kept in item_.
ResultDragMimeData::ResultDragMimeData(const QString& id, std::any item) : item_(std::move(item)) {
  setData(QString::fromLatin1(kIdFormat), id.toUtf8());
  setText(id);
}

ResultListModel::ResultListModel(QObject* parent) : QAbstractListModel(parent) {}

// This is a reset rather than row inserts: the whole list and the selected row change at once, so
// views drop every cached index. The pointers are not owned and must stay valid until the next
// setItems.
void ResultListModel::setItems(std::vector<const ResultModel*> items, int selectedRow) {
  beginResetModel();
  items_ = std::move(items);
  selectedRow_ = selectedRow;
  endResetModel();
}

const ResultModel* ResultListModel::itemAt(int row) const {
  // Out-of-range rows, including -1 from an invalid index, give null, which data() and paint()
  // treat as no item.
  if (row < 0 || static_cast<size_t>(row) >= items_.size()) return nullptr;
  return items_[static_cast<size_t>(row)];
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: only the invisible root has children.
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  const ResultModel* item = itemAt(index.row());
  if (!item || index.column() != 0) return {};
  switch (role) {
    case Qt::DisplayRole:
      return item->title;
    case Qt::ToolTipRole:
      return serverToolTip(item->title);
    case SubtitleRole:
      return item->subtitle;
    case IdRole:
      return item->id;
    case SelectedRole:
      // True only for the row passed to setItems as selected; a negative index matches no row.
      return index.row() == selectedRow_;
    default:
      return {};
  }
}

// Paints a row: the divider above it (not above the first), then the item's tile, outlined when it
// is the current row of a focused list; the row being dragged is dimmed.
class InsideResultViewBase::TileDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  int draggedRow = -1;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Every row is the tile height plus one pixel for the divider, and 200 pixels wide until the
    // view supplies a width.
    return {option.rect.width() > 0 ? option.rect.width() : 200, ResultTileBuilder::tileHeight() + 1};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* model = static_cast<const ResultListModel*>(index.model());
    const ResultModel* item = model->itemAt(index.row());
    if (!item) return;
    painter->save();
    // A one-pixel divider is drawn at the top of every row except the first, and the tile starts
    // just below it.
    if (index.row() > 0)
      painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1),
                        currentTheme().colorScheme.outlineVariant);
    // Only the dragged row is dimmed; restore() resets the opacity before the next row is painted.
    if (index.row() == draggedRow) painter->setOpacity(kResultDragSourceOpacity);
    const QRect tile = option.rect.adjusted(0, 1, 0, 0);
    ResultTileBuilder::paint(painter, tile, *item, index.row() == model->selectedRow(), option.widget);
    if (option.state & QStyle::State_HasFocus) {
      // The keyboard's row: an outline in the primary colour, visible on any background.
      painter->setOpacity(1.0);
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(QPen(currentTheme().colorScheme.primary, kResultFocusOutlineWidth));
      painter->setBrush(Qt::NoBrush);
      // The outline is inset 3 px at the sides and 2 px at the top and bottom, with a corner
      // radius of 8, so the 2 px pen stays inside the row.
      painter->drawRoundedRect(QRectF(tile).adjusted(3, 2, -3, -2), 8, 8);
    }
    painter->restore();
  }
};

// The rows: taps, double taps, drags and context menus go to the result view. The selected row is
// the configured item; the list's current row follows it, and when the keyboard moves the current
// row (Up, Down, Page Up, Page Down, Home, End) that row is tapped, as a click would. Enter opens
// the current row (a double tap where the view has one, else a tap); Escape is left to the page.
class InsideResultViewBase::List : public QListView {
 public:
  List(InsideResultViewBase* view, QWidget* parent) : QListView(parent), view_(view) {
    setObjectName(QStringLiteral("resultList"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Same height for every row: the view lays out 100,000 rows without asking for each size.
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(false);
    viewport()->setCursor(Qt::PointingHandCursor);
  }

  ~List() override {
    // Deleted with the keyboard: the page was replaced (see focusOutEvent).
    if (hasFocus()) handKeyboardToShownList(5);
  }

  // Puts the current row on the selected one without tapping it.
  void followSelectedRow(int row) {
    const QModelIndex index = model()->index(row, 0);
    // An invalid row (for example -1 when nothing is selected), or the row that is already
    // current, leaves the list unchanged.
    if (!index.isValid() || index == currentIndex()) return;
    // following_ tells watchCurrentRow that this change comes from the model, so nothing is
    // tapped.
    following_ = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    following_ = false;
    scrollTo(index);
  }

  void watchCurrentRow() {
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
      // Changes made by followSelectedRow or by focus-in, and moves onto the already selected row,
      // tap nothing; only a keyboard move to another row taps it.
      if (following_ || !current.isValid() || current.row() == view_->model_->selectedRow()) return;
      // After this event: the tap replaces the rows, which must not happen inside the change.
      QMetaObject::invokeMethod(
          this,
          [self = QPointer<List>(this), row = current.row()] {
            // The tap happens only if the list still exists and the row is still current, so after
            // two quick key presses only the last row is tapped.
            if (self && self->currentIndex().row() == row) self->view_->itemTapped(row);
          },
          Qt::QueuedConnection);
    });
  }

 protected:
  void hideEvent(QHideEvent* event) override {
    // Hidden with the keyboard (see focusOutEvent).
    if (hasFocus()) handKeyboardToShownList(5);
    QListView::hideEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QListView::focusOutEvent(event);
    // Focus taken away without the user's doing, or the list deleted while it had it: the page is
    // being replaced (a route change builds a module's page afresh). The list shown in its place
    // takes the keyboard back, so the arrows go on working.
    if (event->reason() == Qt::OtherFocusReason) handKeyboardToShownList(5);
  }
  // Runs after the current event, then retries one event-loop turn later while turns remain, up to
  // five tries when called with 5. The first visible result list found in the active window gets
  // the focus.
  static void handKeyboardToShownList(int turns) {
    QTimer::singleShot(0, qApp, [turns] {
      QWidget* window = QApplication::activeWindow();
      QWidget* focused = QApplication::focusWidget();
      // Where the user typed or picked something else, the focus stays.
      if (!window || (focused && (focused->testAttribute(Qt::WA_InputMethodEnabled) ||
                                  qobject_cast<QAbstractItemView*>(focused))))
        return;
      for (QListView* list : window->findChildren<QListView*>(QStringLiteral("resultList"))) {
        if (list->isVisible()) return list->setFocus(Qt::OtherFocusReason);
      }
      if (turns > 1) handKeyboardToShownList(turns - 1);
    });
  }
  void focusInEvent(QFocusEvent* event) override {
    // Focus alone puts the current row on the first row without a selected one; it opens nothing.
    following_ = true;
    QListView::focusInEvent(event);
    following_ = false;
  }
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Escape:
        return event->ignore();
      case Qt::Key_Return:
      case Qt::Key_Enter: {
        const int row = currentIndex().row();
        // With no current row, the key goes on to the parent.
        if (row < 0) return event->ignore();
        if (view_->doubleTap_) {
          view_->itemDoubleTapped(row);
        } else {
          view_->itemTapped(row);
        }
        return event->accept();
      }
      default:
        // Arrows, Page Up, Page Down, Home and End move the current row here; watchCurrentRow then
        // taps the new row.
        QListView::keyPressEvent(event);
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Only a left press is remembered, and any other button clears it, so that button's release
    // taps nothing. The base press handler is not called, so a press on its own never changes the
    // current row or the selection.
    pressedRow_ = -1;
    if (event->button() == Qt::LeftButton) {
      pressPos_ = event->position().toPoint();
      pressedRow_ = indexAt(pressPos_).row();
    }
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!view_->draggable_ || pressedRow_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
    // A drag starts only after the pointer has moved the platform's drag distance from the press
    // point, measured as a Manhattan length.
    if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
      return;
    // The pressed row is cleared before the drag starts, so the release that follows does not also
    // tap the row.
    const int row = std::exchange(pressedRow_, -1);
    view_->startDrag(row, pressPos_);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const int row = std::exchange(pressedRow_, -1);
    // A tap needs both the press and the release on the same row with the left button; releasing
    // over another row cancels it.
    if (row >= 0 && event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).row() == row)
      view_->itemTapped(row);
    event->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    if (view_->doubleTap_) {
      // The press is cleared so that the release of the second click does not tap as well.
      pressedRow_ = -1;
      const int row = indexAt(event->position().toPoint()).row();
      if (row >= 0) view_->itemDoubleTapped(row);
      event->accept();
      return;
    }
    // Without a double-tap handler the second click is just another press.
    mousePressEvent(event);
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    // Without a menu, the event goes on to the parent.
    if (!view_->contextMenu_) return event->ignore();
    const QModelIndex index = indexAt(event->pos());
    // A click outside every row passes no row, the same as a click on the empty placeholder.
    view_->contextMenuAt(index.isValid() ? std::optional<int>(index.row()) : std::nullopt,
                         event->globalPos());
    event->accept();
  }

 private:
  InsideResultViewBase* view_;
  QPoint pressPos_;
  int pressedRow_ = -1;
  bool following_ = false;
};

// Answers right clicks on the empty placeholder.
class InsideResultViewBase::ContextRegion : public QWidget {
 public:
  ContextRegion(InsideResultViewBase* view, QWidget* parent) : QWidget(parent), view_(view) {}

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    view_->contextMenuAt(std::nullopt, event->globalPos());
    event->accept();
  }

 private:
  InsideResultViewBase* view_;
};

// From top to bottom: the header with 8 px margins, a divider, then the list taking all spare
// height. display() adds a placeholder below these when it receives no items.
InsideResultViewBase::InsideResultViewBase(QWidget* parent) : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  auto* headerBox = new QWidget(this);
  auto* headerLayout = new QVBoxLayout(headerBox);
  headerLayout->setContentsMargins(8, 8, 8, 8);
  header_ = new ElidedLabel(QString(), 1, headerBox);
  header_->setObjectName(QStringLiteral("resultHeader"));
  // The font of the style, the colour of the palette: it follows a theme switch.
  TextStyle headerStyle = VelmoraTextStylesX::textStyle(this, UITextRole::title, UIRegion::search);
  headerStyle.color.reset();
  header_->setTextStyle(headerStyle);
  headerLayout->addWidget(header_);
  column_->addWidget(headerBox);
  column_->addWidget(resultViewDivider(this));

  model_ = new ResultListModel(this);
  auto* list = new List(this, this);
  list_ = list;
  delegate_ = new TileDelegate(list_);
  list_->setItemDelegate(delegate_);
  list_->setModel(model_);
  // This must come after setModel, because setModel creates the selection model that this connects
  // to.
  list->watchCurrentRow();
  column_->addWidget(list_, 1);
}

// In search mode the list is always titled "Search results"; otherwise it shows the node's own
// title, or "Folder" when there is none.
QString InsideResultViewBase::headerTextFor(bool isSearchActive, const QString& headerTitle,
                                            const AppLocalizations* l10n) {
  if (isSearchActive)
    return resultViewText(l10n, "Suchergebnisse", "Search results", "Résultats de recherche",
                          "Risultati della ricerca");
  if (!headerTitle.isEmpty()) return headerTitle;
  return resultViewText(l10n, "Ordner", "Folder", "Dossier", "Cartella");
}

// Picks the empty placeholder: search mode comes first, using the caller's title when one is
// given, then the node type decides. The none type, and any other value, get the generic no-data
// texts.
EmptySelectionPlaceholder::Options InsideResultViewBase::placeholderFor(
    bool isSearchActive, const std::optional<QString>& emptySearchTitle, ResultNodeType nodeType,
    const AppLocalizations* l10n) {
  EmptySelectionPlaceholder::Options options;
  options.compact = false;
  options.maxWidth = 520;
  const QString noMembers =
      resultViewText(l10n, "Keine Mitglieder", "No members", "Aucun membre", "Nessun membro");
  if (isSearchActive) {
    options.icon = 0xE567;
    options.title = emptySearchTitle ? *emptySearchTitle
                                     : resultViewText(l10n, "Keine Ergebnisse", "No results",
                                                      "Aucun résultat", "Nessun risultato");
    options.message =
        resultViewText(l10n, "Probieren Sie ein anderes Schlüsselwort aus.", "Try a different keyword.",
                       "Essayez un autre mot-clé.", "Prova con un’altra parola chiave.");
    return options;
  }
  switch (nodeType) {
    case ResultNodeType::folder:
      options.icon = 0xE2A4;
      options.title = resultViewText(l10n, "Dieser Ordner ist leer", "This folder is empty",
                                     "Ce dossier est vide", "Questa cartella è vuota");
      options.message = resultViewText(
          l10n, "Erstellen Sie ein neues Dokument oder laden Sie eine Datei hoch.",
          "Create a new document or upload a file.", "Créez un nouveau document ou importez un fichier.",
          "Crea un nuovo documento o carica un file.");
      return options;
    case ResultNodeType::groupHeader:
      options.icon = 0xF0D9;
      options.title = noMembers;
      options.message =
          resultViewText(l10n, "Diese Gruppe enthält keine Personen.", "This group contains no people.",
                         "Ce groupe ne contient aucune personne.", "Questo gruppo non contiene persone.");
      return options;
    case ResultNodeType::groupFolder:
      options.icon = 0xE2A4;
      options.title = noMembers;
      options.message = resultViewText(l10n, "Dieser Ordner enthält keine Gruppen mit Personen.",
                                       "This folder contains no groups with people.",
                                       "Ce dossier ne contient aucun groupe avec des personnes.",
                                       "Questa cartella non contiene gruppi con persone.");
      return options;
    case ResultNodeType::groupFolderRoot:
      options.icon = 0xF31D;
      options.title = noMembers;
      options.message = resultViewText(l10n, "Diese Personen- oder Haushaltsgruppe enthält keine Personen.",
                                       "This person or household group contains no people.",
                                       "Ce groupe de personnes ou de ménages ne contient aucune personne.",
                                       "Questo gruppo di persone o nuclei familiari non contiene persone.");
      return options;
    case ResultNodeType::none:
      break;
  }
  options.icon = 0xF126;
  options.title = resultViewText(l10n, "Keine Daten", "No data", "Aucune donnée", "Nessun dato");
  options.message =
      resultViewText(l10n, "Hier gibt es aktuell keine Inhalte.", "There is currently no content here.",
                     "Il n’y a actuellement aucun contenu ici.", "Al momento non ci sono contenuti.");
  return options;
}

QRect InsideResultViewBase::rowRect(int index) const {
  // Returns the row's rectangle in viewport coordinates, which is empty for a row outside the
  // model.
  return list_->visualRect(model_->index(index));
}

void InsideResultViewBase::clearPlaceholder() {
  // Both raw pointers are cleared first, since they point into the area deleted below.
  placeholder_ = nullptr;
  emptyArea_ = nullptr;
  if (placeholderArea_) {
    // Later: the placeholder may be inside its own event handler.
    placeholderArea_->hide();
    // Removed from the layout now, so the next content is laid out without it even though the
    // widget is deleted later.
    column_->removeWidget(placeholderArea_);
    placeholderArea_->deleteLater();
    placeholderArea_ = nullptr;
  }
}

void InsideResultViewBase::display(Content content) {
  header_->setText(shownServerText(content.header));
  draggable_ = content.draggable;
  doubleTap_ = content.doubleTap;
  contextMenu_ = content.contextMenu;
  // New content ends any dimming left over from a drag.
  delegate_->draggedRow = -1;
  clearPlaceholder();
  const bool empty = content.items.empty();
  model_->setItems(std::move(content.items), content.selectedIndex);
  // Called after setItems, so the index exists among the new rows.
  static_cast<List*>(list_)->followSelectedRow(content.selectedIndex);

  if (!empty) {
    list_->show();
    return;
  }
  list_->hide();
  // With a context menu, the empty area is a ContextRegion, so right clicks on it still reach
  // contextMenuAt; otherwise it is a plain widget.
  QWidget* holder = content.contextMenu ? new ContextRegion(this, this) : new QWidget(this);
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  placeholder_ = new EmptySelectionPlaceholder(content.placeholder, holder);
  layout->addWidget(placeholder_);
  // emptyArea_ is set only when the area answers right clicks.
  if (content.contextMenu) emptyArea_ = holder;
  placeholderArea_ = holder;
  // Added with a stretch of 1, so the placeholder takes the height the hidden list leaves.
  column_->addWidget(holder, 1);
}

void InsideResultViewBase::startDrag(int index, QPoint grabPos) {
  // Without data there is no drag.
  QMimeData* mime = dragDataFor(index);
  if (!mime) return;

  // The drag image: the row at 85 % on a transparent surface, 220 to 420 wide.
  const QRect rowArea = rowRect(index);
  const QPixmap rowImage = list_->viewport()->grab(rowArea);
  // Example: a 600 px row gives a 420 px image cut off at the right, and a 150 px row gives a 220
  // px image with the rest transparent.
  const int width = std::clamp(rowImage.width(), kResultDragImageMinWidth, kResultDragImageMaxWidth);
  QPixmap image(width, rowImage.height());
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setOpacity(kResultDragImageOpacity);
    painter.drawPixmap(0, 0, rowImage);
  }
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->setPixmap(image);
  const QPoint inRow = grabPos - rowArea.topLeft();
  // The hotspot is the press point inside the row, kept within the image width; for example, a
  // press at x 500 in a 420 px image becomes x 419.
  drag->setHotSpot(QPoint(std::clamp(inRow.x(), 0, width - 1), std::max(0, inRow.y())));

  // The row left behind is dimmed while it is dragged.
  QPointer<InsideResultViewBase> self(this);
  delegate_->draggedRow = index;
  list_->viewport()->update(rowArea);
  // exec blocks in a nested event loop until the drop or the cancel, and the view may be deleted
  // meanwhile; the guarded pointer is checked afterwards for that reason.
  drag->exec(Qt::CopyAction | Qt::MoveAction);
  if (!self) return;
  delegate_->draggedRow = -1;
  // The whole viewport is repainted, not just rowArea, because the rows may have changed or
  // scrolled during the drag.
  list_->viewport()->update();
}

}  // namespace velmora
