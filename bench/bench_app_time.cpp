// Conversions between instants and Zurich wall-clock time, 100,000 per iteration.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <random>
#include <vector>

#include "core/utils/app_date.h"
#include "core/utils/app_time.h"

namespace {

using velmora::AppDate;
using velmora::AppTime;
using velmora::ZoneTime;

// Every benchmark reports items as iterations times this count, so one item is one call per
// instant.
constexpr int kCount = 100'000;

// Instants spread over 2000 to 2035, fixed seed.
const std::vector<int64_t>& instantsMs() {
  // Built on the first call and kept for the process, so every benchmark works on the same
  // instants.
  static const std::vector<int64_t> values = [] {
    std::mt19937_64 random(42);
    // Both bounds are inclusive and in milliseconds since the Unix epoch.
    std::uniform_int_distribution<int64_t> range(946'684'800'000, 2'051'222'400'000);
    std::vector<int64_t> v(kCount);
    for (auto& x : v) x = range(random);
    return v;
  }();
  return values;
}

void BM_InstantToZoneTime(benchmark::State& state) {
  // Runs once before the timed loop, so whatever it prepares is not part of the measurement.
  AppTime::initialize();
  const auto& instants = instantsMs();
  for (auto _ : state) {
    // Summing a field of each result and handing the sum to DoNotOptimize keeps the conversions
    // from being dropped as unused.
    int64_t sum = 0;
    for (const int64_t ms : instants) sum += AppTime::fromMillisecondsSinceEpoch(ms).hour();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_InstantToZoneTime)->Unit(benchmark::kMillisecond);

void BM_WallClockToInstant(benchmark::State& state) {
  std::vector<ZoneTime> times;
  times.reserve(kCount);
  // The wall-clock fields are converted from the shared instants before timing starts, so only the
  // reverse conversion is measured.
  for (const int64_t ms : instantsMs()) times.push_back(AppTime::fromMillisecondsSinceEpoch(ms));
  for (auto _ : state) {
    int64_t sum = 0;
    for (const ZoneTime& t : times) {
      sum += AppTime::dateTime(t.year(), t.month(), t.day(), t.hour(), t.minute(), t.second())
                 .millisecondsSinceEpoch();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_WallClockToInstant)->Unit(benchmark::kMillisecond);

void BM_AddDays(benchmark::State& state) {
  std::vector<ZoneTime> times;
  times.reserve(kCount);
  for (const int64_t ms : instantsMs()) times.push_back(AppTime::fromMillisecondsSinceEpoch(ms));
  for (auto _ : state) {
    int64_t sum = 0;
    // Summing the day of month keeps each shifted result in use.
    for (const ZoneTime& t : times) sum += AppDate::addDays(t, 1).day();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_AddDays)->Unit(benchmark::kMillisecond);

void BM_ParseIsoText(benchmark::State& state) {
  QStringList texts;
  texts.reserve(kCount);
  for (const int64_t ms : instantsMs()) {
    // Each text is a UTC time in ISO form with milliseconds and a trailing Z, prepared outside the
    // timed loop.
    texts << AppTime::fromMillisecondsSinceEpoch(ms).toUtc().toString(Qt::ISODateWithMs);
  }
  for (auto _ : state) {
    int64_t sum = 0;
    for (const QString& text : texts) sum += AppTime::parse(text).minute();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ParseIsoText)->Unit(benchmark::kMillisecond);

void BM_FormatDate(benchmark::State& state) {
  std::vector<ZoneTime> times;
  times.reserve(kCount);
  for (const int64_t ms : instantsMs()) times.push_back(AppTime::fromMillisecondsSinceEpoch(ms));
  for (auto _ : state) {
    int64_t sum = 0;
    // The length of each formatted date is summed so the formatting cannot be skipped.
    for (const ZoneTime& t : times) sum += AppDate::formatDate(t).size();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FormatDate)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to a main that reads the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
