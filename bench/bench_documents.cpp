// The documents tab's hot paths: the folder tree of 20,000 folders mapped, built and painted
// (target: under 50 ms), and a folder of 100,000 documents from the loaded answer to the list's
// first painted frame (target: under 100 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <memory>
#include <vector>

#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"
#include "modules/documents/presentation/results/document_result_view.h"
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

// From the loaded folders to the first painted frame of the tree: nodes, controller, view.
void BM_DocumentTreeBuildAndPaint(benchmark::State& state) {
  const std::vector<DocumentFolder> folders = benchFolders(static_cast<int>(state.range(0)));
  QPixmap canvas(320, 800);
  for (auto _ : state) {
    auto controller = std::make_shared<SuperTreeviewController>();
    controller->initializeNodes(DocumentTreeviewMapper::buildNodes(folders, 101));
    controller->toggleExpanded(SuperNodeKey{101, static_cast<int>(DocumentTreeNodeType::tenant)});
    SuperTreeView view;
    view.resize(320, 800);
    view.setTreeController(controller.get());
    QPainter painter(&canvas);
    view.render(&painter);
    painter.end();
    state.PauseTiming();
    view.setTreeController(nullptr);
    controller.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DocumentTreeBuildAndPaint)->Arg(20'000)->Unit(benchmark::kMillisecond);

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
  QPixmap canvas(1000, 800);
  for (auto _ : state) {
    state.PauseTiming();
    auto view = std::make_unique<DocumentResultView::ListView>(DocumentResultView::ListView::Config{});
    view->resize(1000, 800);
    view->show();
    QApplication::processEvents();
    state.ResumeTiming();
    std::vector<ResultDocumentModel> results;
    results.reserve(documents.size());
    for (const DocumentModel& document : documents)
      results.push_back(ResultDocumentModel::fromModel(document));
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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
