// The history grid of a key set with 10,000 distributions, filtered as a user types into its
// search field: one keystroke from the key to the grid's repainted first screen (target: under
// 16 ms in release); and the filtering of the rows alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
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

QList<KeyDistribution> benchDistributions() {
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
  for (int i = 0; i < kRows; ++i) {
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

// One keystroke in the history's search field: filter, reset the grid and paint what shows.
void BM_KeyHistoryGridKeystroke(benchmark::State& state) {
  AppTime::initialize();
  velmora::KeyHistoryGrid grid(germanTexts());
  grid.setData(benchDistributions(), ActiveDataViewMode::allData, QStringLiteral("SZ-12"),
               QStringLiteral("Sitzungszimmer"), {{60, QStringLiteral("Dauerhaft")}});
  grid.resize(1100, 800);
  grid.show();
  QTest::mouseClick(grid.header()->searchButton(), Qt::LeftButton);
  QLineEdit* field = grid.header()->searchField();
  QApplication::processEvents();
  QPixmap canvas(1100, 800);
  const QString typed = QStringLiteral("meier");
  int next = 0;
  int64_t rows = 0;
  for (auto _ : state) {
    if (next == typed.size()) {
      state.PauseTiming();
      field->clear();
      next = 0;
      QApplication::processEvents();
      state.ResumeTiming();
    }
    QTest::keyClick(field, typed[next++].toLatin1());
    QPainter painter(&canvas);
    grid.render(&painter, QPoint(), QRegion(0, 0, 1100, 800));
    painter.end();
    rows += grid.shownRows();
  }
  benchmark::DoNotOptimize(rows);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_KeyHistoryGridKeystroke)->Unit(benchmark::kMillisecond);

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
