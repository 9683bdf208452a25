// A key set with 100,000 distributions in its history, in the whole application signed in to the
// fake backend (1280 × 820): a click on the key set's tile in the drawer until the page with its
// summary, its history grid and the list of its distributions is shown and painted. Target: under
// 100 ms. Argument 0: the open distributions only (a third of them), as the tab opens; 1: all
// data, every distribution in the grid and the list. Next to it in the same run, the reference: a
// bare QTableView in the same window given a model of the same 100,000 rows and painted.
// `grid_rows` is the number of rows the history grid holds, `grid_height` its height on the page
// (it scrolls its rows itself).
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QMainWindow>
#include <QTableView>
#include <QTest>

#include <vector>

#include "app/app.h"
#include "core/models/app_tab_id.h"
#include "core/services/grpc/helper/grpc_call.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/shell/main_shell.h"
#include "modules/key_management/presentation/drawer/key_management_drawer.h"
#include "modules/key_management/presentation/form/form_widgets/key_data_grid.h"
#include "modules/key_management/presentation/form/form_widgets/key_detail_summary.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "platform/router/router.h"
#include "support/signed_in_app.h"
#include "testing/fake_backend/data_store.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;
using velmora::bench::pumpUntil;

namespace {

fake::FakeBackend* gBackend = nullptr;
constexpr int kTenant = 101;
constexpr int kRows = 100'000;
const QString kLargeKey = QStringLiteral("SZ-12");  // the key set given the long history
const QString kSmallKey = QStringLiteral("HS-01");

// .NET ticks, as the wire carries instants.
QString ticksOf(int64_t ms) {
  return QString::number((ms + 62'135'596'800'000LL) * 10'000LL);
}

struct HistoryRow {
  QString name;
  QString function;
  QString issued;
  QString returned;
  bool lent = false;
};

std::vector<HistoryRow> gReferenceRows;

// The key set SZ-12 (id 2) of the first parish gets kRows distributions, a third of them lent out.
void giveLongHistory(fake::DataStore& store) {
  static const char* first[] = {"Anna", "Bruno", "Céline", "Dario", "Élise", "Fritz"};
  static const char* last[] = {"Meier", "Müller", "Schmid", "Zürcher", "Étienne", "Keller"};
  static const char* roles[] = {"Sakristan", "Katechetin", "Chorleiter", ""};
  QJsonArray records = store.records(kTenant, QStringLiteral("keyDistributions"));
  const QJsonObject model = records.at(1).toObject();
  const int64_t start = 1'577'836'800'000LL;  // 2020-01-01
  for (int i = 0; i < kRows; ++i) {
    QJsonObject d = model;
    const int64_t issued = start + int64_t(i) * 3'600'000;
    const bool lent = i % 3 == 0;
    d.insert(QStringLiteral("schluesselausgabeId"), 1000 + i);
    d.insert(QStringLiteral("schluesselausgabeLaufnummer"), i + 1);
    d.insert(QStringLiteral("schluesselausgabeVorname"), QString::fromUtf8(first[i % 6]));
    d.insert(QStringLiteral("schluesselausgabeNachname"), QString::fromUtf8(last[(i / 6) % 6]));
    d.insert(QStringLiteral("schluesselausgabeFunktion"), QString::fromUtf8(roles[i % 4]));
    d.insert(QStringLiteral("schluesselausgabeAusgabe"), ticksOf(issued));
    d.insert(QStringLiteral("schluesselausgabeZurueck"),
             lent ? QStringLiteral("0") : ticksOf(issued + 86'400'000));
    records.append(d);
    gReferenceRows.push_back(
        {QString::fromUtf8(first[i % 6]) + QLatin1Char(' ') + QString::fromUtf8(last[(i / 6) % 6]),
         QString::fromUtf8(roles[i % 4]), QString::number(issued),
         lent ? QString() : QString::number(issued + 86'400'000), lent});
  }
  store.put(kTenant, QStringLiteral("keyDistributions"), records);
}

void settle(int baseline) {
  pumpUntil([&] { return GrpcCallRegister::openCount() <= baseline && UiDispatcher::queued() == 0; }, 60000);
  QApplication::processEvents();
}

KeyManagementDrawer* shownDrawer(QWidget* window) {
  for (auto* drawer : window->findChildren<KeyManagementDrawer*>())
    if (drawer->isVisible()) return drawer;
  return nullptr;
}

bool clickTile(KeyManagementDrawer* drawer, const QString& number) {
  KeyTileModel* model = drawer->tileModel();
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->rowAt(row)->key.schluesselNummer != number) continue;
    QListView* list = drawer->tileList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(row)).center());
    return true;
  }
  return false;
}

void BM_KeyHistoryClick100k(benchmark::State& state) {
  static bool enlarged = false;
  if (!enlarged) {
    giveLongHistory(gBackend->store());
    enlarged = true;
  }
  QMainWindow window;
  AppRoot* root = nullptr;
  MainShell* shell = bench::openSignedIn(*gBackend, window, root);
  if (!shell) {
    state.SkipWithError("the shell did not open after signing in");
    return;
  }
  if (!bench::selectTab(shell, AppTabId::keyManagement)) {
    state.SkipWithError("key management is not permitted");
    return;
  }
  KeyManagementDrawer* drawer = nullptr;
  if (!pumpUntil([&] { return (drawer = shownDrawer(&window)) && drawer->tileModel()->rowCount() > 0; },
                 60000)) {
    state.SkipWithError("the drawer did not load");
    return;
  }
  const int baseline = 1;  // the live stream
  if (state.range(0) == 1)
    root->container()
        .notifier(keyManagementDrawerProvider(kTenant))
        .setActiveDataViewMode(ActiveDataViewMode::allData);
  settle(baseline);
  window.grab();
  KeyHistoryGrid* history = nullptr;
  for (auto _ : state) {
    state.PauseTiming();
    clickTile(drawer, kSmallKey);
    settle(baseline);
    window.grab();
    state.ResumeTiming();
    clickTile(drawer, kLargeKey);
    settle(baseline);
    window.repaint();
  }
  for (auto* shown : window.findChildren<KeyHistoryGrid*>())
    if (shown->isVisible()) history = shown;
  state.counters["grid_rows"] = history ? history->grid()->model()->rowCount() : -1;
  state.counters["grid_height"] = history ? history->grid()->height() : -1;
}
BENCHMARK(BM_KeyHistoryClick100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// The reference's model: the same rows as plain texts.
class BareHistoryModel : public QAbstractTableModel {
 public:
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(gReferenceRows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 8; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    const HistoryRow& row = gReferenceRows[static_cast<size_t>(index.row())];
    switch (index.column()) {
      case 0:
        return kLargeKey;
      case 1:
        return QStringLiteral("Sitzungszimmer");
      case 2:
        return row.name;
      case 3:
        return row.function;
      case 4:
        return QStringLiteral("Dauerhaft");
      case 5:
        return row.issued;
      case 6:
        return row.returned;
      default:
        return row.lent ? QStringLiteral("Ausgeliehen") : QStringLiteral("Zurückgegeben");
    }
  }
};

void BM_KeyHistoryClick100kBareTableView(benchmark::State& state) {
  if (gReferenceRows.empty()) giveLongHistory(gBackend->store());
  QMainWindow window;
  window.resize(1280, 820);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    auto* table = new QTableView;
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(32);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setModel(new BareHistoryModel);
    table->model()->setParent(table);
    window.setCentralWidget(table);
    QApplication::processEvents();
    window.repaint();
  }
}
BENCHMARK(BM_KeyHistoryClick100kBareTableView)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithFakeBackend(argc, argv, gBackend);
}
