// Documents whose names a server sends a megabyte long, in the whole application signed in to the
// in-process fake backend (1280 × 820), against the same documents with their ordinary names in
// the same run: a click on a document of the folder's list until the answer is shown and the
// window painted, and one keystroke in the title bar's search box until its document hits are
// shown and painted (the typing pause runs on a virtual clock; the keystroke's time is the UI
// thread's processor time, which leaves the backend's own work out; `wall_ms` is the wall time
// with it). Target: both under 100 ms, and no slower than with
// ordinary names by more than a few milliseconds. Arguments: 0 ordinary names, 1 names of a
// megabyte. Next to them, the references: a bare QListView over the same rows as shown (the names
// cut as every list cuts them), a click on a row until painted, and the rows set anew and painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QStringListModel>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <ctime>

#include "app/app.h"
#include "core/models/app_tab_id.h"
#include "core/services/grpc/helper/grpc_call.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/utils/app_time.h"
#include "core/utils/server_text.h"
#include "modules/documents/presentation/drawer/document_drawer.h"
#include "modules/documents/presentation/results/document_result_view.h"
#include "modules/search/presentation/search_hit_list.h"
#include "modules/search/presentation/search_panel_overlay.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/super_treeview.h"
#include "support/signed_in_app.h"
#include "testing/fake_backend/data_store.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;
using velmora::bench::pumpUntil;

namespace {

fake::FakeBackend* gBackend = nullptr;
constexpr int kTenant = 101;
constexpr qsizetype kMegabyte = 1 << 20;
const QString kFolder = QStringLiteral("2024");  // holds two documents

// Each document's and folder's name grows by a blank and a megabyte of letters: the same documents
// match the same searches, and every list shows the same beginnings.
bool enlargeNames(benchmark::State& state) {
  static bool enlarged = false;
  if (state.range(0) == 0 && enlarged) {
    state.SkipWithError("ordinary names run first");
    return false;
  }
  if (state.range(0) == 1 && !enlarged) {
    for (const QString& collection : {QStringLiteral("documents"), QStringLiteral("documentFolders")}) {
      QJsonArray records = gBackend->store().records(kTenant, collection);
      for (qsizetype i = 0; i < records.size(); ++i) {
        QJsonObject record = records.at(i).toObject();
        record.insert(QStringLiteral("name"), record.value(QStringLiteral("name")).toString() +
                                                  QLatin1Char(' ') + QString(kMegabyte, QLatin1Char('x')));
        records.replace(i, record);
      }
      gBackend->store().put(kTenant, collection, records);
    }
    enlarged = true;
  }
  return true;
}

// The processor time the calling thread has used, in nanoseconds.
int64_t threadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void settle(int baseline) {
  pumpUntil([&] { return GrpcCallRegister::openCount() <= baseline && UiDispatcher::queued() == 0; }, 20000);
  QApplication::processEvents();
}

template <typename W>
W* shown(QWidget* root, const QString& name = {}) {
  for (W* widget : root->findChildren<W*>(name))
    if (widget->isVisible()) return widget;
  return nullptr;
}

// The application on the documents tab; the shell, or null.
MainShell* openDocuments(QMainWindow& window, AppRoot*& root, benchmark::State& state) {
  MainShell* shell = bench::openSignedIn(*gBackend, window, root);
  if (!shell) {
    state.SkipWithError("the shell did not open after signing in");
    return nullptr;
  }
  const std::vector<AppTabId> tabs = shell->visibleTabs();
  const auto tab = std::find(tabs.begin(), tabs.end(), AppTabId::documents);
  if (tab == tabs.end()) {
    state.SkipWithError("the documents tab is not permitted");
    return nullptr;
  }
  shell->onTabSelected(static_cast<int>(tab - tabs.begin()));
  if (!pumpUntil([&] { return root->app()->router()->location().startsWith(QStringLiteral("/documents")); },
                 20000)) {
    state.SkipWithError("the documents tab did not open");
    return nullptr;
  }
  return shell;
}

QModelIndex treeRow(SuperTreeView* tree, const QString& title, const QModelIndex& parent = {}) {
  SuperTreeModel* model = tree->treeModel();
  if (!model) return {};  // the tree has no controller yet
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    const SuperTreeNode* node = model->nodeAt(index);
    if (node && (node->title == title || node->title.startsWith(title + QLatin1Char(' ')))) return index;
    if (const QModelIndex below = treeRow(tree, title, index); below.isValid()) return below;
  }
  return {};
}

// The list of the folder's documents shown now, or null. A selection shows the document's detail,
// whose page builds a list of its own: the list is looked up again after each step, never kept.
DocumentResultView::ListView* shownDocumentList(QWidget* window) {
  auto* view = shown<DocumentResultView>(window, QStringLiteral("document_result_view"));
  return view && view->resultView()->isVisible() ? view->resultView() : nullptr;
}

// Opens the folder's documents; whether its list shows at least two of them.
bool openFolder(QWidget* window, const QString& title) {
  SuperTreeView* tree = nullptr;
  if (!pumpUntil(
          [&] {
            auto* drawer = shown<DocumentDrawer>(window, QStringLiteral("document_drawer_view"));
            tree = drawer ? drawer->treeView() : nullptr;
            return tree && treeRow(tree, title).isValid();
          },
          20000))
    return false;
  std::vector<SuperNodeKey> above;
  for (QModelIndex up = treeRow(tree, title).parent(); up.isValid(); up = up.parent())
    above.push_back(tree->treeModel()->nodeAt(up)->key());
  for (auto it = above.rbegin(); it != above.rend(); ++it) {
    const SuperTreeNode* node = tree->treeController()->nodePtr(*it);
    if (node && !node->isExpanded) tree->treeController()->toggleExpanded(*it);
  }
  if (!pumpUntil([&] { return !tree->visualRect(treeRow(tree, title)).isEmpty(); }, 20000)) return false;
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(treeRow(tree, title)).center());
  return pumpUntil(
      [&] {
        DocumentResultView::ListView* list = shownDocumentList(window);
        return list && list->shownItems().size() >= 2;
      },
      20000);
}

// A click on the document in the row of the list shown now, once there is a list with that row
// (the detail's page may still be on its way); whether there was one.
bool clickDocument(QWidget* window, int row) {
  DocumentResultView::ListView* list = nullptr;
  const bool found = pumpUntil(
      [&] {
        list = shownDocumentList(window);
        return list && static_cast<int>(list->shownItems().size()) > row &&
               !list->rowRect(row).isEmpty();
      },
      5000);
  if (!found) return false;
  QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
  return true;
}

void BM_DocumentSelectPainted(benchmark::State& state) {
  if (!enlargeNames(state)) return;
  QMainWindow window;
  AppRoot* root = nullptr;
  if (!openDocuments(window, root, state)) return;
  if (!openFolder(&window, kFolder)) {
    state.SkipWithError("the folder's documents did not show");
    return;
  }
  const int baseline = 1;  // the live stream
  settle(baseline);
  window.grab();
  for (auto _ : state) {
    state.PauseTiming();
    const bool first = clickDocument(&window, 0);
    settle(baseline);
    window.grab();
    state.ResumeTiming();
    const bool second = clickDocument(&window, 1);
    settle(baseline);
    window.repaint();
    if (!first || !second) {
      state.SkipWithError("the folder's list lost its documents");
      break;
    }
  }
  DocumentResultView::ListView* list = nullptr;
  pumpUntil([&] { return (list = shownDocumentList(&window)) != nullptr; }, 5000);
  state.counters["rows"] = list ? static_cast<double>(list->shownItems().size()) : -1;
}

void BM_DocumentSearchKeystrokePainted(benchmark::State& state) {
  if (!enlargeNames(state)) return;
  AppTime::initialize();
  platform::FakeClock clock(QDateTime::currentDateTimeUtc());
  QMainWindow window;
  AppRoot* root = nullptr;
  MainShell* shell = openDocuments(window, root, state);
  if (!shell) return;
  SearchPanelOverlay* box = bench::readySearchBox(window, shell, clock, QStringLiteral("ri"));
  if (!box) {
    state.SkipWithError("the search box did not get ready");
    return;
  }
  QLineEdit* input = box->input();
  // Each turn goes back to the first letter and types a second one: "ri", "ro", each keystroke a
  // new query with hits among the documents (Bericht, Briefvorlage; Protokoll).
  const QString seconds = QStringLiteral("io");
  int turn = 0;
  size_t hits = 0;
  double wallMs = 0;
  for (auto _ : state) {
    bench::backToFirstLetter(box);
    const QString letter = seconds.mid(turn++ % seconds.size(), 1);

    // The client's cost is the UI thread's processor time from the key to the painted hits: the
    // backend answers on threads of its own, and the UI thread sleeps while it waits.
    QElapsedTimer wall;
    wall.start();
    const int64_t cpuBefore = threadCpuNs();
    QTest::keyClicks(input, letter);
    QApplication::processEvents();
    const int baseline = GrpcCallRegister::openCount();
    clock.advance(250);
    const bool hitsShown = pumpUntil(
        [&] {
          return GrpcCallRegister::openCount() <= baseline && box->topResults() &&
                 !box->topResults()->hits().empty();
        },
        20000);
    if (box->panel()) box->panel()->repaint();
    const int64_t cpuNs = threadCpuNs() - cpuBefore;
    wallMs += static_cast<double>(wall.nsecsElapsed()) / 1e6;
    if (!hitsShown) {
      state.SkipWithError("no hits shown");
      break;
    }
    hits = box->topResults()->hits().size();
    state.SetIterationTime(static_cast<double>(cpuNs) / 1e9);
  }
  state.counters["wall_ms"] = benchmark::Counter(wallMs, benchmark::Counter::kAvgIterations);
  state.counters["hits"] = static_cast<double>(hits);
  AppTime::setClock(nullptr);
}
// The ordinary names first: the megabyte names, once given, stay for the rest of the run.
BENCHMARK(BM_DocumentSelectPainted)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_DocumentSearchKeystrokePainted)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_DocumentSelectPainted)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_DocumentSearchKeystrokePainted)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The documents' names as the lists show them.
QStringList shownNames() {
  QStringList names;
  for (const auto& value : gBackend->store().records(kTenant, QStringLiteral("documents")))
    names << shownServerText(value.toObject().value(QStringLiteral("name")).toString());
  return names;
}

// The reference of the click: a bare list of the same rows, the other row chosen and painted.
void BM_DocumentSelectPaintedBareListView(benchmark::State& state) {
  QMainWindow window;
  auto* list = new QListView;
  list->setUniformItemSizes(true);
  list->setModel(new QStringListModel(shownNames(), list));
  window.setCentralWidget(list);
  window.resize(1280, 820);
  window.show();
  QApplication::processEvents();
  const QAbstractItemModel* model = list->model();
  for (auto _ : state) {
    state.PauseTiming();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(0, 0)).center());
    window.grab();
    state.ResumeTiming();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(1, 0)).center());
    QApplication::processEvents();
    window.repaint();
  }
}
BENCHMARK(BM_DocumentSelectPaintedBareListView)->Unit(benchmark::kMillisecond)->Iterations(30);

// The reference of the keystroke: the same rows set anew into a bare list and painted.
void BM_DocumentHitsPaintedBareListView(benchmark::State& state) {
  QMainWindow window;
  auto* list = new QListView;
  list->setUniformItemSizes(true);
  auto* model = new QStringListModel(list);
  list->setModel(model);
  window.setCentralWidget(list);
  window.resize(1280, 820);
  window.show();
  QApplication::processEvents();
  const QStringList names = shownNames();
  for (auto _ : state) {
    model->setStringList(names);
    QApplication::processEvents();
    window.repaint();
  }
}
BENCHMARK(BM_DocumentHitsPaintedBareListView)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithFakeBackend(argc, argv, gBackend);
}
