// The members module's hot paths: 100,000 persons of one group streamed from the in-process fake
// backend through the members repository into a sorted member list, and building the group tree
// (mapping, sorting, linking) of a tenant with 20,000 groups.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/auth/data/auth_repository.h"
#include "core/generated/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/services/grpc/clients/grpc_data_client.h"
#include "core/services/grpc/clients/grpc_live_client.h"
#include "core/services/grpc/services/grpc_gateway_service.h"
#include "core/services/system/secure_storage/secure_storage_desktop.h"
#include "core/services/system/secure_storage/secure_storage_factory.h"
#include "modules/members/data/members_repository.h"
#include "modules/members/domain/member_group_tree.h"
#include "modules/members/domain/member_sorting.h"
#include "testing/fake_backend/fake_backend.h"
#include "testing/fake_backend/member_actions.h"

using namespace velmora;

namespace {

// The constructor fills this tenant and group, and loadList queries the same pair, so both must
// change together.
constexpr int kTenant = 101;
constexpr int kBigGroup = 900;
constexpr int kPersons = 100000;
constexpr int kGroups = 20000;

// Built once in main and reached through membersWorld, so the backend, token store, gateway and
// repository outlive every iteration and only the query and the sort are timed.
struct MembersWorld {
  fake::FakeBackend backend;
  QTemporaryDir dir;
  std::shared_ptr<AuthRepository> auth;
  std::shared_ptr<GrpcGatewayService> gateway;
  std::unique_ptr<MembersRepository> repository;

  MembersWorld() {
    backend.start();
    fake::fillTenantWithGeneratedPersons(backend.store(), kTenant, kBigGroup, kPersons);
    auto store = std::make_shared<SecureStorageDesktop>(SecureStorageFactory::defaultKeyBase64(), dir.path());
    auth = std::make_shared<AuthRepository>(
        AuthRepositoryConfig{backend.authBaseUrl(), "1.0.0", "Velmora DEV", "dev", kAuthRequestTimeoutMs}, store);
    // Waits until the seeded user's tokens are saved, before the gateway that gets them through
    // auth is built.
    QCoro::waitFor(auth->saveTokens(QString::fromLatin1(backend.refreshTokenFor("anna.muster")),
                                    QString::fromLatin1(backend.accessTokenFor("anna.muster"))));
    const GrpcEndpoint endpoint{"127.0.0.1", backend.grpcPort(), true, "dev"};
    gateway = std::make_shared<GrpcGatewayService>(std::make_shared<GrpcLiveClient>(auth, endpoint),
                                                   std::make_shared<GrpcDataClient>(auth, endpoint), nullptr);
    repository = std::make_unique<MembersRepository>(gateway);
  }
  // Resets the repository and gateway before stopping the backend, so no client outlives the
  // server it talks to; the backend, declared first, is destroyed last anyway.
  ~MembersWorld() {
    repository.reset();
    gateway.reset();
    backend.stop();
  }

  // What the member list does with a group: stream its persons and sort them.
  size_t loadList() {
    // The lambda wraps the repository call in its own coroutine so QCoro::waitFor can drive it to
    // completion on this thread.
    auto wrapped = [](MembersRepository& repo) -> QCoro::Task<std::optional<RepoResult<std::vector<PersonSummaryModel>>>> {
      co_return co_await repo.queryStreamMembersByGroup(kTenant, kBigGroup);
    };
    auto result = *QCoro::waitFor(wrapped(*repository));
    // A failed result or one with no data yields 0, which the benchmark compares with kPersons and
    // reports as "short list".
    if (!result.isSuccess() || !result.data()) return 0;
    // Moving the persons out lets the sort work in place without copying 100,000 entries.
    std::vector<PersonSummaryModel> persons = std::move(*result.data());
    MemberSorting::sortPersons(persons);
    benchmark::DoNotOptimize(persons.data());
    return persons.size();
  }
};

// Set by main to a stack object before the benchmarks run and cleared after they finish.
MembersWorld* membersWorld = nullptr;

void BM_Stream100kPersonsIntoSortedList(benchmark::State& state) {
  for (auto _ : state) {
    // Each of the five fixed iterations streams the whole group again.
    if (membersWorld->loadList() != static_cast<size_t>(kPersons)) state.SkipWithError("short list");
  }
  // With five iterations this reports 5 × 100,000 = 500,000 items.
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_Stream100kPersonsIntoSortedList)->Unit(benchmark::kMillisecond)->Iterations(5);

// The sorting part alone (folded keys of last and first name).
void BM_Sort100kPersons(benchmark::State& state) {
  // Umlauts, accents and ß make the folded sort keys differ from the raw strings.
  static const char* const names[] = {"Müller", "Meier", "Schmid", "Éberle", "Keller", "Weber", "Huber", "Straße"};
  std::vector<PersonSummaryModel> source;
  source.reserve(kPersons);
  for (int i = 0; i < kPersons; ++i) {
    // For i = 3 the two name fields become "Meier3" ((3·3)%8 = 1) and "Weber3" ((3·7)%8 = 5).
    source.push_back({i, QString::fromUtf8(names[(i * 3) % 8]) + QString::number(i % 97),
                      QString::fromUtf8(names[(i * 7) % 8]) + QString::number(i % 1013), std::nullopt});
  }
  for (auto _ : state) {
    // Copying the unsorted source inside the timed loop makes every sort start from the same
    // order, and the copy's cost is counted.
    std::vector<PersonSummaryModel> persons = source;
    MemberSorting::sortPersons(persons);
    benchmark::DoNotOptimize(persons.data());
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_Sort100kPersons)->Unit(benchmark::kMillisecond);

// 20,000 groups in 400 folders (200 top-level folders with one sub-folder each, both kinds of
// root), names with accents and mixed case: map, sort and link the whole tree.
void BM_BuildAndSort20kGroupTree(benchmark::State& state) {
  static const char* const words[] = {"Chor", "Jugend", "Ökumene", "Senioren", "Élan", "Straßenfest", "besuch", "Zelt"};
  std::vector<GroupFolderModel> folders;
  for (int i = 0; i < 200; ++i) {
    // Each i adds top-level folder 10000+i and sub-folder 20000+i under it, giving 400 folders;
    // every fourth pair sets the flag.
    folders.push_back({10000 + i, QString::fromUtf8(words[i % 8]) + QStringLiteral(" Ordner ") + QString::number(i),
                       i % 4 == 0, std::nullopt});
    folders.push_back({20000 + i, QStringLiteral("Unterordner ") + QString::number(i), i % 4 == 0, 10000 + i});
  }
  std::vector<GroupHeaderModel> headers;
  headers.reserve(kGroups);
  for (int i = 0; i < kGroups; ++i) {
    GroupHeaderModel header;
    header.id = 100000 + i;
    // (i·7919)%kGroups scatters the numbers so names do not arrive in order; i = 3 gives words[7]
    // and "Zelt 3757".
    header.name = QString::fromUtf8(words[(i * 5) % 8]) + u' ' + QString::number((i * 7919) % kGroups);
    // Residues 0, 4, …, 48 of i%50 qualify, so 13 of every 50 groups are households.
    header.isHousehold = (i % 50) % 4 == 0;
    // Every third group hangs in a top-level folder, the rest in sub-folders, spread over the 200
    // pairs by i%200.
    header.groupFolderId = (i % 3 == 0) ? 10000 + i % 200 : 20000 + i % 200;
    header.nameEn = QStringLiteral("Group ") + QString::number(i);
    headers.push_back(header);
  }
  const AppLocalizations& l10n = lookupAppLocalizations(QLocale(QStringLiteral("de")));
  size_t shown = 0;
  for (auto _ : state) {
    const MemberGroupTree tree = MemberGroupTree::build(headers, folders, l10n);
    shown = tree.size();
    benchmark::DoNotOptimize(tree.sortedNodes().data());
  }
  // Checked once after the loop, on the last build: 20,000 groups plus 400 folders plus 2 further
  // nodes.
  if (shown != static_cast<size_t>(kGroups + 400 + 2)) state.SkipWithError("nodes missing");
  state.SetItemsProcessed(state.iterations() * kGroups);
}
BENCHMARK(BM_BuildAndSort20kGroupTree)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Test mode points standard locations at test directories so runs leave user data alone.
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication app(argc, argv);
  AppLogger::setConsoleMirror(false);
  // Built before benchmark::Initialize, so generating 100,000 persons happens once and is never
  // timed, even when a filter selects a single benchmark.
  MembersWorld world;
  membersWorld = &world;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  membersWorld = nullptr;
  return 0;
}
