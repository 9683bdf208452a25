// Cost of the gateway over the bare generated stub: a unary query and a 10,000-item streamed
// query against the in-process fake backend, both ways in the same run.
#include <benchmark/benchmark.h>
#include <grpcpp/grpcpp.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "communicator.grpc.pb.h"
#include "core/auth/data/auth_repository.h"
#include "core/logging/app_logger.h"
#include "core/services/grpc/clients/grpc_data_client.h"
#include "core/services/grpc/clients/grpc_live_client.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/services/system/secure_storage/secure_storage_desktop.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;
using communicator::ProtoQuery;

namespace {

// The two actions the fake backend is taught to answer in World's constructor; both gateway and
// stub calls cast them back to ProtoAction.
constexpr int kStreamAction = communicator::PROF_QUERY_STREAM_TXTS_BY_ART;
constexpr int kUnaryAction = communicator::PROF_QUERY_DASHBOARD_CONFIG;
// Both stream benchmarks compare the received count with this and report a short stream otherwise;
// it also scales the items processed.
constexpr int kStreamItems = 10000;

// Everything both ways of calling share. The gateway and the bare stub reach the same backend and
// handlers, so the only difference measured is the path in between.
struct World {
  fake::FakeBackend backend;
  QTemporaryDir dir;
  std::shared_ptr<AuthRepository> auth;
  std::unique_ptr<GrpcGatewayService> gateway;
  std::unique_ptr<communicator::CommunicatorCore::Stub> stub;
  std::string token;

  World() {
    backend.start();
    // The unary answer is one item that echoes the action, with getid 1.
    backend.registry().onQuery(kUnaryAction, [](const fake::RequestContext&, const ProtoQuery& r) {
      ProtoQuery item;
      item.set_action(r.action());
      item.set_getid(1);
      return std::vector<ProtoQuery>{item};
    });
    // The stream answer is kStreamItems items with getid 0 to 9,999, all echoing the action.
    backend.registry().onQuery(kStreamAction, [](const fake::RequestContext&, const ProtoQuery& r) {
      std::vector<ProtoQuery> items(kStreamItems);
      for (int i = 0; i < kStreamItems; ++i) {
        items[i].set_action(r.action());
        items[i].set_getid(i);
      }
      return items;
    });
    // Tokens are kept in the temporary directory, so the run stays out of the user's own storage.
    auto store = std::make_shared<SecureStorageDesktop>(SecureStorageFactory::defaultKeyBase64(), dir.path());
    auth = std::make_shared<AuthRepository>(
        AuthRepositoryConfig{backend.authBaseUrl(), "1.0.0", "Velmora DEV", "dev", kAuthRequestTimeoutMs},
        store);
    token = backend.accessTokenFor("anna.muster").toStdString();
    // The saved tokens must be in the repository before the gateway is built, because the
    // gateway's clients authenticate through it. The stub instead sends the same access token
    // itself in stubContext.
    QCoro::waitFor(auth->saveTokens(QString::fromLatin1(backend.refreshTokenFor("anna.muster")),
                                    QString::fromStdString(token)));
    const GrpcEndpoint endpoint{"127.0.0.1", backend.grpcPort(), true, "dev"};
    // The live and data clients share one auth repository and one endpoint. The third argument is
    // null.
    gateway = std::make_unique<GrpcGatewayService>(std::make_shared<GrpcLiveClient>(auth, endpoint),
                                                   std::make_shared<GrpcDataClient>(auth, endpoint), nullptr);
    // The bare stub uses an insecure channel to the backend's own target.
    stub = communicator::CommunicatorCore::NewStub(
        grpc::CreateChannel(backend.grpcTarget(), grpc::InsecureChannelCredentials()));
  }
  ~World() {
    // The gateway is dropped before the backend stops. The remaining members are then destroyed in
    // reverse declaration order.
    gateway.reset();
    backend.stop();
  }

  // Fills one ClientContext per stub call, since a gRPC context serves a single call. It carries
  // the bearer token, tenant 101 and the other headers, with a 30-second deadline.
  void stubContext(grpc::ClientContext& ctx) const {
    ctx.AddMetadata("authorization", "Bearer " + token);
    ctx.AddMetadata("tenant-id", "101");
    ctx.AddMetadata("correlation-id", "1");
    ctx.AddMetadata("x-release-id", "102");
    ctx.AddMetadata("x-track", "dev");
    ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
  }

  void gatewayUnary() {
    ProtoQuery q;
    q.set_action(static_cast<communicator::ProtoAction>(kUnaryAction));
    // The tenant goes in as an argument, and waitFor blocks until the answer arrives.
    auto r = QCoro::waitFor(gateway->query(q, 101));
    benchmark::DoNotOptimize(r);
  }
  void stubUnary() {
    ProtoQuery q, r;
    q.set_action(static_cast<communicator::ProtoAction>(kUnaryAction));
    // The bare stub has to put the tenant into the query's meta itself.
    q.mutable_meta()->set_tenantid(101);
    grpc::ClientContext ctx;
    stubContext(ctx);
    // A failed call aborts the whole run, because the unary benchmarks have no result to check.
    if (!stub->Query(&ctx, q, &r).ok()) std::abort();
  }
  int gatewayStream() {
    ProtoQuery q;
    q.set_action(static_cast<communicator::ProtoAction>(kStreamAction));
    auto items = QCoro::waitFor(GrpcGatewayService::collectQueryStream<int>(
        gateway->queryStream(q, 101), [](const ProtoQuery& item) { return item.getid(); }));
    return static_cast<int>(items.size());
  }
  int stubStream() {
    ProtoQuery q;
    q.set_action(static_cast<communicator::ProtoAction>(kStreamAction));
    q.mutable_meta()->set_tenantid(101);
    grpc::ClientContext ctx;
    stubContext(ctx);
    auto reader = stub->QueryStream(&ctx, q);
    ProtoQuery item;
    std::vector<int> ids;
    while (reader->Read(&item)) ids.push_back(item.getid());
    // Read returns false at the end of the stream, and only Finish tells whether it ended with an
    // error.
    if (!reader->Finish().ok()) std::abort();
    return static_cast<int>(ids.size());
  }
};

// Set in main before any benchmark runs, and read by every benchmark and every interleaved lambda.
World* world = nullptr;

void BM_UnaryGateway(benchmark::State& state) {
  for (auto _ : state) world->gatewayUnary();
}
void BM_UnaryBareStub(benchmark::State& state) {
  for (auto _ : state) world->stubUnary();
}
void BM_Stream10kGateway(benchmark::State& state) {
  for (auto _ : state) {
    if (world->gatewayStream() != kStreamItems) state.SkipWithError("short stream");
  }
  state.SetItemsProcessed(state.iterations() * kStreamItems);
}
void BM_Stream10kBareStub(benchmark::State& state) {
  for (auto _ : state) {
    if (world->stubStream() != kStreamItems) state.SkipWithError("short stream");
  }
  state.SetItemsProcessed(state.iterations() * kStreamItems);
}
BENCHMARK(BM_UnaryGateway)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnaryBareStub)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stream10kGateway)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stream10kBareStub)->Unit(benchmark::kMillisecond);

// Alternating rounds of both ways; the mean time per call of each.
template <typename A, typename B>
std::pair<double, double> interleaved(int rounds, A a, B b) {
  using Clock = std::chrono::steady_clock;
  double ta = 0, tb = 0;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    a();
    auto t1 = Clock::now();
    b();
    auto t2 = Clock::now();
    ta += std::chrono::duration<double, std::micro>(t1 - t0).count();
    tb += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  // Returns the mean per call in microseconds. For example, 2,000 rounds totalling 300,000 µs for
  // a give a first value of 150.
  return {ta / rounds, tb / rounds};
}

}  // namespace

int main(int argc, char** argv) {
  // Switches QStandardPaths to its test locations before anything asks for a path.
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication app(argc, argv);
  AppLogger::setConsoleMirror(false);
  // World lives on main's stack through both the registered benchmarks and the interleaved rounds.
  World w;
  world = &w;
  // Initialize runs after World is up and consumes the benchmark's own command-line flags.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  // Alternating the two ways round by round exposes both to the same drift. There are 2,000 unary
  // rounds but only 20 stream rounds, each a 10,000-item stream.
  const auto unary = interleaved(
      2000, [] { world->gatewayUnary(); }, [] { world->stubUnary(); });
  const auto stream = interleaved(
      20, [] { world->gatewayStream(); }, [] { world->stubStream(); });
  // The overhead is gateway over stub minus one. For example, 150 µs against 120 µs prints 100 ×
  // (1.25 − 1) = 25.0 %.
  std::printf("unary: gateway %.1f us, bare stub %.1f us, overhead %.1f %%\n", unary.first, unary.second,
              100.0 * (unary.first / unary.second - 1.0));
  // The stream means are in microseconds and are divided by 1,000 to print milliseconds.
  std::printf("stream 10k: gateway %.2f ms, bare stub %.2f ms, overhead %.1f %%\n", stream.first / 1000,
              stream.second / 1000, 100.0 * (stream.first / stream.second - 1.0));
  benchmark::Shutdown();
  // Cleared before w is destroyed on return, so no pointer to it remains.
  world = nullptr;
  return 0;
}
