/*
 * Shows one tenant's member movements for a chosen period as a dashboard card. A stacked layout
 * switches between a busy page, a message label, a failure panel and the content page. refresh
 * picks the page from the notifier's AsyncValue, and showState fills the content: the period text,
 * the range box, the total pill, the doughnut slices, a summary grid of types with their counts
 * and shares, and a table of all movements, newest first. Picking a range calls setRange on the
 * notifier, and the new state comes back through the binding into refresh.
 */
#include "features/dashboard/presentations/members_movements/members_movements.h"

#include <QComboBox>
#include <QEvent>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/server_text.h"
#include "core/widgets/load_failure_panel.h"
#include "features/dashboard/presentations/dashboard_table.h"
#include "features/dashboard/presentations/dashboard_texts.h"
#include "features/dashboard/presentations/members_movements/members_movements_notifier.h"
#include "shared/pieces/chart_piece.h"
#include "shared/pieces/piece_library.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace MembersMovementsTexts {

// Each known movement type maps to its text in the four dashboard languages via dashboardText; any
// other value falls back to "-".
QString labelForType(const AppLocalizations& l10n, member::ProtoMemberMovementType type) {
  switch (type) {
    case member::MEMBER_MOVEMENT_TYPE_BIRTH:
      return dashboardText(l10n, "Geburt", "Birth", "Naissance", "Nascita");
    case member::MEMBER_MOVEMENT_TYPE_DEATH:
      return dashboardText(l10n, "Tod", "Death", "Décès", "Decesso");
    case member::MEMBER_MOVEMENT_TYPE_EXIT:
      return dashboardText(l10n, "Austritt", "Exit", "Sortie", "Uscita");
    case member::MEMBER_MOVEMENT_TYPE_ENTRY:
      return dashboardText(l10n, "Beitritt", "Entry", "Entrée", "Entrata");
    case member::MEMBER_MOVEMENT_TYPE_MOVE_OUT:
      return dashboardText(l10n, "Wegzug", "Move-out", "Départ", "Trasferimento in uscita");
    case member::MEMBER_MOVEMENT_TYPE_MOVE_IN:
      return dashboardText(l10n, "Zuzug", "Move-in", "Arrivée", "Trasferimento in entrata");
    case member::MEMBER_MOVEMENT_TYPE_CHURCH_WEDDING:
      return dashboardText(l10n, "Kirchentrauung", "Church wedding", "Mariage religieux",
                           "Matrimonio religioso");
    case member::MEMBER_MOVEMENT_TYPE_FUNERAL:
      return dashboardText(l10n, "Beerdigung", "Funeral", "Enterrement", "Funerale");
    default:
      return QStringLiteral("-");
  }
}

// Rounds to the nearest whole percent, so shares need not add up to 100: three groups of 1 in a
// total of 3 give 33 each, 99 in all. A total of zero or less gives 0 instead of dividing by it.
int sharePercent(int count, int total) {
  if (total <= 0) return 0;
  return static_cast<int>(std::lround(static_cast<double>(count) / total * 100.0));
}

}  // namespace MembersMovementsTexts

namespace {

// Builds a plain-text label. The size argument is applied as a pixel size, and the weight is cast
// to QFont::Weight, so callers pass values such as 400 or 700.
QLabel* movementsLabel(QWidget* parent, int pointSize, int weight) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pointSize);
  font.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(font);
  return label;
}

}  // namespace

MembersMovements::MembersMovements(platform::ProviderContainer* container, int64_t tenantId, QWidget* parent)
    : QWidget(parent),
      tenantId_(tenantId),
      container_(container),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("membersMovements"));
  stack_ = new QStackedLayout(this);
  busy_ = new QWidget(this);
  busy_->setMinimumHeight(120);
  auto* busyLayout = new QVBoxLayout(busy_);
  auto* progress = new QProgressBar(busy_);
  // A range of 0 to 0 makes the bar an indeterminate busy indicator.
  progress->setRange(0, 0);
  progress->setMaximumWidth(160);
  busyLayout->addWidget(progress, 0, Qt::AlignCenter);
  stack_->addWidget(busy_);
  message_ = movementsLabel(this, 13, 400);
  message_->setObjectName(QStringLiteral("membersMovementsMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setMinimumHeight(120);
  stack_->addWidget(message_);
  failure_ = new LoadFailurePanel(this);
  failure_->setMinimumHeight(120);
  // Retry reloads the tenant's notifier. The chosen range lives in the notifier, so the reload
  // keeps it.
  connect(failure_, &LoadFailurePanel::retryRequested, this, [this] {
    (void)container_->notifier(membersMovementsNotifierProvider(tenantId_)).reload();
  });
  stack_->addWidget(failure_);

  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setSpacing(0);
  period_ = movementsLabel(content_, 13, 600);
  period_->setObjectName(QStringLiteral("membersMovementsPeriod"));
  // The Ignored horizontal policy lets a long period text give up width instead of pushing the
  // range box and the total pill out of the header.
  period_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  header->addWidget(period_, 1);
  header->addSpacing(12);
  range_ = new QComboBox(content_);
  range_->setObjectName(QStringLiteral("membersMovementsRange"));
  header->addWidget(range_);
  header->addSpacing(10);
  total_ = movementsLabel(content_, 12, 700);
  total_->setObjectName(QStringLiteral("membersMovementsTotal"));
  // A pill in the theme in force, again after every theme switch (its text follows the theme).
  setThemedStyleSheet(total_, [](const AppTheme& theme) {
    QColor pill = theme.colorScheme.secondaryContainer;
    // At 55% opacity the card background shows through. The HexArgb name carries that alpha into
    // the style sheet.
    pill.setAlphaF(0.55);
    return QStringLiteral("QLabel{background:%1;border-radius:13px;padding:6px 12px;}")
        .arg(pill.name(QColor::HexArgb));
  });
  header->addWidget(total_);
  auto* headerBox = new QWidget(content_);
  headerBox->setFixedHeight(50);
  headerBox->setLayout(header);
  header->setContentsMargins(0, 0, 0, 0);
  column->addWidget(headerBox);
  column->addSpacing(14);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(12);
  // Without the charts (their library could not be loaded) the card keeps the place of the doughnut
  // with the total in it.
  if (ChartPiece* charts = chartPiece()) {
    // The chart piece supplies both the view and its series. In the fallback branch series_ stays
    // null, and showState checks for that before setting slices.
    const DoughnutChart doughnut = charts->doughnut({.holeSize = 0.68, .pieSize = 0.96}, content_);
    chart_ = doughnut.view;
    series_ = doughnut.series;
  } else {
    chart_ = new QWidget(content_);
  }
  chart_->setObjectName(QStringLiteral("membersMovementsChart"));
  chart_->setStyleSheet(QStringLiteral("background:transparent;"));
  // The total label is a child of the chart widget, centred by its own layout. It lets mouse
  // events pass through to the chart underneath.
  centre_ = movementsLabel(chart_, 18, 800);
  centre_->setAlignment(Qt::AlignCenter);
  centre_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* centreLayout = new QVBoxLayout(chart_);
  centreLayout->addWidget(centre_, 0, Qt::AlignCenter);
  // Stretch factors of 4 and 5 give the chart a little less width than the summary grid.
  middle->addWidget(chart_, 4);
  auto* summaryBox = new QWidget(content_);
  summary_ = new QGridLayout(summaryBox);
  summary_->setContentsMargins(0, 0, 0, 0);
  summary_->setVerticalSpacing(4);
  summary_->setHorizontalSpacing(8);
  // Column 0 holds the type names and takes the spare width, while the count and share columns
  // keep to their own size.
  summary_->setColumnStretch(0, 1);
  middle->addWidget(summaryBox, 5);
  auto* middleBox = new QWidget(content_);
  middleBox->setLayout(middle);
  middle->setContentsMargins(0, 0, 0, 0);
  middleBox->setMinimumHeight(130);
  column->addWidget(middleBox);
  column->addSpacing(12);
  noItems_ = movementsLabel(content_, 12, 400);
  noItems_->setObjectName(QStringLiteral("membersMovementsEmpty"));
  noItems_->setAlignment(Qt::AlignCenter);
  // The same 56 is what showState counts as the list height when there are no movements.
  noItems_->setFixedHeight(56);
  column->addWidget(noItems_);
  table_ = createDashboardTable(content_, 32, 30);
  table_->setObjectName(QStringLiteral("membersMovementsTable"));
  model_ = new QStandardItemModel(0, 3, this);
  table_->setModel(model_);
  column->addWidget(table_);
  column->addStretch(1);
  stack_->addWidget(content_);

  connect(range_, &QComboBox::activated, this, [this](int index) {
    // The index is used directly as the MembersMovementsRange value, so the items added in
    // showState must stay in enum order. Activations while filling_ is set, or with a negative
    // index, are ignored.
    if (filling_ || index < 0) return;
    (void)container_->notifier(membersMovementsNotifierProvider(tenantId_))
        .setRange(static_cast<MembersMovementsRange>(index));
  });
  // The first refresh runs only after every page and widget has been created.
  binding_.rebuild();
}

void MembersMovements::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) binding_.rebuild();
}

void MembersMovements::refresh() {
  const auto value = binding_.watch(membersMovementsNotifierProvider(tenantId_));
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  if (!l10n) return;
  // Loading is checked first, so every reload shows the busy page even while an older value or
  // error is held. A state with neither an error nor a value counts as loading too.
  if (value.isLoading() || (!value.hasError() && !value.valueOrNull())) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  if (value.hasError()) {
    failure_->setTexts(dashboardText(*l10n, "Mitgliederbewegungen konnten nicht geladen werden.",
                                     "Member movements could not be loaded.",
                                     "Les mouvements des membres n’ont pas pu être chargés.",
                                     "Non è stato possibile caricare i movimenti dei membri."),
                       l10n->loadRetry());
    stack_->setCurrentWidget(failure_);
    return;
  }
  // This line is reached only with a value present, so the dereference has something to point to.
  showState(*l10n, *value.valueOrNull());
}

void MembersMovements::showState(const AppLocalizations& l10n, const MembersMovementsState& state) {
  const QString locale = DashboardFormat::localeOf(l10n);
  // The state's total feeds the pill, the doughnut centre and every share in the summary.
  const int total = state.totalCount();
  period_->setText(DashboardFormat::skeleton(state.from, QStringLiteral("yMd"), locale) +
                   QStringLiteral(" - ") +
                   DashboardFormat::skeleton(state.to, QStringLiteral("yMd"), locale));
  // The box is cleared and refilled on each call so its texts follow the language. filling_ is set
  // around this so the activated handler ignores the refill.
  filling_ = true;
  range_->clear();
  range_->addItems({dashboardText(l10n, "Heute", "Today", "Aujourd’hui", "Oggi"),
                    dashboardText(l10n, "Diese Woche", "This week", "Cette semaine", "Questa settimana"),
                    dashboardText(l10n, "Dieser Monat", "This month", "Ce mois", "Questo mese"),
                    dashboardText(l10n, "Dieses Jahr", "This year", "Cette année", "Quest’anno"),
                    dashboardText(l10n, "Letztes Jahr", "Last year", "L’année dernière", "L’anno scorso")});
  range_->setCurrentIndex(static_cast<int>(state.range));
  filling_ = false;
  const QString totalWord = dashboardText(l10n, " gesamt", " total", " au total", " in totale");
  total_->setText(QString::number(total) + totalWord);

  std::vector<ChartSlice> slices;
  // With a zero total, a single slice of value 1 in outlineVariant keeps the ring drawn and labels
  // it "No data" instead of leaving an empty chart.
  if (total == 0) {
    slices.push_back({.label = dashboardText(l10n, "Keine Daten", "No data", "Aucune donnée", "Nessun dato"),
                      .value = 1,
                      .color = currentTheme().colorScheme.outlineVariant});
  } else {
    for (const auto& group : state.groups) {
      // Groups without movements get no slice, but they still get a row in the summary below.
      if (group.count <= 0) continue;
      slices.push_back({.label = MembersMovementsTexts::labelForType(l10n, group.type),
                        .value = static_cast<double>(group.count)});
    }
  }
  // This step is skipped when the chart library is missing and series_ is null.
  if (series_) chartPiece()->setSlices(series_, slices);
  centre_->setText(QString::number(total) + QLatin1Char('\n') +
                   dashboardText(l10n, "gesamt", "total", "total", "totale"));

  // The grid is rebuilt from scratch on each call: old labels are handed to deleteLater and their
  // layout items deleted, so rows from an earlier state or language do not stay behind.
  while (QLayoutItem* item = summary_->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  int row = 0;
  // Every group gets a row, empty ones included, so the grid lists the types in the notifier's
  // fixed order. A group of 3 in a total of 12 shows 3 and 25%.
  for (const auto& group : state.groups) {
    auto* label = movementsLabel(summary_->parentWidget(), 12, 500);
    label->setText(MembersMovementsTexts::labelForType(l10n, group.type));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* count = movementsLabel(summary_->parentWidget(), 12, 700);
    count->setText(QString::number(group.count));
    auto* share = movementsLabel(summary_->parentWidget(), 11, 400);
    share->setText(QString::number(MembersMovementsTexts::sharePercent(group.count, total)) +
                   QLatin1Char('%'));
    share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    share->setFixedWidth(42);
    summary_->addWidget(label, row, 0);
    summary_->addWidget(count, row, 1);
    summary_->addWidget(share, row, 2);
    ++row;
  }

  // All movements are flattened with their group's type and then sorted newest first across types.
  // For equal dates, stable_sort keeps the group order.
  std::vector<std::pair<member::ProtoMemberMovementType, MemberMovementModel>> items;
  for (const auto& group : state.groups)
    for (const auto& item : group.items) items.emplace_back(group.type, item);
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.second.date > b.second.date; });
  model_->setRowCount(0);
  model_->setHorizontalHeaderLabels({dashboardText(l10n, "Art", "Type", "Type", "Tipo"),
                                     dashboardText(l10n, "Name", "Name", "Nom", "Nome"),
                                     dashboardText(l10n, "Datum", "Date", "Date", "Data")});
  for (const auto& [type, item] : items) {
    const QString name = shownServerText(item.displayName);
    auto* typeItem = new QStandardItem(MembersMovementsTexts::labelForType(l10n, type));
    auto* nameItem = new QStandardItem(name);
    nameItem->setToolTip(serverToolTip(name));
    auto* dateItem = new QStandardItem(DashboardFormat::skeleton(item.date, QStringLiteral("yMd"), locale));
    for (auto* cell : {typeItem, nameItem, dateItem}) cell->setEditable(false);
    model_->appendRow({typeItem, nameItem, dateItem});
  }
  noItems_->setText(dashboardText(
      l10n, "Keine Bewegungen im gewählten Zeitraum.", "No movements in the selected period.",
      "Aucun mouvement dans la période sélectionnée.", "Nessun movimento nel periodo selezionato."));
  noItems_->setVisible(items.empty());
  table_->setVisible(!items.empty());
  // The list shows up to five rows: 32 for the header plus 30 per row, so 3 items give 122, and 8
  // items are capped at 182. With no items, the 56 of the empty label is used.
  const int listHeight = items.empty() ? 56 : 32 + 30 * std::min<int>(static_cast<int>(items.size()), 5);
  table_->setFixedHeight(listHeight);
  // The type and date columns have fixed widths of 110 and 92, and the name column stretches over
  // the rest.
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  table_->horizontalHeader()->resizeSection(0, 110);
  table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
  table_->horizontalHeader()->resizeSection(2, 92);
  // The 206 is the header box (50), the spacing (14), the middle box's minimum (130) and the next
  // spacing (12). So with 3 items the card needs at least 328.
  setMinimumHeight(206 + listHeight);
  stack_->setCurrentWidget(content_);
}

}  // namespace velmora
