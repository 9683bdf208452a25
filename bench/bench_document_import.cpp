// Import of a dropped tree of 1,000 small files (10 folders of 100 files of 1 KiB) into a folder
// of the fake backend over loopback, as a ratio to `cp -r` of the same tree to a local folder in
// the same run (ratio = cp's time / ours; 1.0 is as fast as cp), with the time per file, the CPU
// time of the whole process (the fake backend's threads included) and its context switches per file.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>

#include "core/auth/data/auth_repository.h"
#include "core/services/grpc/clients/grpc_data_client.h"
#include "core/services/grpc/clients/grpc_live_client.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/services/rest/routed_http_client.h"
#include "core/services/system/secure_storage/secure_storage_desktop.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/services/document_file_system_import_service.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"

using namespace velmora;

namespace {

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 100;

// The whole process: CPU seconds and context switches (voluntary and not) so far.
struct ProcessUsage {
  double cpuSeconds = 0;
  double switches = 0;
  static ProcessUsage now() {
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9,
            static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw)};
  }
};

struct ImportBenchTree {
  QTemporaryDir dir;
  QString root;
  double cpSeconds = 0;

  ImportBenchTree() {
    root = dir.filePath(QStringLiteral("Ablage"));
    const QByteArray body(1024, 'x');
    for (int f = 0; f < kFolders; ++f) {
      const QString folder = root + QStringLiteral("/Ordner %1").arg(f);
      QDir().mkpath(folder);
      for (int i = 0; i < kFilesPerFolder; ++i) {
        QFile out(folder + QStringLiteral("/Datei %1.txt").arg(i));
        if (!out.open(QIODevice::WriteOnly)) std::abort();
        out.write(body);
      }
    }
    // The reference, best of three copies of the same (now cached) tree.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      const QString copy = dir.filePath(QStringLiteral("copy%1").arg(i));
      QProcess process;
      QElapsedTimer timer;
      timer.start();
      process.start(QStringLiteral("cp"), {QStringLiteral("-r"), root, copy});
      process.waitForFinished(-1);
      best = std::min(best, timer.nsecsElapsed() / 1e9);
      QDir(copy).removeRecursively();
    }
    cpSeconds = best;
  }
};

struct ImportBenchBackend {
  fake::FakeBackend backend;
  QTemporaryDir dir;
  std::shared_ptr<GrpcGatewayService> gateway;
  std::shared_ptr<RoutedHttpClient> http;
  std::shared_ptr<DocumentRepository> repository;

  ImportBenchBackend() {
    backend.start();
    auto store = std::make_shared<SecureStorageDesktop>(SecureStorageFactory::defaultKeyBase64(), dir.path());
    auto auth = std::make_shared<AuthRepository>(
        AuthRepositoryConfig{backend.authBaseUrl(), "1.0.0", "Velmora DEV", "dev", kAuthRequestTimeoutMs},
        store);
    QCoro::waitFor(auth->saveTokens(QString::fromLatin1(backend.refreshTokenFor("anna.muster")),
                                    QString::fromLatin1(backend.accessTokenFor("anna.muster"))));
    const GrpcEndpoint endpoint{"127.0.0.1", backend.grpcPort(), true, "dev"};
    gateway = std::make_shared<GrpcGatewayService>(std::make_shared<GrpcLiveClient>(auth, endpoint),
                                                   std::make_shared<GrpcDataClient>(auth, endpoint), nullptr);
    http = std::make_shared<RoutedHttpClient>(std::make_unique<QNetworkAccessManager>(), "1", "dev");
    repository = std::make_shared<DocumentRepository>(gateway, http,
                                                      DocumentTransferConfig{backend.restBaseUrl(), "dev"});
  }
  ~ImportBenchBackend() {
    repository.reset();
    http.reset();
    gateway.reset();
    backend.stop();
  }
};

void BM_ImportTreeOf1000Files(benchmark::State& state) {
  ImportBenchTree tree;
  ImportBenchBackend world;
  const auto drop = DocumentFileSystemDropData::fromPaths({tree.root});
  double seconds = 0;
  double processCpu = 0;
  double switches = 0;
  for (auto _ : state) {
    DocumentFileSystemImportService service(world.repository);
    QElapsedTimer timer;
    const ProcessUsage before = ProcessUsage::now();
    timer.start();
    const auto result = test::run(service.importDrop(drop, {}, 101, 2, 1));
    seconds += timer.nsecsElapsed() / 1e9;
    const ProcessUsage after = ProcessUsage::now();
    processCpu += after.cpuSeconds - before.cpuSeconds;
    switches += after.switches - before.switches;
    if (result.fileCount != kFolders * kFilesPerFolder || result.hasErrors())
      state.SkipWithError("import incomplete");
  }
  state.counters["cp_r_s"] = tree.cpSeconds;
  state.counters["import_s"] = seconds / state.iterations();
  state.counters["ms_per_file"] = seconds / state.iterations() / (kFolders * kFilesPerFolder) * 1e3;
  constexpr double kFiles = kFolders * kFilesPerFolder;
  state.counters["process_cpu_s"] = processCpu / state.iterations();
  state.counters["switches_per_file"] = switches / state.iterations() / kFiles;
  state.counters["ratio_vs_cp_r"] = tree.cpSeconds / (seconds / state.iterations());
}
BENCHMARK(BM_ImportTreeOf1000Files)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
