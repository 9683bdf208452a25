// Working copies: hashing a 100 MB file, and hashing plus uploading it as a new version through the
// fake backend's file service, each as a ratio to `sha256sum` on the same file in the same run
// (ratio = sha256sum's time / ours; 1.0 is as fast as sha256sum). And the upload of the working
// copy against `curl -T` of the same file to the same file service, alternating in the same run
// (ratio = curl's time / ours; target: at least 0.8).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

#include <QNetworkAccessManager>

#include "core/auth/data/auth_repository.h"
#include "core/services/grpc/clients/grpc_data_client.h"
#include "core/services/grpc/clients/grpc_live_client.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/services/rest/routed_http_client.h"
#include "core/services/system/secure_storage/secure_storage_desktop.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "modules/documents/data/document_repository.h"
#include "modules/documents/sync/document_sync_service.h"
#include "modules/documents/sync/file_hash.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_backend/file_store.h"

using namespace velmora;

namespace {

constexpr qint64 kFileBytes = 100LL * 1024 * 1024;

struct SyncBenchFile {
  QTemporaryDir dir;
  QString path;
  double sha256sumSeconds = 0;
  QString sha256sumHex;

  SyncBenchFile() {
    path = dir.filePath(QStringLiteral("Jahresbericht.docx"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) std::abort();
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (qint64 written = 0; written < kFileBytes; written += block.size()) {
      random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
      out.write(block);
    }
    out.close();
    // The reference, best of three runs on the same (now cached) file.
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      QProcess process;
      QElapsedTimer timer;
      timer.start();
      process.start(QStringLiteral("sha256sum"), {path});
      process.waitForFinished(-1);
      best = std::min(best, timer.nsecsElapsed() / 1e9);
      sha256sumHex = QString::fromLatin1(process.readAllStandardOutput().left(64));
    }
    sha256sumSeconds = best;
  }
};

SyncBenchFile& syncBenchFile() {
  static SyncBenchFile file;
  return file;
}

void reportRatio(benchmark::State& state, double seconds) {
  state.counters["sha256sum_s"] = syncBenchFile().sha256sumSeconds;
  state.counters["ratio_vs_sha256sum"] = syncBenchFile().sha256sumSeconds / (seconds / state.iterations());
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_HashWorkingCopy100MB(benchmark::State& state) {
  SyncBenchFile& file = syncBenchFile();
  double seconds = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const auto hash = FileHash::sha256OfFile(file.path);
    seconds += timer.nsecsElapsed() / 1e9;
    if (!hash || *hash != file.sha256sumHex) state.SkipWithError("hash differs from sha256sum");
    benchmark::DoNotOptimize(hash);
  }
  reportRatio(state, seconds);
}
BENCHMARK(BM_HashWorkingCopy100MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The in-process fake backend with the demo parish; uploads go to its file service on loopback.
struct SyncBenchBackend {
  fake::FakeBackend backend;
  QTemporaryDir dir;
  std::shared_ptr<GrpcGatewayService> gateway;
  std::shared_ptr<RoutedHttpClient> http;
  std::shared_ptr<DocumentRepository> repository;
  std::shared_ptr<LocalDocumentManager> manager;

  SyncBenchBackend() {
    backend.start();
    auto store = std::make_shared<SecureStorageDesktop>(SecureStorageFactory::defaultKeyBase64(), dir.path());
    auto auth = std::make_shared<AuthRepository>(
        AuthRepositoryConfig{backend.authBaseUrl(), "1.0.0", "Velmora DEV", "dev", kAuthRequestTimeoutMs}, store);
    QCoro::waitFor(auth->saveTokens(QString::fromLatin1(backend.refreshTokenFor("anna.muster")),
                                    QString::fromLatin1(backend.accessTokenFor("anna.muster"))));
    const GrpcEndpoint endpoint{"127.0.0.1", backend.grpcPort(), true, "dev"};
    gateway = std::make_shared<GrpcGatewayService>(std::make_shared<GrpcLiveClient>(auth, endpoint),
                                                   std::make_shared<GrpcDataClient>(auth, endpoint), nullptr);
    http = std::make_shared<RoutedHttpClient>(std::make_unique<QNetworkAccessManager>(), "1", "dev");
    repository = std::make_shared<DocumentRepository>(gateway, http, DocumentTransferConfig{backend.restBaseUrl(), "dev"});
    manager = std::make_shared<LocalDocumentManager>(dir.filePath("LocalDocuments"), true);
  }
  ~SyncBenchBackend() {
    repository.reset();
    http.reset();
    gateway.reset();
    backend.stop();
  }
};

// The demo parish's document 100, as the working copy's upload sends it; none (and the benchmark
// skipped) when the backend does not have it.
std::optional<DocumentModel> workingCopyDocument(benchmark::State& state, SyncBenchBackend& world) {
  auto fresh = test::run(world.repository->queryDocumentById(101, 100));
  if (!fresh.data()) {
    state.SkipWithError("document 100 not found");
    return std::nullopt;
  }
  DocumentModel document = *fresh.data();
  document.documentTenantId = 101;
  return document;
}

// One upload of the working copy as a new version (ticket, hash and transfer); its seconds.
double uploadWorkingCopy(benchmark::State& state, SyncBenchBackend& world, DocumentSyncService& service,
                         const DocumentModel& document, const QString& path) {
  QElapsedTimer timer;
  timer.start();
  const auto uploaded = test::run(service.upload(document, path, world.repository));
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (uploaded.isFailure()) state.SkipWithError("upload failed");
  return seconds;
}

// After the runs: the server holds the whole file as document 100's content.
void checkServerReceivedTheFile(benchmark::State& state, SyncBenchBackend& world) {
  const auto stored = world.backend.files().content(100);
  if (!stored || stored->size() != kFileBytes) state.SkipWithError("the server did not receive the file");
}

void BM_HashAndUploadWorkingCopy100MB(benchmark::State& state) {
  SyncBenchFile& file = syncBenchFile();
  SyncBenchBackend world;
  DocumentSyncService service(world.manager);
  const std::optional<DocumentModel> document = workingCopyDocument(state, world);
  if (!document) return;
  double seconds = 0;
  for (auto _ : state) seconds += uploadWorkingCopy(state, world, service, *document, file.path);
  checkServerReceivedTheFile(state, world);
  reportRatio(state, seconds);
}
BENCHMARK(BM_HashAndUploadWorkingCopy100MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// `curl -T` of the file to a fresh upload ticket of the same document on the same file service.
double curlUploadSeconds(SyncBenchBackend& world, const QString& path) {
  const std::string endpoint = world.backend.files().issueTicket(fake::FileStore::TicketKind::Upload, 101, 100);
  const QString url = world.backend.restBaseUrl() + QString::fromStdString(endpoint);
  QProcess process;
  QElapsedTimer timer;
  timer.start();
  process.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
                                         QStringLiteral("/dev/null"), QStringLiteral("-T"), path, url});
  process.waitForFinished(-1);
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return -1;
  return seconds;
}

void BM_UploadWorkingCopy100MBVsCurl(benchmark::State& state) {
  SyncBenchFile& file = syncBenchFile();
  SyncBenchBackend world;
  DocumentSyncService service(world.manager);
  const std::optional<DocumentModel> document = workingCopyDocument(state, world);
  if (!document) return;
  double ours = 0, curl = 0;
  for (auto _ : state) {
    ours += uploadWorkingCopy(state, world, service, *document, file.path);
    const double reference = curlUploadSeconds(world, file.path);
    if (reference < 0) state.SkipWithError("curl failed");
    curl += reference;
  }
  checkServerReceivedTheFile(state, world);
  state.counters["ours_ms"] = ours / state.iterations() * 1e3;
  state.counters["curl_ms"] = curl / state.iterations() * 1e3;
  state.counters["ratio_vs_curl"] = curl / ours;
  std::printf("upload 100 MB: ours %.0f ms, curl -T %.0f ms, ratio (curl/ours) %.2f\n",
              ours / state.iterations() * 1e3, curl / state.iterations() * 1e3, curl / ours);
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_UploadWorkingCopy100MBVsCurl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
