// The history grid of a key set with 10,000 distributions on a scrolling page of 1100 × 800, as the
// key-management page shows it: filtered as a user types into its search field, one keystroke from
// the key to the repainted page (target: under 16 ms in release); the memory a shown history of
// 10,000 rows costs over an empty one (target: under 50 MB), and the page with 100,000 rows, whose
// grid scrolls its rows itself; the filtering of the rows alone. Each next to a bare QTableView over
// the same rows, filtered by a QSortFilterProxyModel.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <malloc.h>
#include <memory>
#include <random>

#include "core/generated/app_localizations.h"
#include "core/utils/app_time.h"
#include "modules/key_management/presentation/form/form_widgets/grid_section_header.h"
#include "modules/key_management/presentation/form/form_widgets/key_data_grid.h"
#include "modules/key_management/presentation/form/form_widgets/key_detail_summary.h"

namespace {

using velmora::ActiveDataViewMode;
using velmora::AppTime;
using velmora::KeyDistribution;

constexpr int kRows = 10'000;

QList<KeyDistribution> benchDistributions(int count = kRows) {
  static const QStringList first = {QStringLiteral("Anna"),   QStringLiteral("Bruno"),
                                    QStringLiteral("Céline"), QStringLiteral("Dario"),
                                    QStringLiteral("Élise"),  QStringLiteral("Fritz")};
  static const QStringList last = {QStringLiteral("Meier"),   QStringLiteral("Müller"),
                                   QStringLiteral("Schmid"),  QStringLiteral("Zürcher"),
                                   QStringLiteral("Étienne"), QStringLiteral("Keller")};
  static const QStringList roles = {QStringLiteral("Sakristan"), QStringLiteral("Katechetin"),
                                    QStringLiteral("Chorleiter"), QString()};
  std::mt19937 random(11);
  QList<KeyDistribution> out;
  const int64_t start = AppTime::dateTime(2020, 1, 1).millisecondsSinceEpoch();
  for (int i = 0; i < count; ++i) {
    KeyDistribution d;
    d.schluesselausgabeId = i + 1;
    d.schluesselId = 2;
    d.schluesselausgabeVorname = first[static_cast<int>(random() % first.size())];
    d.schluesselausgabeNachname = last[static_cast<int>(random() % last.size())];
    d.schluesselausgabeFunktion = roles[static_cast<int>(random() % roles.size())];
    d.txtIdBenutzungsart = random() % 2 ? 60 : 0;
    d.schluesselausgabeAusgabe = start + int64_t(i) * 3'600'000;
    d.schluesselausgabeZurueck = random() % 3 ? 0 : d.schluesselausgabeAusgabe + 86'400'000;
    out.append(d);
  }
  return out;
}

const velmora::AppLocalizations& germanTexts() {
  return velmora::lookupAppLocalizations(QLocale(QStringLiteral("de")));
}

// The resident memory of the process in bytes, after giving freed memory back.
double residentBytes() {
  malloc_trim(0);
  QFile file(QStringLiteral("/proc/self/statm"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = file.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4096.0 : 0;
}

// A window of 1100 × 800 with a scrolling page, as the key-management page shows a key set's summary.
struct BenchPage {
  std::unique_ptr<QScrollArea> scroll = std::make_unique<QScrollArea>();
  QWidget* content = new QWidget;
  QVBoxLayout* column = new QVBoxLayout(content);

  BenchPage() {
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addSpacing(300);  // the figures and the rooms above the history
    scroll->resize(1100, 800);
  }
  void show(QWidget* grid) {
    column->addWidget(grid);
    column->addStretch(1);
    scroll->setWidget(content);
    scroll->show();
    QApplication::processEvents();
  }
  void paint(QPixmap& canvas) {
    QPainter painter(&canvas);
    scroll->render(&painter);
  }
};

velmora::KeyHistoryGrid* benchHistory(int rows) {
  auto* grid = new velmora::KeyHistoryGrid(germanTexts());
  grid->setData(benchDistributions(rows), ActiveDataViewMode::allData, QStringLiteral("SZ-12"),
                QStringLiteral("Sitzungszimmer"), {{60, QStringLiteral("Dauerhaft")}});
  return grid;
}

// The bare reference: the same rows as texts in a standard model, filtered by name.
QStandardItemModel* bareHistoryModel(int rows, QObject* parent) {
  auto* model = new QStandardItemModel(rows, 7, parent);
  const QList<KeyDistribution> distributions = benchDistributions(rows);
  for (int r = 0; r < rows; ++r) {
    const KeyDistribution& d = distributions[r];
    model->setItem(r, 0, new QStandardItem(QStringLiteral("SZ-12")));
    model->setItem(r, 1, new QStandardItem(QStringLiteral("Sitzungszimmer")));
    model->setItem(r, 2, new QStandardItem(d.schluesselausgabeVorname + QLatin1Char(' ') + d.schluesselausgabeNachname));
    model->setItem(r, 3, new QStandardItem(d.schluesselausgabeFunktion));
    model->setItem(r, 4, new QStandardItem(d.txtIdBenutzungsart ? QStringLiteral("Dauerhaft") : QString()));
    model->setItem(r, 5, new QStandardItem(velmora::keyGridDate(d.schluesselausgabeAusgabe)));
    model->setItem(r, 6, new QStandardItem(velmora::keyGridDate(d.schluesselausgabeZurueck)));
  }
  return model;
}

QTableView* bareHistoryTable(int rows, QSortFilterProxyModel** filter) {
  auto* table = new QTableView;
  auto* proxy = new QSortFilterProxyModel(table);
  proxy->setSourceModel(bareHistoryModel(rows, table));
  proxy->setFilterKeyColumn(2);
  proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
  table->setModel(proxy);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(32);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  if (filter) *filter = proxy;
  return table;
}

const QString kTyped = QStringLiteral("meier");

// One keystroke in the history's search field: filter, reset the grid and paint the page.
void BM_KeyHistoryGridKeystroke(benchmark::State& state) {
  AppTime::initialize();
  BenchPage page;
  velmora::KeyHistoryGrid* grid = benchHistory(kRows);
  page.show(grid);
  QTest::mouseClick(grid->header()->searchButton(), Qt::LeftButton);
  QLineEdit* field = grid->header()->searchField();
  QApplication::processEvents();
  QPixmap canvas(1100, 800);
  int next = 0;
  int64_t rows = 0;
  for (auto _ : state) {
    if (next == kTyped.size()) {
      state.PauseTiming();
      field->clear();
      next = 0;
      QApplication::processEvents();
      state.ResumeTiming();
    }
    QTest::keyClick(field, kTyped[next++].toLatin1());
    page.paint(canvas);
    rows += grid->shownRows();
  }
  benchmark::DoNotOptimize(rows);
  state.counters["grid_height"] = grid->grid()->height();
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_KeyHistoryGridKeystroke)->Unit(benchmark::kMillisecond);

void BM_KeyHistoryKeystrokeBareTableView(benchmark::State& state) {
  BenchPage page;
  QSortFilterProxyModel* filter = nullptr;
  QTableView* table = bareHistoryTable(kRows, &filter);
  table->setMinimumHeight(600);
  page.show(table);
  QPixmap canvas(1100, 800);
  int next = 0;
  for (auto _ : state) {
    if (next == kTyped.size()) next = 0;
    filter->setFilterFixedString(kTyped.left(++next));
    page.paint(canvas);
  }
  benchmark::DoNotOptimize(filter->rowCount());
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_KeyHistoryKeystrokeBareTableView)->Unit(benchmark::kMillisecond);

// A shown and painted page with a history of `rows` distributions, from the data to the first frame;
// `resident_MB` is what the process holds more than before, `page_height` the page's scrolling height.
void BM_KeyHistoryShownPage(benchmark::State& state) {
  AppTime::initialize();
  const int count = static_cast<int>(state.range(0));
  QPixmap canvas(1100, 800);
  double grown = 0;
  int height = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = residentBytes();
    state.ResumeTiming();
    auto page = std::make_unique<BenchPage>();
    page->show(benchHistory(count));
    page->paint(canvas);
    state.PauseTiming();
    grown += residentBytes() - before;
    height = page->content->height();
    page.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["resident_MB"] = grown / double(state.iterations()) / 1e6;
  state.counters["page_height"] = height;
}
BENCHMARK(BM_KeyHistoryShownPage)->Arg(0)->Arg(kRows)->Arg(10 * kRows)->Unit(benchmark::kMillisecond);

void BM_KeyHistoryShownPageBareTableView(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  QPixmap canvas(1100, 800);
  double grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = residentBytes();
    state.ResumeTiming();
    auto page = std::make_unique<BenchPage>();
    QTableView* table = bareHistoryTable(count, nullptr);
    table->setMinimumHeight(600);
    page->show(table);
    page->paint(canvas);
    state.PauseTiming();
    grown += residentBytes() - before;
    page.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["resident_MB"] = grown / double(state.iterations()) / 1e6;
}
BENCHMARK(BM_KeyHistoryShownPageBareTableView)
    ->Arg(0)
    ->Arg(kRows)
    ->Arg(10 * kRows)
    ->Unit(benchmark::kMillisecond);

// The filtering alone over the prepared history, for a search of two letters.
void BM_KeyHistoryRows(benchmark::State& state) {
  AppTime::initialize();
  const velmora::KeyHistoryIndex index = velmora::keyHistoryIndex(
      benchDistributions(), {{60, QStringLiteral("Dauerhaft")}}, QStringLiteral("Unbekannt"));
  velmora::KeyGridFilters filters;
  filters.search = QStringLiteral("mü");
  for (auto _ : state) {
    const auto rows = velmora::keyHistoryRowPositions(index, filters, QStringLiteral("Ausgeliehen"),
                                                      QStringLiteral("Zurückgegeben"));
    benchmark::DoNotOptimize(rows.size());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_KeyHistoryRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
