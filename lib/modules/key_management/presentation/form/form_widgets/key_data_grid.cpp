#include "modules/key_management/presentation/form/form_widgets/key_data_grid.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <cmath>

#include "core/utils/server_text.h"
#include "shared/theme/app_theme.h"

namespace velmora {

void KeyGridModel::setColumns(QList<KeyGridColumn> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  endResetModel();
}

void KeyGridModel::setRows(int count, CellFunction cell) {
  beginResetModel();
  rows_ = count;
  cell_ = std::move(cell);
  endResetModel();
}

QVariant KeyGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_.size() || !cell_) return {};
  const QVariant value = cell_(index.row(), index.column(), role);
  // Cells show texts from the server of any length: the view lays out only their beginning.
  if ((role == Qt::DisplayRole || role == Qt::ToolTipRole) && value.typeId() == QMetaType::QString) {
    const QString text = value.toString();
    return role == Qt::DisplayRole ? shownServerText(text) : shortenedText(text, 2 * kShownServerTextLimit);
  }
  return value;
}

QFont KeyGridModel::titleFont() {
  QFont font;
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  return font;
}

QVariant KeyGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
  if (role == Qt::DisplayRole) return columns_[section].title;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  if (role == Qt::FontRole) return titleFont();
  return {};
}

KeyDataGrid::KeyDataGrid(bool selectableRows, QWidget* parent)
    : QTableView(parent), model_(new KeyGridModel(this)) {
  setModel(model_);
  setObjectName(QStringLiteral("keyDataGrid"));
  verticalHeader()->hide();
  // Every row as high as the next and nothing measured by its content: the view places a row by
  // arithmetic, whatever the number of rows.
  verticalHeader()->setDefaultSectionSize(32);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setFixedHeight(34);
  horizontalHeader()->setHighlightSections(false);
  // The header measures its titles in its own font when it shortens them: in the titles' font, a
  // title too long for its column ends in an ellipsis instead of being cut at the column's edge.
  horizontalHeader()->setFont(KeyGridModel::titleFont());
  horizontalHeader()->setTextElideMode(Qt::ElideRight);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setAlternatingRowColors(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(selectableRows ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::StrongFocus);
  // Sideways only where the columns need more than the grid's width (see fitColumns).
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setStyleSheet(
      QStringLiteral("QTableView::item { border-bottom: 1px solid palette(midlight); padding: 0 8px; }"));
  applyColours();
  // The table view repaints its rows after a column's width changed from a timer of its own, on
  // the next turn of the event loop: the grid fits its columns whenever its width changes (and the
  // header stretches its shared ones), so a grid laid out for the window's next frame would draw
  // its rows in a second frame. It repaints them with the change instead.
  disconnect(horizontalHeader(), SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int)));
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    updateGeometries();
    viewport()->update();
  });
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit rowChosen(index.row());
  });
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] { applyColours(); });
}

void KeyDataGrid::applyColours() {
  const ColorScheme& scheme = currentTheme().colorScheme;
  QPalette p = palette();
  p.setColor(QPalette::Base, scheme.surface);
  p.setColor(QPalette::AlternateBase, scheme.surfaceContainer);
  p.setColor(QPalette::Text, scheme.onSurface);
  p.setColor(QPalette::Midlight, scheme.outlineVariant);
  setPalette(p);
  viewport()->update();
}

void KeyDataGrid::setColumns(QList<KeyGridColumn> columns) {
  model_->setColumns(std::move(columns));
  layOutItemsNow();
  measureTexts();
  applyColumnModes();
  fitColumns();
  updateHeight();
}

void KeyDataGrid::setFixedWidthsHold(bool hold) {
  fixedWidthsHold_ = hold;
  measureTexts();
  applyColumnModes();
  fitColumns();
  updateHeight();
}

void KeyDataGrid::applyColumnModes() {
  const auto& cols = model_->columns();
  for (int i = 0; i < cols.size(); ++i) {
    // Where the fixed widths hold, the grid sets every width itself (a stretching section would
    // never let the grid grow beyond its width).
    const bool stretch = cols[i].width <= 0 && !fixedWidthsHold_;
    horizontalHeader()->setSectionResizeMode(i, stretch ? QHeaderView::Stretch : QHeaderView::Fixed);
    if (cols[i].width > 0) horizontalHeader()->resizeSection(i, cols[i].width);
  }
}

void KeyDataGrid::fitColumns() {
  const auto& cols = model_->columns();
  const int available = viewport()->width();
  if (cols.isEmpty() || available <= 0) return;
  const QFontMetrics titles(KeyGridModel::titleFont());
  constexpr int kTitlePadding = 24;     // the header's padding and its sort-free margin
  constexpr int kStretchMinimum = 100;  // what a stretching column keeps at least
  int fixed = 0;
  int reducible = 0;
  int stretching = 0;
  QList<int> floors;
  for (const KeyGridColumn& col : cols) {
    const int floor = col.width > 0 ? std::min(col.width, titles.horizontalAdvance(col.title) + kTitlePadding) : 0;
    floors << floor;
    if (col.width > 0) {
      fixed += col.width;
      reducible += col.width - floor;
    } else {
      ++stretching;
    }
  }
  if (fixedWidthsHold_) {
    // The fixed columns keep their widths. Each of the others is as wide as its whole title and
    // as its texts of ordinary length (a person's name, a key's designation), so that they show
    // whole; what is left goes first to longer texts (in proportion to their need where not all
    // of it fits) and then to every such column alike. Where the columns need more than the
    // grid's width, the grid scrolls sideways.
    const int rest = std::max(0, available - fixed);
    QList<int> widths;
    QList<int> sharing;
    int wanted = 0;
    int longerNeed = 0;
    for (int i = 0; i < cols.size(); ++i) {
      if (cols[i].width > 0) {
        widths << cols[i].width;
        continue;
      }
      const int title = titles.horizontalAdvance(cols[i].title) + kTitlePadding;
      const int text = textWidths_.value(i);
      widths << std::max(title, std::min(text, kOrdinaryTextWidth));
      sharing << i;
      wanted += widths.back();
      longerNeed += std::max(0, text - widths.back());
    }
    int left = rest - wanted;
    if (!sharing.isEmpty() && left > 0) {
      int given = 0;
      for (int i : sharing) {
        const int need = std::max(0, textWidths_.value(i) - widths[i]);
        const int extra =
            longerNeed <= left ? need : static_cast<int>(static_cast<int64_t>(need) * left / longerNeed);
        widths[i] += extra;
        given += extra;
      }
      left -= given;
      const int share = left / static_cast<int>(sharing.size());
      for (int i : sharing) widths[i] += share;
      widths[sharing.last()] += left - share * static_cast<int>(sharing.size());
    }
    for (int i = 0; i < cols.size(); ++i)
      if (horizontalHeader()->sectionSize(i) != widths[i]) horizontalHeader()->resizeSection(i, widths[i]);
    return;
  }
  // A stretching column keeps at least kStretchMinimum and its whole title. The fixed columns give
  // up width down to their titles first; where even then the columns do not fit, the stretching
  // ones stay at that least width and the grid scrolls sideways.
  QList<int> stretchFloors;
  int stretchNeed = 0;
  for (const KeyGridColumn& col : cols) {
    stretchFloors << (col.width > 0 ? 0 : std::max(kStretchMinimum, titles.horizontalAdvance(col.title) + kTitlePadding));
    stretchNeed += stretchFloors.back();
  }
  const int excess = fixed + stretchNeed - available;
  const double share = excess <= 0 || reducible <= 0 ? 0.0 : std::min(1.0, double(excess) / reducible);
  int fixedUsed = 0;
  for (int i = 0; i < cols.size(); ++i) {
    if (cols[i].width <= 0) continue;
    const int width = cols[i].width - static_cast<int>(std::ceil((cols[i].width - floors[i]) * share));
    fixedUsed += width;
    if (horizontalHeader()->sectionSize(i) != width) horizontalHeader()->resizeSection(i, width);
  }
  const bool overflow = stretching > 0 && fixedUsed + stretchNeed > available;
  for (int i = 0; i < cols.size(); ++i) {
    if (cols[i].width > 0) continue;
    const auto mode = overflow ? QHeaderView::Fixed : QHeaderView::Stretch;
    if (horizontalHeader()->sectionResizeMode(i) != mode) horizontalHeader()->setSectionResizeMode(i, mode);
    if (overflow && horizontalHeader()->sectionSize(i) != stretchFloors[i])
      horizontalHeader()->resizeSection(i, stretchFloors[i]);
  }
}

void KeyDataGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  fitColumns();
  // A scroll bar along the bottom (the columns wider than the grid) takes room from the rows.
  updateHeight();
}

void KeyDataGrid::setRows(int count, KeyGridModel::CellFunction cell) {
  model_->setRows(count, std::move(cell));
  layOutItemsNow();
  measureTexts();
  fitColumns();
  updateHeight();
}

void KeyDataGrid::layOutItemsNow() {
  // A reset model has the view lay out its rows from a timer of its own, on the next turn of the
  // event loop, and repaint them there: after a frame that already showed the new rows (a page
  // built anew on a theme switch), a second one. The rows have one height and are placed by
  // arithmetic, so laying them out at once costs nothing.
  executeDelayedItemsLayout();
}

void KeyDataGrid::measureTexts() {
  textWidths_.clear();
  const auto& cols = model_->columns();
  if (!fixedWidthsHold_) {
    textWidths_ = QList<int>(cols.size(), 0);
    return;
  }
  // What a cell takes besides its text, as the view lays it out: the style sheet's padding around
  // the text's room, and the margin the style keeps inside it on either side.
  QStyleOptionViewItem probe;
  probe.initFrom(viewport());
  probe.rect = QRect(0, 0, 1000, verticalHeader()->defaultSectionSize());
  probe.features = QStyleOptionViewItem::HasDisplay;
  probe.text = QStringLiteral("x");
  const int room = style()->subElementRect(QStyle::SE_ItemViewItemText, &probe, this).width();
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const int chrome = std::max(0, probe.rect.width() - room) + 2 * margin;
  const int rows = std::min(model_->rowCount(), kMeasuredRows);
  for (int c = 0; c < cols.size(); ++c) {
    int widest = 0;
    if (cols[c].width <= 0) {
      for (int r = 0; r < rows; ++r) {
        const QModelIndex index = model_->index(r, c);
        const QVariant font = model_->data(index, Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : this->font());
        widest = std::max(widest, metrics.horizontalAdvance(model_->data(index, Qt::DisplayRole).toString()));
      }
      // A pixel to spare: a text exactly as wide as its room is shown whole.
      widest += chrome + 1;
    }
    textWidths_ << widest;
  }
}

void KeyDataGrid::setMaximumVisibleRows(int rows) {
  maxRows_ = rows;
  updateHeight();
}

int KeyDataGrid::maximumVisibleRows() const {
  return maxRows_ > 0 ? maxRows_ : kDefaultMaximumRows;
}

QSize KeyDataGrid::sizeHint() const {
  const int rows = std::min(std::max(model_->rowCount(), 1), maximumVisibleRows());
  // The sideways scroll bar shows once the columns are wider than the grid: counted from the
  // columns as laid out, so the height is right before the bar itself shows.
  const bool wider = horizontalHeader()->length() > viewport()->width();
  const int sideways = horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && wider
                           ? horizontalScrollBar()->sizeHint().height()
                           : 0;
  return {QTableView::sizeHint().width(), rows * verticalHeader()->defaultSectionSize() +
                                              horizontalHeader()->height() + sideways + 2 * frameWidth()};
}

void KeyDataGrid::updateHeight() {
  const int height = sizeHint().height();
  if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}

void KeyDataGrid::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    emit rowChosen(currentIndex().row());
    return;
  }
  QTableView::keyPressEvent(event);
}

void KeyDataGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
}

}  // namespace velmora
