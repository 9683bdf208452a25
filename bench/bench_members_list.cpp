// The member list of a group of 10,000 to 1,000,000 persons, drawn by the shared result view: from
// handing the loaded list state to the view until its first frame is painted (target: under 16 ms
// at 100,000, growing no faster than the group), next to a bare QListView over the same rows; mapping
// the persons to list items, and sorting them by name before that.
#include <benchmark/benchmark.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <map>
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
