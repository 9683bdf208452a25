// The documents tab's hot paths: the folder tree of 2,000 to 200,000 folders mapped, built and
// painted (target: under 50 ms at 20,000, growing no faster than the folders), next to a bare
// QTreeView over the same folders; and a folder of 100,000 documents from the loaded answer to the
// list's first painted frame (target: under 100 ms).
//
// The tree of 200,000 folders beside the bare tree view, each built the first time in a process of
// its own (the cost a user meets: a fresh heap, every page touched the first time) and built again
// in one process after a warm-up (fixed iteration counts, so the figure does not drift with how many
// iterations the library picks). Target: at most 2.5 times the bare tree, first build and repeated.
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"
#include "modules/documents/presentation/results/document_result_view.h"
#include "modules/documents/state/documents_by_folder_provider.h"
#include "shared/controls/super_treeview/super_treeview.h"

namespace {

using namespace velmora;

// 20 root folders, each folder with 8 sub-folders per level, of the active tenant.
std::vector<DocumentFolder> benchFolders(int count) {
  std::vector<DocumentFolder> folders;
  folders.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    DocumentFolder folder;
    folder.id = 1'000 + i;
    folder.name = QStringLiteral("Ordner %1").arg(i);
    folder.tenantId = 101;
    folder.tenantName = QStringLiteral("Pfarrei St. Martin");
    folder.right = 2;
    if (i >= 20) folder.parentId = 1'000 + (i - 20) / 8;
    folders.push_back(std::move(folder));
  }
  return folders;
}

using SharedFolders = std::shared_ptr<const std::vector<DocumentFolder>>;

// The folders as the tree's provider hands them over: the loaded list, shared by the nodes.
SharedFolders sharedBenchFolders(int count) {
  return std::make_shared<const std::vector<DocumentFolder>>(benchFolders(count));
}

// From the loaded folders to the first painted frame of the tree: nodes, controller, view. The
// time to that frame, in milliseconds; the tree is taken down after it (not timed).
double buildAndPaintTree(const SharedFolders& folders, QPixmap& canvas) {
  QElapsedTimer timer;
  timer.start();
  auto controller = std::make_shared<SuperTreeviewController>();
  controller->initializeNodes(DocumentTreeviewMapper::buildNodes(folders, 101));
  controller->toggleExpanded(SuperNodeKey{101, static_cast<int>(DocumentTreeNodeType::tenant)});
  SuperTreeView view;
  view.resize(320, 800);
  view.setTreeController(controller.get());
  QPainter painter(&canvas);
  view.render(&painter);
  painter.end();
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  view.setTreeController(nullptr);
  return ms;
}

void BM_DocumentTreeBuildAndPaint(benchmark::State& state) {
  const SharedFolders folders = sharedBenchFolders(static_cast<int>(state.range(0)));
  QPixmap canvas(320, 800);
  for (auto _ : state) {
    state.SetIterationTime(buildAndPaintTree(folders, canvas) / 1e3);
  }
}
BENCHMARK(BM_DocumentTreeBuildAndPaint)
    ->Arg(2'000)
    ->Arg(20'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The reference: the same folders linked into child lists by their parent ids under one tenant row
// and shown by a bare tree view (uniform rows, the tenant expanded), to the first painted frame.
class BareFolderModel : public QAbstractItemModel {
 public:
  explicit BareFolderModel(const std::vector<DocumentFolder>& folders) : folders_(folders) {
    // Node 0 is the tenant; node i + 1 the folder i.
    parents_.assign(folders.size() + 1, -1);
    children_.resize(folders.size() + 1);
    rows_.assign(folders.size() + 1, 0);
    QHash<int64_t, int> byId;
    byId.reserve(static_cast<qsizetype>(folders.size()));
    for (size_t i = 0; i < folders.size(); ++i) byId.insert(folders[i].id, static_cast<int>(i) + 1);
    for (size_t i = 0; i < folders.size(); ++i) {
      const int node = static_cast<int>(i) + 1;
      const int parent = folders[i].parentId ? byId.value(*folders[i].parentId, 0) : 0;
      parents_[static_cast<size_t>(node)] = parent;
      rows_[static_cast<size_t>(node)] = static_cast<int>(children_[static_cast<size_t>(parent)].size());
      children_[static_cast<size_t>(parent)].push_back(node);
    }
  }
  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    if (!parent.isValid()) return row == 0 && column == 0 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const auto& list = children_[parent.internalId()];
    if (column != 0 || row < 0 || row >= static_cast<int>(list.size())) return {};
    return createIndex(row, 0, quintptr(list[static_cast<size_t>(row)]));
  }
  QModelIndex parent(const QModelIndex& child) const override {
    const int parent = parents_[child.internalId()];
    if (parent < 0) return {};
    return createIndex(rows_[static_cast<size_t>(parent)], 0, quintptr(parent));
  }
  int rowCount(const QModelIndex& parent) const override {
    if (!parent.isValid()) return 1;
    return static_cast<int>(children_[parent.internalId()].size());
  }
  int columnCount(const QModelIndex&) const override { return 1; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    const size_t node = index.internalId();
    return node == 0 ? folders_.front().tenantName : folders_[node - 1].name;
  }

 private:
  const std::vector<DocumentFolder>& folders_;
  std::vector<int> parents_;
  std::vector<int> rows_;
  std::vector<std::vector<int>> children_;
};

double buildAndPaintBareTree(const std::vector<DocumentFolder>& folders, QPixmap& canvas) {
  QElapsedTimer timer;
  timer.start();
  BareFolderModel model(folders);
  QTreeView view;
  view.setHeaderHidden(true);
  view.setUniformRowHeights(true);
  view.resize(320, 800);
  view.setModel(&model);
  view.expand(model.index(0, 0, {}));
  QPainter painter(&canvas);
  view.render(&painter);
  painter.end();
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  view.setModel(nullptr);
  return ms;
}

void BM_DocumentTreeBuildAndPaintBareTreeView(benchmark::State& state) {
  const std::vector<DocumentFolder> folders = benchFolders(static_cast<int>(state.range(0)));
  QPixmap canvas(320, 800);
  for (auto _ : state) {
    state.SetIterationTime(buildAndPaintBareTree(folders, canvas) / 1e3);
  }
}
BENCHMARK(BM_DocumentTreeBuildAndPaintBareTreeView)
    ->Arg(2'000)
    ->Arg(20'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The child's side of a first build: the folders made, then one tree (ours, or the bare one) built
// and painted; its time goes to standard output.
constexpr const char* kFirstBuildOption = "--first-tree-build=";

int firstBuildChild(const QString& which, int count) {
  const SharedFolders folders = sharedBenchFolders(count);
  QPixmap canvas(320, 800);
  {
    // Fonts and styles are loaded by a tree of one folder first: the heap and the tree are what is
    // fresh, not the toolkit.
    const SharedFolders one = sharedBenchFolders(1);
    which == QLatin1String("bare") ? buildAndPaintBareTree(*one, canvas) : buildAndPaintTree(one, canvas);
  }
  const double ms = which == QLatin1String("bare") ? buildAndPaintBareTree(*folders, canvas)
                                                   : buildAndPaintTree(folders, canvas);
  std::printf("%.3f\n", ms);
  return 0;
}

// One first build in a fresh process of this program, in milliseconds; negative when it failed.
double firstBuildInFreshProcess(const char* which, int64_t count) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {QString::fromLatin1(kFirstBuildOption) + QString::fromLatin1(which) + QLatin1Char(':') +
               QString::number(count)});
  if (!child.waitForFinished(300'000) || child.exitCode() != 0) return -1;
  bool ok = false;
  const double ms = child.readAllStandardOutput().trimmed().toDouble(&ok);
  return ok ? ms : -1;
}

// The medians of ours and of the bare tree, and their ratio, as counters.
void reportBeside(benchmark::State& state, std::vector<double> ours, std::vector<double> bare) {
  const auto median = [](std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  const double tree = median(ours);
  const double reference = median(bare);
  state.counters["tree_ms"] = tree;
  state.counters["bare_ms"] = reference;
  state.counters["ratio"] = tree / reference;
}

// Ours and the bare tree, each built the first time in a fresh process, alternately; one iteration
// runs both. Counters: the median of each and their ratio.
void BM_DocumentTreeFirstBuildInFreshProcess(benchmark::State& state) {
  std::vector<double> ours;
  std::vector<double> bare;
  for (auto _ : state) {
    const double a = firstBuildInFreshProcess("tree", state.range(0));
    const double b = firstBuildInFreshProcess("bare", state.range(0));
    if (a < 0 || b < 0) {
      state.SkipWithError("the child process failed");
      return;
    }
    ours.push_back(a);
    bare.push_back(b);
    state.SetIterationTime(a / 1e3);
  }
  reportBeside(state, std::move(ours), std::move(bare));
}
BENCHMARK(BM_DocumentTreeFirstBuildInFreshProcess)
    ->Arg(200'000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Ours and the bare tree built again and again in this process, alternately, after one warm-up of
// each; counters as above.
void BM_DocumentTreeRepeatedBuild(benchmark::State& state) {
  const SharedFolders folders = sharedBenchFolders(static_cast<int>(state.range(0)));
  QPixmap canvas(320, 800);
  buildAndPaintTree(folders, canvas);
  buildAndPaintBareTree(*folders, canvas);
  std::vector<double> ours;
  std::vector<double> bare;
  for (auto _ : state) {
    ours.push_back(buildAndPaintTree(folders, canvas));
    bare.push_back(buildAndPaintBareTree(*folders, canvas));
    state.SetIterationTime(ours.back() / 1e3);
  }
  reportBeside(state, std::move(ours), std::move(bare));
}
BENCHMARK(BM_DocumentTreeRepeatedBuild)
    ->Arg(200'000)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From the folder's documents as loaded to the list's first painted frame.
void BM_DocumentListFirstPaint(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<DocumentModel> documents;
  documents.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    DocumentModel document;
    document.id = i + 1;
    document.folderId = 3;
    document.name = QStringLiteral("Protokoll %1").arg(i);
    document.ending = QStringLiteral("docx");
    documents.push_back(std::move(document));
  }
  // As the folder's store holds them once loaded: the list shares them, as the client's list does.
  const FolderDocuments loaded = std::make_shared<const std::vector<DocumentModel>>(std::move(documents));
  QPixmap canvas(1000, 800);
  for (auto _ : state) {
    state.PauseTiming();
    auto view = std::make_unique<DocumentResultView::ListView>(DocumentResultView::ListView::Config{});
    view->resize(1000, 800);
    view->show();
    QApplication::processEvents();
    state.ResumeTiming();
    std::vector<ResultDocumentModel> results = ResultDocumentModel::fromModels(loaded);
    DocumentResultView::ListView::Config config;
    config.state = DocumentResultViewState(true, QStringLiteral("2024"), std::move(results),
                                           ResultNodeType::folder, std::nullopt, 3);
    config.draggable = true;
    view->setConfig(std::move(config));
    QPainter painter(&canvas);
    view->render(&painter);
    painter.end();
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DocumentListFirstPaint)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A child started for one first build: "--first-tree-build=tree:200000" (or "bare:...").
  if (argc == 2 && std::strncmp(argv[1], kFirstBuildOption, std::strlen(kFirstBuildOption)) == 0) {
    const QStringList parts =
        QString::fromLatin1(argv[1] + std::strlen(kFirstBuildOption)).split(QLatin1Char(':'));
    return parts.size() == 2 ? firstBuildChild(parts[0], parts[1].toInt()) : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
