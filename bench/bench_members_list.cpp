// The member list of a group of 100,000 persons: from handing the loaded persons to the list until
// its first frame is painted (target: under 100 ms), and sorting them by name before that.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <memory>
#include <random>
#include <vector>

#include "core/utils/app_time.h"
#include "modules/members/presentation/results/members_list_view.h"
#include "modules/members/domain/member_sorting.h"

namespace {

using velmora::AppTime;
using velmora::MembersListView;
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

// Hands the persons to a shown list and paints its first frame.
void BM_MembersListFirstPaint(benchmark::State& state) {
  AppTime::initialize();
  const auto persons = std::make_shared<const std::vector<PersonSummaryModel>>(membersBenchPersons());
  QPixmap canvas(1000, 800);
  for (auto _ : state) {
    state.PauseTiming();
    auto view = std::make_unique<MembersListView>();
    view->resize(1000, 800);
    view->show();
    QApplication::processEvents();
    state.ResumeTiming();

    view->showPersons(QStringLiteral("Kirchgemeinde"), persons, QString(), QString());
    QPainter painter(&canvas);
    view->render(&painter);
    painter.end();
    benchmark::DoNotOptimize(view->listView()->model()->rowCount());

    state.PauseTiming();
    view.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_MembersListFirstPaint)->Unit(benchmark::kMillisecond);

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
