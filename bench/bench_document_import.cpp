// Import of a dropped tree of 1,000 small files (10 folders of 100 files of 1 KiB) into a folder
// of the fake backend over loopback, as a ratio to `cp -r` of the same tree to a local folder in
// the same run (ratio = cp's time / ours; 1.0 is as fast as cp), with the time per file, the CPU
// time of the whole process (the fake backend's threads included) and its context switches per file.
//
// Two references in the same program show what bounds the import against this backend:
// BM_ImportTicketLine asks for the 1,000 upload tickets one after the other from one thread with
// blocking calls, the least any import takes that keeps the new documents in the order of the
// files (each ticket request waits for the answer before it); BM_ImportChainOnThreads does the
// whole work of the import without the client's machinery: one thread asks for the tickets in
// order and hands each to a second that sends the file with one PUT on a connection kept open,
// the stored document loaded there or on a third thread, all with blocking calls.
// BM_ImportAgainstChainInTurns runs the import and the chain with its loads apart in turns, ten
// rounds, and reports how the two compare under the same load: the median ratio and the share of
// rounds where the import took at most 1.2 times the chain.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <grpcpp/grpcpp.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/auth/data/auth_repository.h"
#include "core/services/grpc/clients/grpc_data_client.h"
#include "core/services/grpc/clients/grpc_live_client.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/services/rest/routed_http_client.h"
#include "core/services/system/secure_storage/secure_storage_desktop.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "document.pb.h"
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

constexpr int64_t kTenant = 101;
constexpr int64_t kTargetFolder = 2;

// One import of the dropped tree into `world`, in seconds; fails the benchmark when a file or
// folder did not come.
double runImport(benchmark::State& state, ImportBenchBackend& world, const DocumentFileSystemDropData& drop) {
  DocumentFileSystemImportService service(world.repository);
  QElapsedTimer timer;
  timer.start();
  const auto result = test::run(service.importDrop(drop, {}, kTenant, kTargetFolder, 1));
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (result.fileCount != kFolders * kFilesPerFolder || result.hasErrors())
    state.SkipWithError("import incomplete");
  return seconds;
}

void BM_ImportTreeOf1000Files(benchmark::State& state) {
  ImportBenchTree tree;
  ImportBenchBackend world;
  const auto drop = DocumentFileSystemDropData::fromPaths({tree.root});
  double seconds = 0;
  double processCpu = 0;
  double switches = 0;
  for (auto _ : state) {
    const ProcessUsage before = ProcessUsage::now();
    seconds += runImport(state, world, drop);
    const ProcessUsage after = ProcessUsage::now();
    processCpu += after.cpuSeconds - before.cpuSeconds;
    switches += after.switches - before.switches;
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

// ---- the references: the same calls with blocking calls from plain threads ----

// Blocking calls of the documents service over the benchmark client's channel, with its options.
struct BlockingDocuments {
  std::shared_ptr<GrpcDataClient> data;
  GrpcCallOptions options;

  explicit BlockingDocuments(ImportBenchBackend& world) {
    // One call through the gateway brings the channel up; the options carry the token.
    communicator::ProtoQuery warm;
    warm.set_action(communicator::DOC_QUERY_DOCUMENT_BY_ID);
    warm.set_getid(1);
    test::run(world.gateway->query(warm, kTenant));
    data = world.gateway->dataClient();
    options = test::run(data->buildDataOptions(kTenant));
  }

  communicator::ProtoQuery query(communicator::ProtoAction action, int64_t getId,
                                 const document::ProtoDocument& payload) const {
    communicator::ProtoQuery request;
    request.set_action(action);
    request.set_getid(getId);
    request.mutable_meta()->set_tenantid(static_cast<int32_t>(kTenant));
    request.mutable_data()->PackFrom(payload);
    grpc::ClientContext context;
    for (const auto& [key, value] : options.metadata) context.AddMetadata(key, value);
    communicator::ProtoQuery answer;
    if (!data->documentsClient().Query(&context, request, &answer).ok() || answer.has_error()) std::abort();
    return answer;
  }

  std::string uploadTicket(const QString& fileName) const {
    document::ProtoDocument wanted;
    wanted.set_name(fileName.toStdString());
    wanted.set_folderid(kTargetFolder);
    wanted.set_ending("txt");
    document::ProtoTransferTicket ticket;
    if (!query(communicator::DOC_QUERY_UPLOAD_TICKET, 0, wanted).data().UnpackTo(&ticket)) std::abort();
    return ticket.endpoint();
  }

  void loadDocument(int64_t id) const {
    document::ProtoDocument stored;
    stored.set_id(id);
    query(communicator::DOC_QUERY_DOCUMENT_BY_ID, id, stored);
  }
};

// One HTTP/1.1 connection to the file service kept open for every PUT, with blocking calls.
class KeptConnection {
 public:
  explicit KeptConnection(const QUrl& base) : host_(base.host().toStdString()) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(base.port()));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  }
  ~KeptConnection() { ::close(fd_); }
  KeptConnection(const KeptConnection&) = delete;
  KeptConnection& operator=(const KeptConnection&) = delete;

  // The PUT of the body to the ticket's endpoint; the stored document's id from the answer.
  int64_t put(const std::string& endpoint, const QByteArray& body) {
    std::string request =
        "PUT " + endpoint + "?track=dev&releaseId=102 HTTP/1.1\r\nHost: " + host_ +
        "\r\nX-Track: dev\r\nX-Release-Id: 102\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n";
    request.append(body.constData(), static_cast<size_t>(body.size()));
    for (size_t sent = 0; sent < request.size();) {
      const ssize_t n = ::send(fd_, request.data() + sent, request.size() - sent, 0);
      if (n <= 0) std::abort();
      sent += static_cast<size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    for (;;) {
      const size_t head = answer.find("\r\n\r\n");
      if (head != std::string::npos) {
        const size_t length = answer.find("Content-Length: ");
        if (length == std::string::npos || length > head) std::abort();
        const size_t total = head + 4 + std::stoul(answer.substr(length + 16));
        if (answer.size() >= total) break;
      }
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) std::abort();
      answer.append(buffer, static_cast<size_t>(n));
    }
    if (answer.compare(0, 12, "HTTP/1.1 200") != 0) std::abort();
    const size_t id = answer.find("\"fileId\":\"");
    if (id == std::string::npos) std::abort();
    return std::stoll(answer.substr(id + 10));
  }

 private:
  std::string host_;
  int fd_ = -1;
};

QStringList filesOf(const QString& root) {
  QStringList files;
  for (int f = 0; f < kFolders; ++f)
    for (int i = 0; i < kFilesPerFolder; ++i)
      files << root + QStringLiteral("/Ordner %1/Datei %2.txt").arg(f).arg(i);
  return files;
}

void BM_ImportTicketLine(benchmark::State& state) {
  ImportBenchTree tree;
  ImportBenchBackend world;
  const BlockingDocuments documents(world);
  const QStringList files = filesOf(tree.root);
  double seconds = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    std::thread line([&] {
      for (const QString& path : files) documents.uploadTicket(QFileInfo(path).completeBaseName());
    });
    line.join();
    seconds += timer.nsecsElapsed() / 1e9;
  }
  state.counters["tickets_s"] = seconds / state.iterations();
}
BENCHMARK(BM_ImportTicketLine)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// A queue between two threads of a reference.
template <typename T>
class Handover {
 public:
  void put(T item) {
    {
      const std::lock_guard lock(mutex_);
      items_.push_back(std::move(item));
    }
    ready_.notify_one();
  }
  void close() {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_one();
  }
  // The next item; none once closed and empty.
  std::optional<T> take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !items_.empty() || closed_; });
    if (items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    return item;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> items_;
  bool closed_ = false;
};

// The whole work of the import without the client's machinery, once, into `world`: one thread
// asks for the tickets in order and hands each to a second that sends the file with one PUT on a
// connection kept open; the stored document is loaded there, or on a third thread (`loadsApart`).
double runChain(ImportBenchBackend& world, const BlockingDocuments& documents, const QStringList& files,
                bool loadsApart) {
  const QUrl base(world.backend.restBaseUrl());
  QElapsedTimer timer;
  timer.start();
  Handover<std::pair<QString, std::string>> tickets;  // file, endpoint
  Handover<int64_t> stored;
  std::thread asking([&] {
    for (const QString& path : files)
      tickets.put({path, documents.uploadTicket(QFileInfo(path).completeBaseName())});
    tickets.close();
  });
  std::thread sending([&] {
    KeptConnection connection(base);
    while (auto next = tickets.take()) {
      QFile file(next->first);
      if (!file.open(QIODevice::ReadOnly)) std::abort();
      const int64_t id = connection.put(next->second, file.readAll());
      if (loadsApart)
        stored.put(id);
      else
        documents.loadDocument(id);
    }
    stored.close();
  });
  std::thread loading([&] {
    while (auto id = stored.take()) documents.loadDocument(*id);
  });
  asking.join();
  sending.join();
  loading.join();
  return timer.nsecsElapsed() / 1e9;
}

// Argument 2: the loads on the sending thread. Argument 3: the loads on a third thread, so the
// PUTs do not wait for them.
void BM_ImportChainOnThreads(benchmark::State& state) {
  ImportBenchTree tree;
  ImportBenchBackend world;
  const BlockingDocuments documents(world);
  const QStringList files = filesOf(tree.root);
  const bool loadsApart = state.range(0) == 3;
  double seconds = 0;
  double processCpu = 0;
  double switches = 0;
  for (auto _ : state) {
    const ProcessUsage before = ProcessUsage::now();
    seconds += runChain(world, documents, files, loadsApart);
    const ProcessUsage after = ProcessUsage::now();
    processCpu += after.cpuSeconds - before.cpuSeconds;
    switches += after.switches - before.switches;
  }
  state.counters["chain_s"] = seconds / state.iterations();
  state.counters["process_cpu_s"] = processCpu / state.iterations();
  state.counters["switches_per_file"] = switches / state.iterations() / files.size();
}
BENCHMARK(BM_ImportChainOnThreads)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// The import against the chain with its loads apart, in turns: each round runs both, each against
// a backend of its own, one right after the other (which one first changes from round to round),
// so that both meet the same load of the machine. Reports the median of the rounds' ratios
// (import / chain) and the share of rounds where the import took at most 1.2 times the chain.
void BM_ImportAgainstChainInTurns(benchmark::State& state) {
  constexpr int kRounds = 10;
  ImportBenchTree tree;
  const auto drop = DocumentFileSystemDropData::fromPaths({tree.root});
  const QStringList files = filesOf(tree.root);
  std::vector<double> ratios;
  double importSeconds = 0;
  double chainSeconds = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      // Each run meets an empty store, whichever goes first.
      const auto importOnce = [&] {
        ImportBenchBackend world;
        return runImport(state, world, drop);
      };
      const auto chainOnce = [&] {
        ImportBenchBackend world;
        const BlockingDocuments documents(world);
        return runChain(world, documents, files, true);
      };
      double import = 0;
      double chain = 0;
      if (round % 2 == 0) {
        import = importOnce();
        chain = chainOnce();
      } else {
        chain = chainOnce();
        import = importOnce();
      }
      importSeconds += import;
      chainSeconds += chain;
      ratios.push_back(import / chain);
    }
  }
  std::sort(ratios.begin(), ratios.end());
  const auto within = std::count_if(ratios.begin(), ratios.end(), [](double ratio) { return ratio <= 1.2; });
  state.counters["ratio_to_chain_median"] = (ratios[(ratios.size() - 1) / 2] + ratios[ratios.size() / 2]) / 2;
  state.counters["ratio_to_chain_worst"] = ratios.back();
  state.counters["rounds_within_1_2x"] = static_cast<double>(within) / static_cast<double>(ratios.size());
  state.counters["import_s"] = importSeconds / static_cast<double>(ratios.size());
  state.counters["chain_s"] = chainSeconds / static_cast<double>(ratios.size());
}
BENCHMARK(BM_ImportAgainstChainInTurns)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
