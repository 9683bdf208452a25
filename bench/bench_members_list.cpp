// The member list of a group of 10,000 to 1,000,000 persons, drawn by the shared result view: from
// handing the loaded list state to the view until its first frame is painted (target: under 16 ms
// at 100,000, growing no faster than the group), next to a bare QListView over the same rows; mapping
// the persons to list items, and sorting them by name before that. And the group streamed from the
// in-process fake backend into the sorted list items, against the bare generated stub reading the
// same stream, alternating in the same run (target: at most 1.2 times the stub's time).
#include <benchmark/benchmark.h>
#include <grpcpp/grpcpp.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "communicator.grpc.pb.h"
#include "core/auth/data/auth_repository.h"
#include "core/logging/app_logger.h"
#include "core/services/grpc/clients/grpc_data_client.h"
#include "core/services/grpc/clients/grpc_live_client.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/services/system/secure_storage/secure_storage_desktop.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "core/utils/app_time.h"
#include "member.pb.h"
#include "modules/members/data/members_repository.h"
#include "modules/members/domain/member_sorting.h"
#include "modules/members/presentation/results/members_result_view.h"
#include "support/run_task.h"
#include "testing/fake_backend/fake_backend.h"

namespace {

using velmora::AppTime;
using velmora::MembersResultView;
using velmora::MembersResultViewState;
using velmora::ResultNodeType;
using velmora::ResultPersonModel;
using velmora::MemberSorting;
using velmora::PersonSummaryModel;

constexpr int kPersons = 100'000;

std::vector<PersonSummaryModel> membersBenchPersons(int count = kPersons) {
  static const QStringList first = {QStringLiteral("Anna"),  QStringLiteral("Bruno"), QStringLiteral("Céline"),
                                    QStringLiteral("Dario"), QStringLiteral("Élise"), QStringLiteral("Fritz")};
  static const QStringList last = {QStringLiteral("Meier"),   QStringLiteral("Müller"), QStringLiteral("Schmid"),
                                   QStringLiteral("Zürcher"), QStringLiteral("Étienne"), QStringLiteral("Keller")};
  std::mt19937 random(7);
  std::vector<PersonSummaryModel> persons;
  persons.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    PersonSummaryModel person;
    person.bwId = i + 1;
    person.firstName = first[static_cast<int>(random() % first.size())];
    person.lastName = last[static_cast<int>(random() % last.size())] + QString::number(random() % 1000);
    person.birthDate = AppTime::dateTime(1930 + static_cast<int>(random() % 90), 1 + static_cast<int>(random() % 12),
                                         1 + static_cast<int>(random() % 28));
    persons.push_back(std::move(person));
  }
  return persons;
}

std::vector<ResultPersonModel> membersBenchHits(const std::vector<PersonSummaryModel>& persons) {
  std::vector<ResultPersonModel> hits;
  hits.reserve(persons.size());
  for (const PersonSummaryModel& person : persons) hits.push_back(ResultPersonModel::fromModel(person));
  return hits;
}

// The loaded list of each size, made once for all benchmarks of that size.
const std::vector<ResultPersonModel>& membersBenchHitsOf(int count) {
  static std::map<int, std::vector<ResultPersonModel>> made;
  auto it = made.find(count);
  if (it == made.end()) it = made.emplace(count, membersBenchHits(membersBenchPersons(count))).first;
  return it->second;
}

// Hands the loaded state to a shown list (as the member view does: a copy of the state, the
// selected person marked) and paints its first frame.
void BM_MembersListFirstPaint(benchmark::State& state) {
  AppTime::initialize();
  const int count = static_cast<int>(state.range(0));
  const MembersResultViewState loaded(true, QStringLiteral("Kirchgemeinde"), membersBenchHitsOf(count),
                                      ResultNodeType::groupHeader, membersBenchHitsOf(count)[count / 2], 3);
  QPixmap canvas(1000, 800);
  for (auto _ : state) {
    state.PauseTiming();
    auto view = std::make_unique<MembersResultView::ListView>(MembersResultView::ListView::Config{});
    view->resize(1000, 800);
    view->show();
    QApplication::processEvents();
    state.ResumeTiming();

    MembersResultView::ListView::Config config;
    config.state = loaded;
    config.selectedItem = loaded.selectedItem();
    config.draggable = true;
    view->setConfig(std::move(config));
    QPainter painter(&canvas);
    view->render(&painter);
    painter.end();
    benchmark::DoNotOptimize(view->rowCount());

    state.PauseTiming();
    view.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MembersListFirstPaint)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The reference: a bare list view over the same rows (titles only, uniform heights), from setting its
// model to the first painted frame, with the same row selected.
class BareMembersModel : public QAbstractListModel {
 public:
  explicit BareMembersModel(const std::vector<ResultPersonModel>& rows) : rows_(rows) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return rows_[static_cast<size_t>(index.row())].title;
  }

 private:
  const std::vector<ResultPersonModel>& rows_;
};

void BM_MembersListFirstPaintBareListView(benchmark::State& state) {
  AppTime::initialize();
  const int count = static_cast<int>(state.range(0));
  const std::vector<ResultPersonModel>& hits = membersBenchHitsOf(count);
  QPixmap canvas(1000, 800);
  for (auto _ : state) {
    state.PauseTiming();
    auto view = std::make_unique<QListView>();
    view->setUniformItemSizes(true);
    view->resize(1000, 800);
    view->show();
    QApplication::processEvents();
    state.ResumeTiming();

    auto* model = new BareMembersModel(hits);
    model->setParent(view.get());
    view->setModel(model);
    view->setCurrentIndex(model->index(count / 2));
    QPainter painter(&canvas);
    view->render(&painter);
    painter.end();
    benchmark::DoNotOptimize(view->model()->rowCount());

    state.PauseTiming();
    view.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MembersListFirstPaintBareListView)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

// Making the list items of a loaded group (done once per load).
void BM_MembersListItems(benchmark::State& state) {
  AppTime::initialize();
  const std::vector<PersonSummaryModel> persons = membersBenchPersons();
  for (auto _ : state) {
    std::vector<ResultPersonModel> hits = membersBenchHits(persons);
    benchmark::DoNotOptimize(hits.back().id);
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_MembersListItems)->Unit(benchmark::kMillisecond);

// Sorting a loaded group by folded last and first name.
void BM_MembersSortPersons(benchmark::State& state) {
  AppTime::initialize();
  const std::vector<PersonSummaryModel> persons = membersBenchPersons();
  for (auto _ : state) {
    std::vector<PersonSummaryModel> copy = persons;
    MemberSorting::sortPersons(copy);
    benchmark::DoNotOptimize(copy.front().bwId);
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_MembersSortPersons)->Unit(benchmark::kMillisecond);

// The group of 100,000 persons served by the fake backend, read by the client's repository into
// the sorted list items (as the member list loads a group), and by the bare stub.
struct StreamWorld {
  static constexpr int kGroup = 77;
  velmora::fake::FakeBackend backend;
  QTemporaryDir dir;
  std::shared_ptr<velmora::GrpcGatewayService> gateway;
  std::shared_ptr<velmora::MembersRepository> repository;
  std::unique_ptr<communicator::CommunicatorMembers::Stub> stub;
  std::string token;

  StreamWorld() {
    using namespace velmora;
    using communicator::ProtoQuery;
    backend.start();
    auto items = std::make_shared<std::vector<ProtoQuery>>();
    items->reserve(kPersons);
    for (const PersonSummaryModel& person : membersBenchPersons()) {
      member::ProtoMemberSummary summary;
      summary.set_bwid(static_cast<int32_t>(person.bwId));
      summary.set_firstname(person.firstName.toStdString());
      summary.set_lastname(person.lastName.toStdString());
      if (person.birthDate) summary.set_birthdatets(AppTime::toProtoMillis(*person.birthDate));
      ProtoQuery item;
      item.set_action(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER);
      item.mutable_data()->PackFrom(summary);
      items->push_back(std::move(item));
    }
    backend.registry().onQuery(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER,
                               [items](const fake::RequestContext&, const ProtoQuery&) { return *items; });
    auto store = std::make_shared<SecureStorageDesktop>(SecureStorageFactory::defaultKeyBase64(), dir.path());
    auto auth = std::make_shared<AuthRepository>(
        AuthRepositoryConfig{backend.authBaseUrl(), "1.0.0", "Velmora DEV", "dev", kAuthRequestTimeoutMs}, store);
    token = backend.accessTokenFor("anna.muster").toStdString();
    QCoro::waitFor(auth->saveTokens(QString::fromLatin1(backend.refreshTokenFor("anna.muster")),
                                    QString::fromStdString(token)));
    const GrpcEndpoint endpoint{"127.0.0.1", backend.grpcPort(), true, "dev"};
    gateway = std::make_shared<GrpcGatewayService>(std::make_shared<GrpcLiveClient>(auth, endpoint),
                                                   std::make_shared<GrpcDataClient>(auth, endpoint), nullptr);
    repository = std::make_shared<MembersRepository>(gateway);
    stub = communicator::CommunicatorMembers::NewStub(
        grpc::CreateChannel(backend.grpcTarget(), grpc::InsecureChannelCredentials()));
  }
  ~StreamWorld() {
    repository.reset();
    gateway.reset();
    backend.stop();
  }

  // The client's repository: streamed and mapped to persons.
  size_t clientPersons() {
    auto result = velmora::test::run(repository->queryStreamMembersByGroup(101, kGroup));
    return result.data() ? result.data()->size() : 0;
  }
  // The client: streamed, mapped, sorted by name and made list items.
  size_t clientList() {
    auto result = velmora::test::run(repository->queryStreamMembersByGroup(101, kGroup));
    if (!result.data()) return 0;
    std::vector<PersonSummaryModel> persons = std::move(*result.data());
    MemberSorting::sortPersons(persons);
    std::vector<ResultPersonModel> hits;
    hits.reserve(persons.size());
    for (const PersonSummaryModel& person : persons) hits.push_back(ResultPersonModel::fromModel(person));
    return hits.size();
  }
  // The reference: the generated blocking stub reading the same stream.
  size_t stubRead() {
    communicator::ProtoQuery query;
    query.set_action(communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER);
    query.set_getid(kGroup);
    query.mutable_meta()->set_tenantid(101);
    grpc::ClientContext ctx;
    ctx.AddMetadata("authorization", "Bearer " + token);
    ctx.AddMetadata("tenant-id", "101");
    ctx.AddMetadata("correlation-id", "1");
    ctx.AddMetadata("x-release-id", "102");
    ctx.AddMetadata("x-track", "dev");
    ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
    auto reader = stub->QueryStream(&ctx, query);
    communicator::ProtoQuery item;
    size_t count = 0;
    while (reader->Read(&item)) ++count;
    if (!reader->Finish().ok()) return 0;
    return count;
  }
};

// Alternating rounds of client and stub; the mean time of each and their ratio. Argument 0: the
// repository's read alone (persons); 1: on to the sorted list items.
void BM_MembersStream100kVsBareStub(benchmark::State& state) {
  StreamWorld world;
  const bool toList = state.range(0) == 1;
  using Clock = std::chrono::steady_clock;
  double client = 0, stub = 0;
  int rounds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const size_t listed = toList ? world.clientList() : world.clientPersons();
    const auto t1 = Clock::now();
    const size_t read = world.stubRead();
    const auto t2 = Clock::now();
    if (listed != static_cast<size_t>(kPersons) || read != static_cast<size_t>(kPersons)) {
      state.SkipWithError("short stream");
      return;
    }
    client += std::chrono::duration<double, std::milli>(t1 - t0).count();
    stub += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++rounds;
  }
  state.counters["client_ms"] = client / rounds;
  state.counters["stub_ms"] = stub / rounds;
  state.counters["ratio_vs_stub"] = client / stub;
  std::printf("stream 100k persons%s: client %.0f ms, bare stub %.0f ms, ratio %.2f\n",
              toList ? " into the sorted list" : "", client / rounds, stub / rounds, client / stub);
}
BENCHMARK(BM_MembersStream100kVsBareStub)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  velmora::AppLogger::setConsoleMirror(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
