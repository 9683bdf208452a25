/*
 * Shows a header over either a list of result rows or an empty-state placeholder, and rebuilds the
 * whole area below the header on every display() call. Each Row wraps a tile from
 * ResultTileBuilder and turns mouse input into itemTapped, itemDoubleTapped, startDrag and
 * contextMenuAt calls on the view, by the row's index in the last Content. ContextRegion catches
 * right clicks on empty space and reports them with no index. rows_, placeholder_, emptyArea_ and
 * resultArea_ all point into the current result area and are reset together by clearResultArea.
 */
#include "features/search_result/presentation/results/inside_result_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/utils/localized_text.h"
#include "shared/components/elided_label.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

namespace {

// Picks one of the four texts through localizedText; without localizations the German text is
// returned.
QString resultViewText(const AppLocalizations* l10n, const char* de, const char* en, const char* fr, const char* it) {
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

constexpr double kResultDragSourceOpacity = 0.45;
constexpr double kResultDragImageOpacity = 0.85;
constexpr int kResultDragImageMinWidth = 220;
constexpr int kResultDragImageMaxWidth = 420;

}  // namespace

// The id is set both under kIdFormat and as plain text, so a drop target that accepts only text
// still receives it; item_ holds the full item as std::any.
ResultDragMimeData::ResultDragMimeData(const QString& id, std::any item) : item_(std::move(item)) {
  setData(QString::fromLatin1(kIdFormat), id.toUtf8());
  setText(id);
}

// Answers right clicks for the space it covers (the empty placeholder, the filler below the rows).
class InsideResultViewBase::ContextRegion : public QWidget {
 public:
  ContextRegion(InsideResultViewBase* view, QWidget* parent) : QWidget(parent), view_(view) {}

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    // nullopt as the index tells the view that the menu was opened on empty space, not on a row.
    view_->contextMenuAt(std::nullopt, event->globalPos());
    event->accept();
  }

 private:
  InsideResultViewBase* view_;
};

// One row: the tile of an item, with tap, double tap, drag and context menu.
class InsideResultViewBase::Row : public QWidget {
 public:
  Row(InsideResultViewBase* view, int index, bool draggable, bool doubleTap, bool contextMenu, QWidget* parent)
      : QWidget(parent),
        view_(view),
        index_(index),
        draggable_(draggable),
        doubleTap_(doubleTap),
        contextMenu_(contextMenu) {
    setObjectName(QStringLiteral("resultRow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCursor(Qt::PointingHandCursor);
  }

  QWidget* tile() const { return tile_; }
  void setTile(QWidget* tile) {
    tile_ = tile;
    layout()->addWidget(tile);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      // The press position is kept both as the origin of the start-drag distance check and as the
      // drag image's hot spot.
      pressPos_ = event->position().toPoint();
      pressed_ = true;
    }
    // Accepting the press makes this row the mouse grabber, so the following move and release
    // events come here.
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!draggable_ || !pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    // Example: with a start distance of 10, a move of 6 right and 3 down (Manhattan length 9) is
    // still a tap; 6 and 4 starts the drag.
    if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    // pressed_ is cleared before the drag, so the release after the drop is not taken as a tap.
    pressed_ = false;
    view_->startDrag(this, pressPos_);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool wasPressed = pressed_ && event->button() == Qt::LeftButton;
    pressed_ = false;
    // Only a left release inside the row that ends a press made here counts as a tap; a release
    // after a drag or outside the row does not.
    if (wasPressed && rect().contains(event->position().toPoint())) view_->itemTapped(index_);
    event->accept();
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    if (doubleTap_) {
      pressed_ = false;
      // pressed_ is cleared so the release of the second click does not fire a single tap as well.
      view_->itemDoubleTapped(index_);
      event->accept();
      return;
    }
    // Without a double-tap handler the second click is just another press.
    mousePressEvent(event);
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    // An ignored event is passed on to the row's parent widgets.
    if (!contextMenu_) return event->ignore();
    view_->contextMenuAt(index_, event->globalPos());
    event->accept();
  }

 private:
  InsideResultViewBase* view_;
  int index_;
  bool draggable_;
  bool doubleTap_;
  bool contextMenu_;
  QWidget* tile_ = nullptr;
  QPoint pressPos_;
  bool pressed_ = false;
};

// The header and divider are added once here; display() only appends and removes the result area
// below them, so they always stay first in column_.
InsideResultViewBase::InsideResultViewBase(QWidget* parent) : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  auto* headerBox = new QWidget(this);
  auto* headerLayout = new QVBoxLayout(headerBox);
  headerLayout->setContentsMargins(8, 8, 8, 8);
  header_ = new ElidedLabel(QString(), 1, headerBox);
  header_->setObjectName(QStringLiteral("resultHeader"));
  header_->setTextStyle(VelmoraTextStylesX::textStyle(this, UITextRole::title, UIRegion::search));
  headerLayout->addWidget(header_);
  column_->addWidget(headerBox);
  column_->addWidget(resultViewDivider(this));
}

QString InsideResultViewBase::headerTextFor(bool isSearchActive, const QString& headerTitle,
                                            const AppLocalizations* l10n) {
  // An active search always shows the search-results title, even when headerTitle is set;
  // otherwise the given title is used, and the folder title only when it is empty.
  if (isSearchActive) return resultViewText(l10n, "Suchergebnisse", "Search results", "Résultats de recherche",
                                  "Risultati della ricerca");
  if (!headerTitle.isEmpty()) return headerTitle;
  return resultViewText(l10n, "Ordner", "Folder", "Dossier", "Cartella");
}

EmptySelectionPlaceholder::Options InsideResultViewBase::placeholderFor(bool isSearchActive,
                                                                        const std::optional<QString>& emptySearchTitle,
                                                                        ResultNodeType nodeType,
                                                                        const AppLocalizations* l10n) {
  EmptySelectionPlaceholder::Options options;
  options.compact = false;
  options.maxWidth = 520;
  const QString noMembers = resultViewText(l10n, "Keine Mitglieder", "No members", "Aucun membre", "Nessun membro");
  if (isSearchActive) {
    // With a search active, nodeType is not consulted; a given emptySearchTitle replaces only the
    // title, and the message stays the keyword hint.
    options.icon = 0xE567;
    options.title = emptySearchTitle ? *emptySearchTitle
                                     : resultViewText(l10n, "Keine Ergebnisse", "No results", "Aucun résultat",
                                            "Nessun risultato");
    options.message = resultViewText(l10n, "Probieren Sie ein anderes Schlüsselwort aus.", "Try a different keyword.",
                           "Essayez un autre mot-clé.", "Prova con un’altra parola chiave.");
    return options;
  }
  switch (nodeType) {
    case ResultNodeType::folder:
      options.icon = 0xE2A4;
      options.title = resultViewText(l10n, "Dieser Ordner ist leer", "This folder is empty", "Ce dossier est vide",
                           "Questa cartella è vuota");
      options.message = resultViewText(l10n, "Erstellen Sie ein neues Dokument oder laden Sie eine Datei hoch.",
                             "Create a new document or upload a file.",
                             "Créez un nouveau document ou importez un fichier.",
                             "Crea un nuovo documento o carica un file.");
      return options;
    case ResultNodeType::groupHeader:
      options.icon = 0xF0D9;
      options.title = noMembers;
      options.message = resultViewText(l10n, "Diese Gruppe enthält keine Personen.", "This group contains no people.",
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
    // none, and any value not listed, falls through to the generic no-data placeholder after the
    // switch.
    case ResultNodeType::none:
      break;
  }
  options.icon = 0xF126;
  options.title = resultViewText(l10n, "Keine Daten", "No data", "Aucune donnée", "Nessun dato");
  options.message = resultViewText(l10n, "Hier gibt es aktuell keine Inhalte.", "There is currently no content here.",
                         "Il n’y a actuellement aucun contenu ici.", "Al momento non ci sono contenuti.");
  return options;
}

QWidget* InsideResultViewBase::tile(int index) const { return static_cast<Row*>(row(index))->tile(); }

void InsideResultViewBase::clearResultArea() {
  // The pointers are dropped first; the widgets they name all live inside resultArea_ and are
  // deleted with it.
  rows_.clear();
  placeholder_ = nullptr;
  emptyArea_ = nullptr;
  if (resultArea_) {
    // Later: the old rows may be inside their own event handler (a tap that changed the list).
    resultArea_->hide();
    column_->removeWidget(resultArea_);
    resultArea_->deleteLater();
    resultArea_ = nullptr;
  }
}

void InsideResultViewBase::display(const Content& content) {
  header_->setText(content.header);
  clearResultArea();

  if (content.items.empty()) {
    // The holder is a ContextRegion only when context menus are on, so a right click on the empty
    // placeholder opens the view's menu with no index.
    QWidget* holder = content.contextMenu ? new ContextRegion(this, this) : new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    placeholder_ = new EmptySelectionPlaceholder(content.placeholder, holder);
    layout->addWidget(placeholder_);
    if (content.contextMenu) emptyArea_ = holder;
    resultArea_ = holder;
    column_->addWidget(holder, 1);
    return;
  }

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("resultScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // widgetResizable makes body follow the viewport width; with the horizontal bar off, the tiles
  // get no more width than the view has.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  for (size_t i = 0; i < content.items.size(); ++i) {
    // Dividers go only between rows: 3 items give row, divider, row, divider, row.
    if (i > 0) list->addWidget(resultViewDivider(body));
    const int index = static_cast<int>(i);
    auto* row = new Row(this, index, content.draggable, content.doubleTap, content.contextMenu, body);
    row->setTile(ResultTileBuilder::build(*content.items[i], index == content.selectedIndex, row));
    rows_.push_back(row);
    list->addWidget(row);
  }
  if (content.contextMenu) {
    emptyArea_ = new ContextRegion(this, body);
    emptyArea_->setObjectName(QStringLiteral("resultEmptyArea"));
    emptyArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The region takes the remaining height below the rows with stretch 1, so right clicks under
    // the last row still reach contextMenuAt.
    list->addWidget(emptyArea_, 1);
  } else {
    list->addStretch(1);
  }
  scroll->setWidget(body);
  resultArea_ = scroll;
  column_->addWidget(scroll, 1);
}

void InsideResultViewBase::startDrag(Row* row, QPoint grabPos) {
  // The row's position in rows_ equals the index it was created with in display().
  const int index = static_cast<int>(std::find(rows_.begin(), rows_.end(), row) - rows_.begin());
  QMimeData* mime = dragDataFor(index);
  // A null from dragDataFor means this item cannot be dragged, and no drag starts.
  if (!mime) return;

  // The drag image: the row at 85 % on a transparent surface, 220 to 420 wide.
  const QPixmap rowImage = row->grab();
  // Example: a 180-pixel row gives a 220-wide image with 40 transparent pixels on the right; a
  // 600-pixel row is cut to 420.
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
  // The hot spot is the press point, moved left to width − 1 when the press lay beyond a cut
  // image, so the cursor stays on the image.
  drag->setHotSpot(QPoint(std::min(grabPos.x(), width - 1), grabPos.y()));

  // The row left behind is dimmed while it is dragged.
  QPointer<Row> source(row);
  auto* effect = new QGraphicsOpacityEffect(row);
  effect->setOpacity(kResultDragSourceOpacity);
  row->setGraphicsEffect(effect);
  drag->exec(Qt::CopyAction | Qt::MoveAction);
  // exec() returns only after the drop or cancel; the QPointer turns null if the row was destroyed
  // meanwhile, so the effect is removed only from a live row, and setGraphicsEffect deletes it.
  if (source) source->setGraphicsEffect(nullptr);
}

}  // namespace velmora
