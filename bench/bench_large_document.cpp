// A 300 MB document through the working copy, with a window open that repaints every few
// milliseconds: the upload of the copy as a new version (read from disk and hashed as it is sent)
// and its opening after the server got a newer version (the copy hashed, the body written to disk
// and hashed as it arrives, the copy checked again and replaced). The opening is measured twice:
// with a copy at rest (its last write a few seconds back, as a copy is when somebody else saves a
// newer version; the check after the download finds it unchanged from its file's stamp), and once
// more right after that opening wrote the copy (the check reads the whole copy again, since a
// write within the file system's clock tick would not show in the stamp). Each transfer's figures:
//
//   stall_ms      the window's longest time without a paint while the transfer ran (target < 50)
//   growth_MB     the client's peak resident memory over its size at rest before it (target < 64)
//   time_vs_curl  its time as a ratio to `curl` sending the same file from disk, or writing the
//                 same body to disk, against the same file service (target <= 1.5)
//
// The client runs as a process of its own (this program, started again with "--client"), so that
// its memory is its own: the fake backend, which holds the files in memory, stays in this one.
// Client runs and `curl` runs alternate, three of each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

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
#include "support/process_figures.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_backend/file_store.h"

using namespace velmora;

namespace {

constexpr qint64 kDocumentBytes = 300LL * 1024 * 1024;
constexpr int kRounds = 3;
constexpr int64_t kTenant = 101;
constexpr int64_t kDocument = 100;

// ---------------------------------------------------------------------------------------------
// The client

// Paints on every tick of its timer and keeps the longest gap between two paints since reset().
class PaintProbe : public QWidget {
 public:
  PaintProbe() {
    setMinimumSize(200, 60);
    tick_.setInterval(4);
    QObject::connect(&tick_, &QTimer::timeout, this, [this] {
      update();
      peakRssKb_ = std::max(peakRssKb_, bench::statusKb("VmRSS:"));
    });
    tick_.start();
  }
  void reset() {
    longestGapMs_ = 0;
    longestEndedMs_ = 0;
    last_.start();
    since_.start();
    peakRssKb_ = 0;
  }
  // When the longest gap ended, in milliseconds since reset().
  double longestEndedMs() const { return longestEndedMs_; }
  double longestGapMs() const { return std::max(longestGapMs_, last_.nsecsElapsed() / 1e6); }
  long sampledPeakRssKb() const { return peakRssKb_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (last_.isValid() && last_.nsecsElapsed() / 1e6 > longestGapMs_) {
      longestGapMs_ = last_.nsecsElapsed() / 1e6;
      longestEndedMs_ = since_.nsecsElapsed() / 1e6;
    }
    last_.start();
    QPainter painter(this);
    painter.fillRect(rect(), (++frames_ % 2) ? Qt::white : Qt::lightGray);
  }

 private:
  QTimer tick_;
  QElapsedTimer last_;
  QElapsedTimer since_;
  double longestGapMs_ = 0;
  double longestEndedMs_ = 0;
  long peakRssKb_ = 0;
  quint64 frames_ = 0;
};

// The peak resident size starts again from the current one (false where the system does not
// allow it; the probe's samples count then).
bool resetPeakResident() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Lets the event loop run for `ms` (the window paints meanwhile).
void pumpFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct TransferFigure {
  double ms = 0;
  double stallMs = 0;
  double growthMb = 0;
};

// Runs the transfer with the probe and the memory watched.
template <typename Start>
TransferFigure measure(PaintProbe& probe, Start start) {
  // At rest: the window painted, nothing under way.
  pumpFor(200);
  const long restKb = bench::statusKb("VmRSS:");
  const bool peakReset = resetPeakResident();
  probe.reset();
  QElapsedTimer timer;
  timer.start();
  const bool ok = start();
  TransferFigure figure;
  figure.ms = timer.nsecsElapsed() / 1e6;
  figure.stallMs = probe.longestGapMs();
  std::fprintf(stderr, "client: %.0f ms, longest stall %.1f ms ending at %.0f ms\n", figure.ms,
               figure.stallMs, probe.longestEndedMs());
  const long peakKb =
      peakReset ? std::max(bench::statusKb("VmHWM:"), probe.sampledPeakRssKb()) : probe.sampledPeakRssKb();
  figure.growthMb = (peakKb - restKb) / 1024.0;
  if (!ok) figure.ms = -1;
  return figure;
}

// Lets the event loop run until the file's last write (its contents or its entry) is at least
// `restMs` back.
void pumpUntilAtRest(const QString& path, qint64 restMs) {
  for (;;) {
    const QFileInfo info(path);
    const QDateTime last = std::max(info.lastModified(), info.metadataChangeTime());
    const qint64 since = last.msecsTo(QDateTime::currentDateTime());
    if (since >= restMs) return;
    pumpFor(static_cast<int>(std::min<qint64>(restMs - since, 500)) + 1);
  }
}

// The client's run: uploads the file given as the working copy of document 100, then opens the
// document after the server's version became newer, once with the copy at rest and once right
// after that opening wrote it. Prints its figures as one line of JSON.
int runClient(const QStringList& args) {
  if (args.size() < 5) return 2;
  const QString source = args[0];
  const QString authBase = args[1];
  const QString restBase = args[2];
  const int grpcPort = args[3].toInt();
  const QString dirPath = args[4];

  auto store = std::make_shared<SecureStorageDesktop>(SecureStorageFactory::defaultKeyBase64(), dirPath);
  auto auth = std::make_shared<AuthRepository>(
      AuthRepositoryConfig{authBase, "1.0.0", "Velmora DEV", "dev", kAuthRequestTimeoutMs}, store);
  QCoro::waitFor(auth->saveTokens(qEnvironmentVariable("VELMORA_BENCH_REFRESH_TOKEN"),
                                  qEnvironmentVariable("VELMORA_BENCH_ACCESS_TOKEN")));
  const GrpcEndpoint endpoint{"127.0.0.1", grpcPort, true, "dev"};
  auto gateway =
      std::make_shared<GrpcGatewayService>(std::make_shared<GrpcLiveClient>(auth, endpoint),
                                           std::make_shared<GrpcDataClient>(auth, endpoint), nullptr);
  auto http = std::make_shared<RoutedHttpClient>(std::make_unique<QNetworkAccessManager>(), "1", "dev");
  auto repository =
      std::make_shared<DocumentRepository>(gateway, http, DocumentTransferConfig{restBase, "dev"});
  auto manager = std::make_shared<LocalDocumentManager>(dirPath + QStringLiteral("/LocalDocuments"), true);
  DocumentSyncService service(manager);

  const auto fresh = test::run(repository->queryDocumentById(kTenant, kDocument));
  if (!fresh.data()) {
    std::fprintf(stderr, "client: document %lld not found\n", static_cast<long long>(kDocument));
    return 1;
  }
  DocumentModel document = *fresh.data();
  document.documentTenantId = kTenant;

  // The working copy, untimed.
  const QString copy = manager->getDocumentFile(document);
  QDir().mkpath(manager->documentDirectoryPath(document));
  QFile::remove(copy);
  if (!QFile::copy(source, copy)) {
    std::fprintf(stderr, "client: the working copy could not be written\n");
    return 1;
  }
  const std::optional<QString> expected = FileHash::sha256OfFile(copy);

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* progress = new QProgressBar;
  progress->setRange(0, 1000);
  auto* probe = new PaintProbe;
  layout->addWidget(progress);
  layout->addWidget(probe);
  window.resize(400, 160);
  window.show();

  // The upload of the copy as a new version; the metadata then records its hash.
  const TransferFigure upload = measure(*probe, [&] {
    const auto uploaded = test::run(service.upload(document, copy, repository));
    if (uploaded.isFailure())
      std::fprintf(stderr, "client: upload failed: %s\n", qPrintable(uploaded.message().value_or(QString())));
    const auto metadata = manager->readMetadata(document);
    return uploaded.isSuccess() && metadata && metadata->localSyncedHash == expected;
  });

  // A newer version on the server than the copy's: opening downloads it and replaces the copy.
  const auto serverNewer = [&] {
    auto metadata = manager->readMetadata(document);
    if (!metadata || !metadata->serverChangedAtUtc) return false;
    metadata->serverChangedAtUtc = metadata->serverChangedAtUtc->addDays(-1);
    manager->saveMetadata(document, *metadata);
    return true;
  };
  QElapsedTimer sinceStart;
  DocumentRepository::TransferProgress shown = [progress, &sinceStart](qint64 received, qint64 total) {
    if (total > 0) progress->setValue(static_cast<int>(received * 1000 / total));
    if (received == total)
      std::fprintf(stderr, "client: body received at %.0f ms\n", sinceStart.nsecsElapsed() / 1e6);
  };
  const auto openNewer = [&] {
    sinceStart.start();
    progress->setValue(0);
    const auto opened = test::run(service.open(repository, document, shown));
    const auto after = manager->readMetadata(document);
    return opened && !opened->hasConflict && after && after->localSyncedHash == expected &&
           QFileInfo(opened->file).size() == kDocumentBytes && progress->value() == 1000;
  };
  // The copy at rest: its last write well beyond the clock tick the check allows for.
  pumpUntilAtRest(copy, 3000);
  if (!serverNewer()) {
    std::fprintf(stderr, "client: no metadata after the upload\n");
    return 1;
  }
  const TransferFigure download = measure(*probe, openNewer);
  // Right away once more: the copy was written by the opening just now.
  if (!serverNewer()) {
    std::fprintf(stderr, "client: no metadata after the opening\n");
    return 1;
  }
  const TransferFigure freshDownload = measure(*probe, openNewer);

  QJsonObject figures;
  figures.insert(QStringLiteral("upload_ms"), upload.ms);
  figures.insert(QStringLiteral("upload_stall_ms"), upload.stallMs);
  figures.insert(QStringLiteral("upload_growth_MB"), upload.growthMb);
  figures.insert(QStringLiteral("download_ms"), download.ms);
  figures.insert(QStringLiteral("download_stall_ms"), download.stallMs);
  figures.insert(QStringLiteral("download_growth_MB"), download.growthMb);
  figures.insert(QStringLiteral("fresh_download_ms"), freshDownload.ms);
  figures.insert(QStringLiteral("fresh_download_stall_ms"), freshDownload.stallMs);
  figures.insert(QStringLiteral("fresh_download_growth_MB"), freshDownload.growthMb);
  std::printf("FIGURES %s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
  std::fflush(stdout);
  repository.reset();
  http.reset();
  gateway.reset();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The benchmark: the server, the client's runs and the references

// Runs the program to its end while this event loop serves; its standard output, or none.
std::optional<QByteArray> runToEnd(QProcess& process, const QString& program, const QStringList& args) {
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  process.start(program, args);
  if (!process.waitForStarted(-1)) return std::nullopt;
  loop.exec();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return std::nullopt;
  }
  return process.readAllStandardOutput();
}

// Seconds `curl` takes for the arguments, or -1.
double curlSeconds(const QStringList& args) {
  QProcess process;
  QElapsedTimer timer;
  timer.start();
  const auto ran = runToEnd(process, QStringLiteral("curl"), args);
  return ran ? timer.nsecsElapsed() / 1e9 : -1;
}

// The client's transfers: the upload, the opening of the copy at rest, the opening right after
// a write of the copy. The last two have the same reference, curl's download.
constexpr int kKinds = 3;
constexpr const char* kKindNames[kKinds] = {"upload", "download", "fresh_download"};

struct Figures {
  bool ok = false;
  std::vector<double> ours[kKinds];  // ms
  std::vector<double> curl[2];       // upload, download (ms)
  double stall[kKinds] = {0, 0, 0};
  double growth[kKinds] = {0, 0, 0};
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

Figures measureAll() {
  Figures figures;
  fake::FakeBackend backend;
  backend.start();
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("Jahresbericht.docx"));
  {
    QFile out(source);
    if (!out.open(QIODevice::WriteOnly)) return figures;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(68);
    for (qint64 written = 0; written < kDocumentBytes; written += block.size()) {
      random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
      out.write(block);
    }
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("VELMORA_BENCH_REFRESH_TOKEN"),
                     QString::fromLatin1(backend.refreshTokenFor(QStringLiteral("anna.muster"))));
  environment.insert(QStringLiteral("VELMORA_BENCH_ACCESS_TOKEN"),
                     QString::fromLatin1(backend.accessTokenFor(QStringLiteral("anna.muster"))));
  if (environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty() &&
      environment.value(QStringLiteral("DISPLAY")).isEmpty())
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

  for (int round = 0; round < kRounds; ++round) {
    QTemporaryDir clientDir;
    QProcess client;
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto output =
        runToEnd(client, QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--client"), source, backend.authBaseUrl(), backend.restBaseUrl(),
                  QString::number(backend.grpcPort()), clientDir.path()});
    if (!output) return figures;
    const qsizetype at = output->indexOf("FIGURES ");
    if (at < 0) return figures;
    const QJsonObject run = QJsonDocument::fromJson(output->mid(at + 8).trimmed()).object();
    for (int kind = 0; kind < kKinds; ++kind) {
      const QString prefix = QString::fromLatin1(kKindNames[kind]);
      const double ms = run.value(prefix + QStringLiteral("_ms")).toDouble(-1);
      if (ms < 0) {
        std::fprintf(stderr, "the client's %s failed\n", kKindNames[kind]);
        return figures;
      }
      figures.ours[kind].push_back(ms);
      figures.stall[kind] =
          std::max(figures.stall[kind], run.value(prefix + QStringLiteral("_stall_ms")).toDouble());
      figures.growth[kind] =
          std::max(figures.growth[kind], run.value(prefix + QStringLiteral("_growth_MB")).toDouble());
    }

    // The references on the same file service: the file sent from disk, the body written to disk.
    const QString base = backend.restBaseUrl();
    const QString uploadUrl = base + QString::fromStdString(backend.files().issueTicket(
                                         fake::FileStore::TicketKind::Upload, kTenant, kDocument));
    const double up = curlSeconds({QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
                                   QStringLiteral("/dev/null"), QStringLiteral("-T"), source, uploadUrl});
    const QString downloadUrl = base + QString::fromStdString(backend.files().issueTicket(
                                           fake::FileStore::TicketKind::Download, kTenant, kDocument));
    const QString target = dir.filePath(QStringLiteral("curl-download.bin"));
    const double down =
        curlSeconds({QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"), target, downloadUrl});
    if (up < 0 || down < 0 || QFileInfo(target).size() != kDocumentBytes) return figures;
    QFile::remove(target);
    figures.curl[0].push_back(up * 1e3);
    figures.curl[1].push_back(down * 1e3);
  }
  backend.stop();
  figures.ok = true;
  return figures;
}

Figures& allFigures() {
  static Figures figures = measureAll();
  return figures;
}

void report(benchmark::State& state, int kind) {
  const Figures& figures = allFigures();
  for (auto _ : state) {
    if (!figures.ok) {
      state.SkipWithError("a transfer failed");
      return;
    }
    state.SetIterationTime(median(figures.ours[kind]) / 1e3);
  }
  const double ours = median(figures.ours[kind]);
  const double curl = median(figures.curl[kind == 0 ? 0 : 1]);
  state.counters["ours_ms"] = ours;
  state.counters["curl_ms"] = curl;
  state.counters["time_vs_curl"] = ours / curl;
  state.counters["stall_ms"] = figures.stall[kind];
  state.counters["growth_MB"] = figures.growth[kind];
  std::printf(
      "%s 300 MB: ours %.0f ms, curl %.0f ms, ratio %.2f, longest stall %.1f ms, memory growth %.1f MB\n",
      kKindNames[kind], ours, curl, ours / curl, figures.stall[kind], figures.growth[kind]);
}

void BM_UploadWorkingCopy300MB(benchmark::State& state) {
  report(state, 0);
}
BENCHMARK(BM_UploadWorkingCopy300MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_OpenNewerVersion300MB(benchmark::State& state) {
  report(state, 1);
}
BENCHMARK(BM_OpenNewerVersion300MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_OpenNewerVersionRightAfterAWrite300MB(benchmark::State& state) {
  report(state, 2);
}
BENCHMARK(BM_OpenNewerVersionRightAfterAWrite300MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  if (argc > 1 && QByteArray(argv[1]) == "--client") {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args;
    for (int i = 2; i < argc; ++i) args.push_back(QString::fromLocal8Bit(argv[i]));
    return runClient(args);
  }
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
