// Hot paths of the shared controls: building a large tree, the first layout of its view, and the
// command bar's relayout.
#include "shared/controls/super_commandbar/controller/super_commandbar_controller.h"
#include "shared/controls/super_treeview/controller/super_treeview_controller.h"
#include "shared/controls/super_treeview/super_tree_model.h"
#include "shared/controls/super_treeview/super_treeview.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

using namespace velmora;

// 20,000 folders: 20 roots, each branch with 8 children per level, about 4 levels deep.
QList<SuperTreeNode> makeNodes(int count, bool expanded) {
  QList<SuperTreeNode> nodes;
  nodes.reserve(count);
  for (int i = 0; i < count; ++i) {
    SuperTreeNode n;
    n.id = 1'000'000 + i;
    n.type = 1;
    if (i >= 20) {
      n.parentId = 1'000'000 + (i - 20) / 8;
      n.parentType = 1;
    }
    n.title = QStringLiteral("Folder %1").arg(i);
    n.isExpanded = expanded;
    nodes.append(n);
  }
  return nodes;
}

void BM_InitializeNodes(benchmark::State& state) {
  const auto nodes = makeNodes(static_cast<int>(state.range(0)), false);
  SuperTreeviewController controller;
  for (auto _ : state) {
    controller.initializeNodes(nodes);
    benchmark::DoNotOptimize(controller.nodeCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InitializeNodes)->Arg(20'000)->Unit(benchmark::kMillisecond);

// A fresh view over an initialised tree with every node expanded: model attach, expansion sync and
// the view's item layout.
void BM_TreeViewFirstLayout(benchmark::State& state) {
  const auto nodes = makeNodes(static_cast<int>(state.range(0)), true);
  SuperTreeviewController controller;
  controller.initializeNodes(nodes);
  for (auto _ : state) {
    SuperTreeView view;
    view.resize(320, 800);
    view.setTreeController(&controller);
    view.doItemsLayout();
    benchmark::DoNotOptimize(view.indexAt(QPoint(10, 10)));
    state.PauseTiming();
    view.setTreeController(nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TreeViewFirstLayout)->Arg(20'000)->Unit(benchmark::kMillisecond);

void BM_CommandBarRelayout(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  SuperCommandBarController controller;
  QList<CommandBarActionPtr> actions;
  for (int i = 0; i < count; ++i) {
    SuperCommandbarAction a;
    a.key = CommandBarKey(i);
    a.order = (i * 7) % count;
    a.importance = (i % 5) * 200;
    a.priority = i % 9 == 0 ? CommandBarPriority::neverOverflow : CommandBarPriority::sometimesOverflow;
    a.section = static_cast<CommandBarSectionAlignment>(i % 3);
    if (i % 6 == 1) a.groupId = QStringLiteral("g%1").arg(i / 6);
    a.label = QStringLiteral("Action %1").arg(i);
    actions.append(makeCommandBarAction(a));
  }
  controller.setActions(actions);
  for (int i = 0; i < count; ++i) controller.updateMeasuredWidth(CommandBarKey(i), 60 + (i % 7) * 15);
  bool narrow = false;
  for (auto _ : state) {
    // Alternate between a bar that must collapse and overflow and one with room for everything.
    controller.layoutActions(0, narrow ? 900 : 5000);
    narrow = !narrow;
    benchmark::DoNotOptimize(controller.actions().size());
  }
}
BENCHMARK(BM_CommandBarRelayout)->Arg(40)->Unit(benchmark::kMicrosecond);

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
