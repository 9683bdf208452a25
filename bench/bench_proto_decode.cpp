// Decoding one server stream's worth of member search items: each item is a serialized
// ProtoQuery carrying a packed person summary; the reader parses the envelope, checks the
// error and unpacks the payload, as the repositories do for every streamed item.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "communicator.pb.h"
#include "wire/any_packing.h"
#include "member.pb.h"

namespace {

constexpr int kItems = 10000;

std::vector<std::string> makeStream() {
  std::vector<std::string> items;
  items.reserve(kItems);
  for (int i = 0; i < kItems; ++i) {
    member::ProtoMemberSummary summary;
    summary.set_bwid(100000 + i);
    summary.set_firstname("Vorname" + std::to_string(i % 97));
    summary.set_lastname("Nachname-" + std::to_string(i));
    if (i % 10 != 0) summary.set_birthdatets(-315619200000LL + static_cast<int64_t>(i) * 86400000LL);
    communicator::ProtoQuery query;
    query.set_action(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS);
    query.mutable_meta()->set_tenantid(12);
    velmora::proto::packInto(query.mutable_data(), summary);
    items.push_back(query.SerializeAsString());
  }
  return items;
}

void BM_DecodeMemberSummaryStream(benchmark::State& state) {
  const auto items = makeStream();
  int64_t bytes = 0;
  for (const auto& item : items) bytes += static_cast<int64_t>(item.size());

  for (auto _ : state) {
    int64_t checksum = 0;
    communicator::ProtoQuery query;
    for (const auto& item : items) {
      if (!query.ParseFromString(item)) state.SkipWithError("envelope does not parse");
      if (query.has_error() && query.error().code() != communicator::ERROR_NONE) continue;
      const auto summary = velmora::proto::unpack<member::ProtoMemberSummary>(query.data());
      checksum += summary.bwid() + static_cast<int64_t>(summary.lastname().size());
    }
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_DecodeMemberSummaryStream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
