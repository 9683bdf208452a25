/*
 * Builds the work tab: a year card with a doughnut of booked against remaining hours, a week card
 * with a bar chart of daily hours, and a sideways-scrolling strip of month progress cards. The
 * binding reruns refresh whenever a watched provider changes or the theme switches, and refresh
 * releases the previous content and builds it all again. yearCard and weekCard pass back the
 * widgets the tab exposes through pointer out-parameters, and placeYearAndWeek lays the two cards
 * side by side or stacked as the width crosses the break.
 */
#include "modules/worktime/presentation/tabs/worktime_work_tab.h"

#include <QBoxLayout>
#include <QGraphicsView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/app_time.h"
#include "core/utils/server_text.h"
#include "modules/worktime/domain/worktime_date_labels.h"
#include "modules/worktime/domain/worktime_tab_figures.h"
#include "modules/worktime/presentation/command_bar/worktime_command_bars.h"
#include "modules/worktime/presentation/tabs/worktime_tab_parts.h"
#include "modules/worktime/presentation/widgets/worktime_linear_gauge.h"
#include "modules/worktime/state/worktime_derived_providers.h"
#include "platform/state/provider_container.h"
#include "shared/pieces/chart_piece.h"
#include "shared/pieces/piece_library.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace F = WorktimeTabFigures;

namespace {

// Widths above this put the year and week cards side by side; at 900 or less they stack, e.g. 901
// is wide and 900 is narrow.
constexpr int kWideBreak = 900;

// Each call builds new widgets and overwrites the three out-pointers with the new doughnut,
// balance label and previous-year label.
QWidget* yearCard(const WorkYearOverview& overview, const AppLocalizations& l10n, WorktimeDoughnut** doughnut,
                  QLabel** balance, QLabel** previous) {
  const F::YearFigures figures = F::yearFigures(overview);
  auto* card = new WorktimeCard(16);
  card->setObjectName(QStringLiteral("worktimeYearCard"));
  card->column()->addWidget(worktimeLabel(
      localizedText(l10n, "Jahresübersicht", "Year overview", "Aperçu annuel", "Panoramica annuale"), 16,
      QFont::DemiBold, card));
  card->column()->addSpacing(12);
  auto* row = new QHBoxLayout;
  row->setSpacing(24);
  const QColor primary = currentTheme().colorScheme.primaryContainer;
  // The remainder slice and the required-hours legend dot use the primary colour at 18 % opacity,
  // so the two slices differ in strength, not in hue.
  QColor faint = primary;
  faint.setAlphaF(0.18f);
  *doughnut = new WorktimeDoughnut(0.72, 200, card);
  (*doughnut)->setFixedWidth(200);
  (*doughnut)->setSegments(
      {{QStringLiteral("Ist"), figures.actual, primary}, {QStringLiteral("Rest"), figures.rest, faint}});
  *balance =
      worktimeLabel(F::signedHours(figures.balance), 18, QFont::Bold, card, QStringLiteral("yearBalance"));
  // A balance of 0 or more takes the tertiary colour and a negative one the error colour, e.g.
  // -3.5 hours shows in the error colour.
  setLabelColor(*balance, worktimeSignColor(figures.balance));
  (*doughnut)->centre()->addWidget(*balance, 0, Qt::AlignCenter);
  row->addWidget(*doughnut);
  auto* legend = new QVBoxLayout;
  legend->setSpacing(8);
  // The stretches above and below centre the two legend items vertically beside the doughnut.
  legend->addStretch(1);
  legend->addWidget(worktimeLegendItem(primary, QStringLiteral("Ist:"),
                                       AppTime::doubleHoursToFormatted(figures.actual, true), card));
  legend->addWidget(worktimeLegendItem(faint, QStringLiteral("Soll:"),
                                       AppTime::doubleHoursToFormatted(figures.required, true), card));
  legend->addStretch(1);
  row->addLayout(legend, 1);
  card->column()->addLayout(row);
  card->column()->addSpacing(12);
  auto* previousRow = new QHBoxLayout;
  previousRow->setSpacing(6);
  previousRow->addWidget(worktimeLabel(QStringLiteral("GLAZ Vorjahr:"), 14, QFont::Normal, card));
  *previous = worktimeLabel(F::signedHours(figures.previousYearBalance), 14, QFont::DemiBold, card,
                            QStringLiteral("previousYearBalance"));
  setLabelColor(*previous, worktimeSignColor(figures.previousYearBalance));
  previousRow->addWidget(*previous);
  previousRow->addStretch(1);
  card->column()->addLayout(previousRow);
  // The trailing stretch keeps the contents at the top when the card is taller than they need, as
  // beside a taller week card.
  card->column()->addStretch(1);
  return card;
}

// Builds the week card from week.days; the bar set and axis come back through out-parameters, and
// each legend value label is appended to legendValues in the order required, worked, balance.
QWidget* weekCard(const WorkWeekOverview& week, const AppLocalizations& l10n, const QString& locale,
                  QBarSet** bars, QValueAxis** axis, QList<QLabel*>* legendValues) {
  auto* card = new WorktimeCard(16);
  card->setObjectName(QStringLiteral("worktimeWeekCard"));
  card->column()->addWidget(worktimeLabel(localizedText(l10n, "Wochenübersicht", "Week overview",
                                                        "Aperçu hebdomadaire", "Panoramica settimanale"),
                                          16, QFont::DemiBold, card));
  card->column()->addSpacing(12);
  const ColorScheme& scheme = currentTheme().colorScheme;
  BarChartLook look{.setName = QStringLiteral("Ist"),
                    .barColor = scheme.primaryContainer,
                    .barWidth = 0.6,
                    .labelsColor = scheme.onSurface,
                    .gridColor = scheme.outlineVariant,
                    .tickInterval = 2,
                    .labelFormat = QStringLiteral("%.0f")};
  // Each day adds its weekday, formatted with the skeleton E in the given locale, and its total
  // hours, so categories and values stay index-aligned.
  for (const WeekDayHelper& day : week.days) {
    look.categories << WorktimeDateLabels::formatSkeleton(day.date, QStringLiteral("E"), locale);
    look.values.push_back(day.totalHours);
  }
  // The axis top is derived from all the day values collected above.
  look.maximum = F::weekChartMaximum(look.values);
  // Without the charts (their library could not be loaded) the card shows the week's figures below.
  if (ChartPiece* charts = chartPiece()) {
    const BarChart chart = charts->bars(look, card);
    *bars = chart.bars;
    *axis = chart.axis;
    // No frame, a transparent background and no focus let the chart read as part of the card and
    // keep it out of the Tab order.
    QGraphicsView* view = chart.view;
    view->setObjectName(QStringLiteral("worktimeWeekChart"));
    view->setFixedHeight(230);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setFocusPolicy(Qt::NoFocus);
    card->column()->addWidget(view);
  } else {
    *bars = nullptr;
    *axis = nullptr;
  }
  card->column()->addSpacing(16);
  auto* legend = new QHBoxLayout;
  // The balance is worked minus required, e.g. 38.5 against 40 gives -1.5 and the error colour on
  // the Saldo value.
  const double balance = week.actualHours - week.requiredHours;
  const std::pair<QString, QString> entries[] = {
      {QStringLiteral("Soll"), AppTime::doubleHoursToFormatted(week.requiredHours, true)},
      {QStringLiteral("Ist"), AppTime::doubleHoursToFormatted(week.actualHours, true)},
      {QStringLiteral("Saldo"), F::signedHours(balance)}};
  // Each entry is a centred name above its value; stretch factor 1 lets the three columns share
  // the width equally.
  for (const auto& [name, value] : entries) {
    auto* item = new QVBoxLayout;
    item->setSpacing(2);
    item->addWidget(worktimeLabel(name, 12, QFont::Normal, card), 0, Qt::AlignHCenter);
    QLabel* valueLabel = worktimeLabel(value, 14, QFont::DemiBold, card, QStringLiteral("weekLegendValue"));
    if (name == QStringLiteral("Saldo")) setLabelColor(valueLabel, worktimeSignColor(balance));
    item->addWidget(valueLabel, 0, Qt::AlignHCenter);
    legendValues->append(valueLabel);
    legend->addLayout(item, 1);
  }
  card->column()->addLayout(legend);
  return card;
}

}  // namespace

// The fixed width of 280 gives every month card in the strip the same size.
WorktimeProgressCard::WorktimeProgressCard(const WorkMonthOverview& month, const AppLocalizations& l10n,
                                           QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("worktimeProgressCard"));
  setFixedWidth(280);
  // The object-name selector scopes the rounded background to this frame, so child frames keep
  // their own look.
  setThemedStyleSheet(this, [](const AppTheme& theme) {
    return QStringLiteral("QFrame#worktimeProgressCard { background: %1; border-radius: 18px; }")
        .arg(theme.colorScheme.surfaceContainerLow.name());
  });
  const F::MonthFigures figures = F::monthFigures(month);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);
  auto* title = new QHBoxLayout;
  title->setSpacing(10);
  title->addWidget(worktimeLabel(shortenedText(month.monthName, 40), 16, QFont::DemiBold, this,
                                 QStringLiteral("monthName")));
  balance_ =
      worktimeLabel(F::signedHours(figures.balance), 16, QFont::Bold, this, QStringLiteral("monthBalance"));
  setLabelColor(balance_, worktimeSignColor(figures.balance));
  title->addWidget(balance_);
  title->addStretch(1);
  column->addLayout(title);
  column->addSpacing(18);
  // Each line is a 14-point label added in call order, so the order of the calls below is the
  // order shown.
  const auto line = [&](const QString& text) {
    column->addWidget(worktimeLabel(text, 14, QFont::Normal, this, QStringLiteral("monthLine")));
  };
  // With a whole-month target the card shows the target through today and the full month's;
  // without one it shows a single required line.
  if (figures.wholeMonth) {
    line(localizedText(l10n, "Soll bis heute: ", "Target through today: ", "Heures prévues à ce jour : ",
                       "Ore previste fino a oggi: ") +
         AppTime::doubleHoursToFormatted(figures.target));
    column->addSpacing(6);
    line(localizedText(l10n, "Soll ganzer Monat: ", "Full-month target: ", "Heures prévues pour le mois : ",
                       "Ore previste per l'intero mese: ") +
         AppTime::doubleHoursToFormatted(*figures.wholeMonth));
  } else {
    line(localizedText(l10n, "Soll", "Required", "Prévu", "Previsto") + QStringLiteral(": ") +
         AppTime::doubleHoursToFormatted(figures.target));
  }
  column->addSpacing(6);
  line(localizedText(l10n, "Ist", "Worked", "Travaillé", "Lavorato") + QStringLiteral(": ") +
       AppTime::doubleHoursToFormatted(figures.booked));
  column->addSpacing(18);
  gauge_ = new WorktimeLinearGauge(this);
  // The gauge takes a percentage, e.g. a ratio of 0.85 sets 85.
  gauge_->setValue(100.0 * figures.ratio);
  column->addWidget(gauge_);
}

// container_ is kept for the locale name weekCard needs.
WorkTimeWorkTab::WorkTimeWorkTab(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("worktimeWorkTab"));
  frame_ = WorktimeTabFrame::fill(this);
  connect(frame_, &WorktimeTabFrame::retryRequested, this, [container] {
    if (const int64_t tenant = readActiveTenantId(*container); tenant != 0)
      reloadYearBalances(*container, tenant);
  });
  // Charts take their colours when built: a theme switch builds them again.
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, this, [this] { binding_.rebuild(); });
  // The first build runs here, after frame_ exists, since refresh uses it.
  binding_.rebuild();
}

// Before the first build built_ is null and the list is empty.
QList<WorktimeProgressCard*> WorkTimeWorkTab::monthCards() const {
  return built_ ? built_->findChildren<WorktimeProgressCard*>() : QList<WorktimeProgressCard*>{};
}

void WorkTimeWorkTab::refresh() {
  const int64_t tenant = watchActiveTenantId(binding_);
  if (tenant == 0) {
    frame_->showLoading();
    return;
  }
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  (void)binding_.watch(appLocaleProvider);
  // The overview is keyed by the selected year, so choosing another year rebuilds the tab with
  // that year's data.
  const ZoneTime year = binding_.watch(selectedWorkOverviewYearProvider(tenant));
  const auto overview = binding_.watch(workYearOverviewProvider(WorktimeTenantDate{tenant, year}));
  const WorkWeekOverview week = binding_.watch(workWeekOverviewProvider(tenant));
  // An error is checked before any value, so a failed load shows the failure panel and its retry.
  if (overview.hasError()) {
    frame_->showError(l10n, overview.errorText());
    return;
  }
  const WorkYearOverview* data = overview.valueOrNull();
  // The progress shows while there is no value, or while a load runs before anything was built;
  // with content built and a value at hand, the tab rebuilds from that value instead of hiding its
  // content.
  if (!data || (overview.isLoading() && !built_)) {
    frame_->showLoading();
    return;
  }
  // weekCard appends to weekLegend_, so it is emptied first; otherwise the previous build's labels
  // would stay ahead of the new ones.
  weekLegend_.clear();
  // The column has no margins here, because yearAndWeek_ and the strip set their own.
  auto* column = frame_->startContent(built_, QStringLiteral("worktimeWorkContent"), QMargins(0, 0, 0, 0));
  yearAndWeek_ = new QBoxLayout(QBoxLayout::LeftToRight);
  yearAndWeek_->setContentsMargins(16, 12, 16, 0);
  yearAndWeek_->setSpacing(16);
  // Stretch factor 1 on both cards splits the row equally when they sit side by side.
  yearAndWeek_->addWidget(yearCard(*data, l10n, &yearDoughnut_, &yearBalance_, &previousYear_), 1);
  yearAndWeek_->addWidget(
      weekCard(week, l10n, worktimeLocaleName(*container_), &weekBars_, &weekAxis_, &weekLegend_), 1);
  column->addLayout(yearAndWeek_);
  column->addSpacing(16);
  months_ = new QScrollArea(built_);
  months_->setObjectName(QStringLiteral("worktimeMonthStrip"));
  months_->setFrameShape(QFrame::NoFrame);
  months_->setWidgetResizable(true);
  months_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  months_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* strip = new QWidget;
  auto* stripRow = new QHBoxLayout(strip);
  stripRow->setContentsMargins(16, 12, 16, 12);
  stripRow->setSpacing(12);
  // One card per entry of data->months, in that order, then a stretch that packs them to the left
  // when they do not fill the width.
  for (const WorkMonthOverview& month : data->months)
    stripRow->addWidget(new WorktimeProgressCard(month, l10n, strip));
  stripRow->addStretch(1);
  months_->setWidget(strip);
  // The strip's preferred height plus the scroll bar's keeps the always-shown bar below the cards
  // rather than over them, and leaves nothing to scroll vertically.
  months_->setFixedHeight(strip->sizeHint().height() + months_->horizontalScrollBar()->sizeHint().height());
  column->addWidget(months_);
  column->addSpacing(16);
  // Index 0 puts the content ahead of the frame column's trailing stretch.
  frame_->content()->insertWidget(0, built_);
  // The arrangement is set now, before showing, so the tab starts right for its current width;
  // resizeEvent keeps it current afterwards.
  placeYearAndWeek();
  frame_->showContent();
}

void WorkTimeWorkTab::placeYearAndWeek() {
  // Does nothing before the first build, while yearAndWeek_ is null.
  if (yearAndWeek_)
    yearAndWeek_->setDirection(width() > kWideBreak ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void WorkTimeWorkTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeYearAndWeek();
}

}  // namespace velmora
