// Provider container hot paths: many members of one family, and one provider that many
// dependents watch.

#include "platform/state/state.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace velmora::platform;

namespace {

const auto memberProvider = ProviderFamily<qint64, qint64>([](Ref&, const qint64& id) { return id * 2; });
const auto sharedProvider = StateProvider<int>([](Ref&) { return 0; });
const auto dependentProvider =
    ProviderFamily<int, int>([](Ref& ref, const int& i) { return ref.watch(sharedProvider) + i; });
// Watches one member of the family, so a watch edge is made per member.
const auto watcherProvider = ProviderFamily<qint64, qint64>(
    [](Ref& ref, const qint64& id) { return ref.watch(memberProvider(id)) + 1; });

// Builds 10,000 members and reads them again (cached), in one container.
void BM_ReadFamilyMembers(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    ProviderContainer c;
    qint64 sum = 0;
    for (int i = 0; i < n; ++i) sum += c.read(memberProvider(i));  // build
    for (int i = 0; i < n; ++i) sum += c.read(memberProvider(i));  // cached
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadFamilyMembers)->Arg(10000)->Unit(benchmark::kMillisecond);

// 10,000 listened watchers, each watching its own member.
void BM_WatchFamilyMembers(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    ProviderContainer c;
    std::vector<ProviderSubscription> subs;
    subs.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
      subs.push_back(c.listen(watcherProvider(i), [](const qint64*, const qint64&) {}));
    benchmark::DoNotOptimize(subs.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WatchFamilyMembers)->Arg(10000)->Unit(benchmark::kMillisecond);

// One provider with 1,000 listened dependents: invalidate it and bring everything up to date.
void BM_InvalidateWatchedByMany(benchmark::State& state) {
  const int n = int(state.range(0));
  ProviderContainer c;
  std::vector<ProviderSubscription> subs;
  int heard = 0;
  for (int i = 0; i < n; ++i)
    subs.push_back(c.listen(dependentProvider(i), [&](const int*, const int&) { ++heard; }));
  int value = 0;
  for (auto _ : state) {
    c.notifier(sharedProvider).setState(++value);  // every dependent changes
    c.flush();
    c.invalidate(sharedProvider);  // rebuilt to 0: every dependent changes again
    c.flush();
  }
  state.SetItemsProcessed(state.iterations() * 2 * n);
  state.counters["heard"] = heard;
}
BENCHMARK(BM_InvalidateWatchedByMany)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
