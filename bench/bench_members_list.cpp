// The member list of a group of 100,000 persons, drawn by the shared result view: from handing the
// loaded list state to the view until its first frame is painted (target: under 100 ms); mapping
// the persons to list items, and sorting them by name before that.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <memory>
#include <random>
#include <vector>

#include "core/utils/app_time.h"
#include "modules/members/domain/member_sorting.h"
#include "modules/members/presentation/results/members_result_view.h"

namespace {

using velmora::AppTime;
using velmora::MembersResultView;
using velmora::MembersResultViewState;
using velmora::ResultNodeType;
using velmora::ResultPersonModel;
using velmora::MemberSorting;
using velmora::PersonSummaryModel;

constexpr int kPersons = 100'000;

std::vector<PersonSummaryModel> membersBenchPersons() {
  static const QStringList first = {QStringLiteral("Anna"),  QStringLiteral("Bruno"), QStringLiteral("Céline"),
                                    QStringLiteral("Dario"), QStringLiteral("Élise"), QStringLiteral("Fritz")};
  static const QStringList last = {QStringLiteral("Meier"),   QStringLiteral("Müller"), QStringLiteral("Schmid"),
                                   QStringLiteral("Zürcher"), QStringLiteral("Étienne"), QStringLiteral("Keller")};
  std::mt19937 random(7);
  std::vector<PersonSummaryModel> persons;
  persons.reserve(kPersons);
  for (int i = 0; i < kPersons; ++i) {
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

// Hands the loaded state to a shown list (as the member view does: a copy of the state, the
// selected person marked) and paints its first frame.
void BM_MembersListFirstPaint(benchmark::State& state) {
  AppTime::initialize();
  const std::vector<ResultPersonModel> hits = membersBenchHits(membersBenchPersons());
  const MembersResultViewState loaded(true, QStringLiteral("Kirchgemeinde"), hits, ResultNodeType::groupHeader,
                                      hits[kPersons / 2], 3);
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
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_MembersListFirstPaint)->Unit(benchmark::kMillisecond);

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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
