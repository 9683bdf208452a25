/*
 * Provides the shared pieces of the worktime tabs. WorktimeTabFrame stacks three pages: a busy
 * bar, an error panel with retry, and a scrolling content column. A tab builds a fresh content
 * widget with startContent, fills it, and then hands it to showBuilt, which puts it at the top of
 * the column and switches to that page. The card, label and legend helpers, doughnut, period tiles
 * and list, and the wrapping row are what tabs place inside that content. Colours are read from
 * the current theme when a piece is built, except the card and tile style sheets, which are passed
 * to setThemedStyleSheet as functions of the theme.
 */
#include "modules/worktime/presentation/tabs/worktime_tab_parts.h"

#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "shared/pieces/chart_piece.h"
#include "shared/pieces/piece_library.h"
#include "shared/theme/app_theme.h"

namespace velmora {

// ---- frame ----

WorktimeTabFrame* WorktimeTabFrame::fill(QWidget* tab) {
  // The frame fills the tab with no margin. A stretch is added at the end of the content layout,
  // and showBuilt inserts ahead of it.
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* frame = new WorktimeTabFrame(tab);
  layout->addWidget(frame);
  frame->content()->addStretch(1);
  return frame;
}

QVBoxLayout* WorktimeTabFrame::startContent(QWidget*& built, const QString& objectName,
                                            const QMargins& margins) {
  // The previous build is hidden at once so it never shows beside the new one. It is deleted later
  // so it is not destroyed while an event for it may still be delivered.
  if (built) {
    built->hide();
    built->deleteLater();
  }
  // The new widget is parented to the content widget but is not in its layout; it stays out of the
  // column until showBuilt adds it.
  built = new QWidget(contentWidget_);
  built->setObjectName(objectName);
  auto* column = new QVBoxLayout(built);
  column->setContentsMargins(margins);
  column->setSpacing(0);
  return column;
}

void WorktimeTabFrame::showBuilt(QWidget* built) {
  // Index 0 puts the build before the trailing stretch and before anything else in the column.
  column_->insertWidget(0, built);
  showContent();
}

WorktimeTabFrame::WorktimeTabFrame(QWidget* parent) : QWidget(parent) {
  stack_ = new QStackedLayout(this);
  progress_ = new QWidget(this);
  auto* progressLayout = new QVBoxLayout(progress_);
  auto* bar = new QProgressBar(progress_);
  bar->setObjectName(QStringLiteral("worktimeTabProgress"));
  // A range of 0 to 0 turns the bar into an indefinite busy indicator.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedWidth(160);
  setThemedStyleSheet(bar, progressBarStyleSheet);
  progressLayout->addStretch(1);
  progressLayout->addWidget(bar, 0, Qt::AlignCenter);
  progressLayout->addStretch(1);
  stack_->addWidget(progress_);
  error_ = new LoadFailurePanel(this);
  error_->setObjectName(QStringLiteral("worktimeTabError"));
  // The panel's retry is forwarded as the frame's own retryRequested signal.
  connect(error_, &LoadFailurePanel::retryRequested, this, &WorktimeTabFrame::retryRequested);
  stack_->addWidget(error_);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // This widget is created without a parent; setWidget hands it to the scroll area, which owns it
  // from then on.
  contentWidget_ = new QWidget;
  contentWidget_->setObjectName(QStringLiteral("worktimeTabContent"));
  column_ = new QVBoxLayout(contentWidget_);
  column_->setContentsMargins(0, 0, 0, 32);
  column_->setSpacing(0);
  scroll_->setWidget(contentWidget_);
  // The pages are added in the order progress, error, scroll. The stack starts on the first page
  // added, so a new frame shows loading.
  stack_->addWidget(scroll_);
}

void WorktimeTabFrame::showLoading() {
  stack_->setCurrentWidget(progress_);
}

// The message gets a localized "Error: " prefix, and the retry button gets a localized label.
void WorktimeTabFrame::showError(const AppLocalizations& l10n, const QString& error) {
  error_->setTexts(localizedText(l10n, "Fehler: ", "Error: ", "Erreur : ", "Errore: ") + error,
                   localizedText(l10n, "Erneut versuchen", "Retry", "Réessayer", "Riprova"));
  stack_->setCurrentWidget(error_);
}

void WorktimeTabFrame::showContent() {
  stack_->setCurrentWidget(scroll_);
}

// Only shows caused by the application, such as switching back to the tab, trigger the retry. A
// show sent by the window system, such as restoring a minimized window, leaves the error in place.
void WorktimeTabFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A failure is not kept for the session: coming back to the tab loads again.
  if (!event->spontaneous() && stack_->currentWidget() == error_) emit retryRequested();
}

bool WorktimeTabFrame::isLoadingShown() const {
  return stack_->currentWidget() == progress_;
}

// ---- card ----

WorktimeCard::WorktimeCard(int padding, QWidget* parent) : QFrame(parent) {
  // The style sheet selects by this object name, so nested frames inside the card do not take its
  // background or radius.
  setObjectName(QStringLiteral("worktimeCard"));
  setThemedStyleSheet(this, [](const AppTheme& theme) {
    return QStringLiteral("QFrame#worktimeCard { background: %1; border-radius: 18px; }")
        .arg(theme.colorScheme.surfaceContainerLow.name());
  });
  column_ = new QVBoxLayout(this);
  // The padding is the same on all four sides. Spacing 0 leaves the gaps between rows to the
  // callers' addSpacing.
  column_->setContentsMargins(padding, padding, padding, padding);
  column_->setSpacing(0);
}

// ---- labels ----

QLabel* worktimeLabel(const QString& text, double pointSize, QFont::Weight weight, QWidget* parent,
                      const QString& objectName) {
  auto* label = new QLabel(text, parent);
  // Plain text keeps data such as article names from being read as rich-text markup.
  label->setTextFormat(Qt::PlainText);
  if (!objectName.isEmpty()) label->setObjectName(objectName);
  QFont font = label->font();
  // Sizes are given in logical pixels and become points at 0.75 per pixel, so 20 becomes 15 pt and
  // 14 becomes 10.5 pt. A size of 0 or below keeps the label's default size, and an empty
  // objectName leaves the name unset.
  if (pointSize > 0) font.setPointSizeF(pointSize * 0.75);  // the sizes are logical pixels
  font.setWeight(weight);
  label->setFont(font);
  return label;
}

QColor worktimeSignColor(double value) {
  const ColorScheme& scheme = currentTheme().colorScheme;
  // Zero counts as non-negative and takes the tertiary colour; only values below 0 take the error
  // colour.
  return value >= 0.0 ? scheme.tertiary : scheme.error;
}

void setLabelColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

QWidget* worktimeLegendItem(const QColor& color, const QString& label, const QString& value,
                            QWidget* parent) {
  auto* item = new QWidget(parent);
  item->setObjectName(QStringLiteral("worktimeLegendItem"));
  auto* row = new QHBoxLayout(item);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* dot = new QLabel(item);
  dot->setFixedSize(12, 12);
  // A 12 px square with a 6 px radius renders as a circle. HexArgb keeps the alpha, so a
  // translucent segment colour is translucent in the dot too.
  dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(color.name(QColor::HexArgb)));
  row->addWidget(dot);
  row->addWidget(worktimeLabel(label, 14, QFont::Normal, item, QStringLiteral("legendLabel")));
  row->addWidget(worktimeLabel(value, 14, QFont::DemiBold, item, QStringLiteral("legendValue")));
  return item;
}

// ---- doughnut ----

WorktimeDoughnut::WorktimeDoughnut(double holeSize, int height, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("worktimeDoughnut"));
  setFixedHeight(height);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  // Without the charts (their library could not be loaded) the texts in the centre show alone.
  if (ChartPiece* charts = chartPiece()) {
    const DoughnutChart doughnut =
        charts->doughnut({.holeSize = holeSize, .pieSize = 1.0, .layoutMargins = false}, this);
    // Both view_ and series_ stay null when no chart is created; setSegments and segments test
    // series_ for that case.
    view_ = doughnut.view;
    series_ = doughnut.series;
    view_->setFrameShape(QFrame::NoFrame);
    view_->setStyleSheet(QStringLiteral("background: transparent;"));
    view_->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(view_, 0, 0);
  }
  auto* centreWidget = new QWidget(this);
  // The centre texts lie over the chart, and ignoring the mouse lets pointer events pass through
  // to the chart beneath.
  centreWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
  centre_ = new QVBoxLayout(centreWidget);
  centre_->setSpacing(4);
  centre_->setAlignment(Qt::AlignCenter);
  // The centre shares grid cell (0, 0) with the chart view, so its texts sit inside the ring's
  // hole.
  grid->addWidget(centreWidget, 0, 0, Qt::AlignCenter);
}

void WorktimeDoughnut::setSegments(const std::vector<Segment>& segments) {
  // Without a chart the segments are dropped.
  if (!series_) return;
  // Each slice gets a 2 px border in the card's background colour, which reads as a gap between
  // neighbouring slices.
  const QColor gap = currentTheme().colorScheme.surfaceContainerLow;
  std::vector<ChartSlice> slices;
  for (const Segment& segment : segments)
    slices.push_back({.label = segment.label, .value = segment.value, .color = segment.color,
                      .borderColor = gap, .borderWidth = 2});
  chartPiece()->setSlices(series_, slices);
}

std::vector<WorktimeDoughnut::Segment> WorktimeDoughnut::segments() const {
  std::vector<Segment> shown;
  if (!series_) return shown;
  // The segments are read back from the chart series rather than from a stored copy. Without a
  // chart the result is empty.
  for (const ChartSlice& slice : chartPiece()->slices(series_)) shown.push_back({slice.label, slice.value, slice.color});
  return shown;
}

// ---- periods ----

QFrame* worktimeRangeTile(const IconGlyph& icon, const TimeOffRange& range, const QString& value,
                          QWidget* parent) {
  auto* tile = new QFrame(parent);
  tile->setObjectName(QStringLiteral("worktimeRangeTile"));
  // Strong focus lets the tile take focus by Tab and by click, which the :focus border in the
  // style sheet needs.
  tile->setFocusPolicy(Qt::StrongFocus);
  setThemedStyleSheet(tile, [](const AppTheme& theme) {
    return QStringLiteral(
               "QFrame#worktimeRangeTile { background: %1; border-radius: 12px; border: 2px solid "
               "transparent; }"
               "QFrame#worktimeRangeTile:hover { background: %2; }"
               "QFrame#worktimeRangeTile:focus { border: 2px solid %3; }")
        .arg(theme.colorScheme.surfaceContainerLow.name(), theme.colorScheme.surfaceContainerHigh.name(),
             theme.colorScheme.primary.name());
  });
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  auto* iconLabel = new QLabel(tile);
  iconLabel->setPixmap(AppIcons::icon(icon, currentTheme().colorScheme.primary).pixmap(24, 24));
  row->addWidget(iconLabel);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  // The day and month are padded to two digits and the year to four, separated by dots.
  const auto day = [](const ZoneTime& date) {
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
  };
  // Start and end are both converted into the app's time zone before formatting.
  text->addWidget(worktimeLabel(
      day(AppTime::inAppZone(range.start)) + QStringLiteral(" – ") + day(AppTime::inAppZone(range.end)), 14,
      QFont::DemiBold, tile, QStringLiteral("rangePeriod")));
  // The second line names the first entry's article, or is empty when the range has no entries;
  // that text is passed through shortenedText with 120.
  const QString article = range.entries.empty() ? QString() : range.entries.front().projectArticleName;
  text->addWidget(
      worktimeLabel(shortenedText(article, 120), 12, QFont::Normal, tile, QStringLiteral("rangeArticle")));
  row->addLayout(text, 1);
  row->addSpacing(8);
  row->addWidget(worktimeLabel(value, 14, QFont::Bold, tile, QStringLiteral("rangeValue")));
  return tile;
}

QWidget* worktimeRangeList(const std::vector<QFrame*>& tiles, const QString& emptyText, QWidget* parent) {
  auto* list = new QWidget(parent);
  list->setObjectName(QStringLiteral("worktimeRangeList"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(16, 0, 16, 0);
  column->setSpacing(8);
  // The empty text is added only when there are no tiles at all.
  if (tiles.empty()) {
    QLabel* empty = worktimeLabel(emptyText, 14, QFont::Normal, list, QStringLiteral("worktimeRangesEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    column->addWidget(empty);
  }
  for (QFrame* tile : tiles) {
    // Each tile is moved under the list before it is added, whatever parent it was built with.
    tile->setParent(list);
    column->addWidget(tile);
  }
  return list;
}

// ---- wrapping row ----

WorktimeWrapRow::WorktimeWrapRow(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Height-for-width lets the enclosing layout ask how tall the row is at a given width once the
  // items wrap.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void WorktimeWrapRow::addItem(QWidget* item) {
  // Items are not in a layout; place() positions them by hand. show() is needed because a widget
  // given a new parent stays hidden, and updateGeometry makes layouts query the size hints again.
  item->setParent(this);
  items_.append(item);
  item->show();
  updateGeometry();
}

// Items are packed greedily into runs. At width 100 with three items 40 wide, the first run holds
// two (40 + 16 + 40 = 96), and the third starts a new run because 96 + 16 + 40 > 100. The first
// run is then centred at x = (100 - 96) / 2 = 2.
int WorktimeWrapRow::place(int width, bool apply) const {
  constexpr int kSpacing = 16;
  constexpr int kRunSpacing = 8;
  // Items in runs, each run centred.
  std::vector<std::vector<QWidget*>> runs(1);
  int used = 0;
  for (QWidget* item : items_) {
    const int w = item->sizeHint().width();
    // A new run starts only when the current one is not empty, so an item wider than the whole
    // width still gets a run of its own, with no empty run before it.
    if (!runs.back().empty() && used + kSpacing + w > width) {
      runs.emplace_back();
      used = 0;
    }
    used += (runs.back().empty() ? 0 : kSpacing) + w;
    runs.back().push_back(item);
  }
  int y = 0;
  for (const auto& run : runs) {
    if (run.empty()) continue;
    int runWidth = 0;
    int runHeight = 0;
    for (QWidget* item : run) {
      runWidth += item->sizeHint().width();
      runHeight = std::max(runHeight, item->sizeHint().height());
    }
    // A run of n items has n - 1 gaps.
    runWidth += kSpacing * static_cast<int>(run.size() - 1);
    // A run wider than the available width, which can only be a single oversized item, starts at x
    // 0 instead of a negative offset.
    int x = std::max(0, (width - runWidth) / 2);
    if (apply) {
      for (QWidget* item : run) {
        // Every item in a run is stretched to the run's tallest height.
        item->setGeometry(x, y, item->sizeHint().width(), runHeight);
        x += item->sizeHint().width() + kSpacing;
      }
    }
    y += runHeight + kRunSpacing;
  }
  // The run spacing after the last run is removed. With no items the single empty run is skipped
  // and the result is 0.
  return y > 0 ? y - kRunSpacing : 0;
}

// With apply false, place() only measures and moves nothing, so layout queries have no side
// effects.
int WorktimeWrapRow::heightForWidth(int width) const {
  return place(width, false);
}

QSize WorktimeWrapRow::sizeHint() const {
  int width = 0;
  for (QWidget* item : items_) width += item->sizeHint().width() + 16;
  // The preferred size puts all items in one run, with 16 between neighbours, and its height is
  // measured at that width.
  return {std::max(0, width - 16), heightForWidth(std::max(0, width - 16))};
}

QSize WorktimeWrapRow::minimumSizeHint() const {
  int width = 0;
  // The minimum width is the widest single item, where at worst each item wraps into its own run,
  // and the height is measured at that width.
  for (QWidget* item : items_) width = std::max(width, item->sizeHint().width());
  return {width, heightForWidth(width)};
}

void WorktimeWrapRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Geometry is applied only here, at the new width.
  place(event->size().width(), true);
}

}  // namespace velmora
