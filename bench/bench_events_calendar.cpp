// Frame times of the events calendar: painting a week holding 500 appointments and a month holding
// 2,000, and one page step (the next range laid out and painted). Target: under 8 ms each (half a
// 60 Hz frame) in the release build. The month also with 20,000 on it (and as many on the next
// page): its page step stays under 8 ms. A page step to a month or a week not shown before, each
// page with 500 weekly series of its own that the step expands the first time, stays under 16 ms
// (one frame), as does a step to a week not shown before where each week begins 13 weekly series
// of its own that run for a year; their counters give the first step after the view opened, the
// share of steps within a frame (target: 9 in 10), and split the step's processor time into the
// page's layout (the series expanded, the tiles placed) and its painting.
//
// The same week beside 100 series a server may send that no person would enter (every second, a
// billion times, until the year 9999, a rule of a megabyte, nonsense set positions), run without
// (argument 0) and with them (1) in one run: painting and a page step stay under 16 ms, and the
// memory the view holds (counter view_MiB, heap in use) stays within 20 MiB of the view without them.
#include <malloc.h>
#include <time.h>

#include <chrono>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "core/utils/app_time.h"
#include "modules/events/presentation/calendar/event_calendar_views.h"

namespace velmora::bench {
namespace {

const QDate kMonday(2027, 2, 1);

// `count` appointments spread over `days` days from `first`: a few all-day ones, some series, and
// timed ones of 30 to 150 minutes that overlap in the busy hours.
std::vector<AppointmentModel> makeAppointments(int count, const QDate& first, int days) {
  std::vector<AppointmentModel> out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    AppointmentModel a;
    a.id = i + 1;
    a.roomId = 10 + i % 7;
    a.name = QStringLiteral("Termin %1 im Saal").arg(i + 1);
    const QDate day = first.addDays(i % days);
    const int startMinutes = 7 * 60 + (i * 37) % (13 * 60);
    a.start = AppTime::fromWallClock(day, QTime(startMinutes / 60, startMinutes % 60));
    a.end = a.start + std::chrono::minutes(30 + (i * 13) % 120);
    a.fullDay = i % 50 == 0;
    if (i % 40 == 1) a.recurrencePattern = QStringLiteral("FREQ=WEEKLY");
    if (i % 3 == 0) a.description = QStringLiteral("Vorbereitung und Aufräumen inbegriffen");
    a.colorHex = (i % 2) ? QStringLiteral("#4CAF50") : QStringLiteral("#2196F3");
    out.push_back(std::move(a));
  }
  return out;
}

// The calendar widget puts its appointments in order once per change of them; a page step shares it.
EventCalendarContent contentOf(CalendarViewType type, const QDate& anchor, const CalendarAppointments& list) {
  return {.appointments = list,
          .dates = visibleDatesOf(type, anchor),
          .anchor = anchor,
          .selected = anchor,
          .today = anchor,
          .language = AppLanguage::de};
}

void paintFrame(EventCalendarView& view, QImage& frame) {
  QPainter painter(&frame);
  view.viewport()->render(&painter);
}

// The view at the benchmark's size, showing the page of `anchor`.
template <typename View>
void showView(View& view, CalendarViewType type, const QDate& anchor, const CalendarAppointments& shared) {
  if constexpr (std::is_same_v<View, EventTimeGridView>) view.setViewType(type);
  view.resize(1100, 700);
  view.show();
  view.setContent(contentOf(type, anchor, shared));
}

template <typename View>
void paintBench(benchmark::State& state, CalendarViewType type, int count, bool pageStep) {
  AppTime::initialize();
  const QDate anchor = type == CalendarViewType::month ? QDate(2027, 2, 10) : kMonday;
  const int days = type == CalendarViewType::month ? 42 : 7;
  const QDate first = visibleDatesOf(type, anchor).front();
  // The page step finds the same load on the next page.
  std::vector<AppointmentModel> list = makeAppointments(count, first, days);
  if (pageStep) {
    const QDate next = type == CalendarViewType::month ? anchor.addMonths(1) : anchor.addDays(7);
    for (AppointmentModel& a : makeAppointments(count, visibleDatesOf(type, next).front(), days)) {
      a.id += count;
      list.push_back(std::move(a));
    }
  }
  const CalendarAppointments shared(std::move(list));
  View view;
  showView(view, type, anchor, shared);
  QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  bool forward = true;
  for (auto _ : state) {
    if (pageStep) {
      const QDate to = type == CalendarViewType::month ? (forward ? anchor.addMonths(1) : anchor)
                                                       : (forward ? anchor.addDays(7) : anchor);
      view.setContent(contentOf(type, to, shared));
      forward = !forward;
    }
    paintFrame(view, frame);
    benchmark::DoNotOptimize(frame.constBits());
  }
  state.SetLabel(std::to_string(count) + " appointments");
}

void BM_PaintWeek(benchmark::State& state) {
  paintBench<EventTimeGridView>(state, CalendarViewType::week, 500, false);
}
// The month with 2,000 appointments (argument) and with 20,000 on it and on the next page.
void BM_PaintMonth(benchmark::State& state) {
  paintBench<EventMonthView>(state, CalendarViewType::month, static_cast<int>(state.range(0)), false);
}
void BM_PageStepWeek(benchmark::State& state) {
  paintBench<EventTimeGridView>(state, CalendarViewType::week, 500, true);
}
void BM_PageStepMonth(benchmark::State& state) {
  paintBench<EventMonthView>(state, CalendarViewType::month, static_cast<int>(state.range(0)), true);
}

// The processor time of the calling thread: a step's own cost, whatever else the machine runs.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Where a page's series begin and how long they run.
enum class SeriesLoad {
  // A page's own series run on to the end of the next page; a week's page holds 500 of them.
  bench,
  // The load a parish's calendar meets after some years: each week 13 weekly series of its own
  // begin and run for a year, so a week shows 13 new series beside the 663 still running (the view
  // opens where a year of them runs already).
  parish,
};
constexpr int kParishSeriesAWeek = 13;
constexpr int kParishSeriesWeeks = 52;

// A step forward to a page not shown before, page after page, each page with series of its own
// that the step expands the first time. A month's page holds `count` appointments (20,000: 500 of
// them weekly series), a week's page 500 appointments that are all weekly series (SeriesLoad::bench)
// or 13 of its own among those of the year before (SeriesLoad::parish). One iteration steps to the
// next page and paints it; the iterations are as many as the new pages, so every step is to a page
// not laid out before. Counters: the first step after the view opened (`first_step_ms`, and its
// processor time), the share of steps under 16 ms (one frame) by the clock and by the thread's
// processor time (what the machine's load leaves out), and the split of the processor time into
// the page's layout (the series expanded, the tiles placed) and its painting.
template <typename View>
void newPageBench(benchmark::State& state, CalendarViewType type, int count,
                  SeriesLoad load = SeriesLoad::bench) {
  AppTime::initialize();
  const bool month = type == CalendarViewType::month;
  const QDate anchor = month ? QDate(2027, 2, 10) : kMonday;
  const auto pageAt = [&](int64_t k) {
    return month ? anchor.addMonths(static_cast<int>(k)) : anchor.addDays(7 * k);
  };
  const int64_t pages = state.max_iterations + 2;
  // Every run names its appointments apart from the runs before: a title drawn once is laid out
  // once, and a page of titles drawn in an earlier run would not be new.
  static int64_t run = 0;
  ++run;
  std::vector<AppointmentModel> list;
  const int64_t firstPage = load == SeriesLoad::parish ? -kParishSeriesWeeks : 0;
  const int perPage = load == SeriesLoad::parish ? kParishSeriesAWeek : count;
  list.reserve(static_cast<size_t>(perPage * (pages - firstPage)));
  for (int64_t k = firstPage; k < pages; ++k) {
    const std::vector<QDate> dates = visibleDatesOf(type, pageAt(k));
    const QDate last = load == SeriesLoad::parish ? dates.front().addDays(7 * kParishSeriesWeeks - 1)
                                                  : visibleDatesOf(type, pageAt(k + 1)).back();
    const QString until = last.toString(QStringLiteral("yyyyMMdd"));
    for (AppointmentModel& a : makeAppointments(perPage, dates.front(), static_cast<int>(dates.size()))) {
      a.id += perPage * (k - firstPage);
      a.name = QStringLiteral("Termin %1 im Saal (%2)").arg(a.id).arg(run);
      a.fullDay = a.fullDay && load == SeriesLoad::bench;
      if (a.recurrencePattern || !month) a.recurrencePattern = QStringLiteral("FREQ=WEEKLY;UNTIL=") + until;
      list.push_back(std::move(a));
    }
  }
  const CalendarAppointments shared(std::move(list));
  View view;
  showView(view, type, anchor, shared);
  QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  paintFrame(view, frame);
  int64_t page = 0;
  double layoutCpu = 0;
  double paintCpu = 0;
  double firstMs = -1;
  double firstCpuMs = -1;
  int64_t underFrame = 0;
  int64_t underFrameCpu = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    const double t0 = threadCpuMs();
    view.setContent(contentOf(type, pageAt(++page), shared));
    const double t1 = threadCpuMs();
    paintFrame(view, frame);
    const double t2 = threadCpuMs();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    layoutCpu += t1 - t0;
    paintCpu += t2 - t1;
    if (firstMs < 0) {
      firstMs = ms;
      firstCpuMs = t2 - t0;
    }
    underFrame += ms < 16 ? 1 : 0;
    underFrameCpu += t2 - t0 < 16 ? 1 : 0;
    benchmark::DoNotOptimize(frame.constBits());
  }
  const auto steps = static_cast<double>(state.iterations());
  state.counters["layout_cpu_ms"] = layoutCpu / steps;
  state.counters["paint_cpu_ms"] = paintCpu / steps;
  state.counters["first_step_ms"] = firstMs;
  state.counters["first_step_cpu_ms"] = firstCpuMs;
  state.counters["steps_under_16_ms"] = static_cast<double>(underFrame) / steps;
  state.counters["steps_under_16_ms_cpu"] = static_cast<double>(underFrameCpu) / steps;
  state.SetLabel(
      load == SeriesLoad::parish
          ? "13 weekly series of its own a week among those of the year before, every step to a new page"
          : std::to_string(count) +
                " appointments a page, 500 of them series of its own, every step to a new page");
}

void BM_PageStepMonthToNewPage(benchmark::State& state) {
  newPageBench<EventMonthView>(state, CalendarViewType::month, static_cast<int>(state.range(0)));
}
void BM_PageStepWeekToNewPage(benchmark::State& state) {
  newPageBench<EventTimeGridView>(state, CalendarViewType::week, 500);
}
void BM_PageStepWeekToNewPageParishSeries(benchmark::State& state) {
  newPageBench<EventTimeGridView>(state, CalendarViewType::week, 0, SeriesLoad::parish);
}

// 100 series without bounds, started before the week at 08:00 (their rules each a text of its own,
// as a server sends them).
std::vector<AppointmentModel> makeWildSeries(int firstId, const QDate& monday) {
  const QString megabyte =
      QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=") + QStringLiteral("1,").repeated(500'000) + QStringLiteral("1");
  std::vector<AppointmentModel> out;
  for (int i = 0; i < 100; ++i) {
    AppointmentModel a;
    a.id = firstId + i;
    a.name = QStringLiteral("Serie %1").arg(i);
    QDate day = monday.addDays(-1 - i);
    switch (i % 6) {
      case 0:
        a.recurrencePattern = QStringLiteral("FREQ=SECONDLY;INTERVAL=%1").arg(1 + i / 6);
        break;
      case 1:
        a.recurrencePattern = QStringLiteral("FREQ=SECONDLY;COUNT=1000000000;INTERVAL=%1").arg(1 + i / 6);
        break;
      case 2:
        a.recurrencePattern = QStringLiteral("FREQ=MINUTELY;UNTIL=99991231T235959Z;INTERVAL=%1").arg(1 + i / 6);
        break;
      case 3:
        a.recurrencePattern = megabyte + QString::number(i);
        day = monday.addDays(i % 7);
        break;
      case 4:
        a.recurrencePattern = QStringLiteral("FREQ=SECONDLY;BYSETPOS=-366,366,9999,%1").arg(i);
        break;
      default:
        a.recurrencePattern = QStringLiteral("FREQ=DAILY;COUNT=1000000000");
        day = QDate(1900, 1, 1).addDays(i);
        break;
    }
    a.start = AppTime::fromWallClock(day, QTime(8, 0));
    a.end = a.start + std::chrono::minutes(30);
    a.colorHex = QStringLiteral("#9C27B0");
    out.push_back(std::move(a));
  }
  return out;
}

size_t heapInUse() { return mallinfo2().uordblks; }

// The week of 500 appointments (on this and the next page), with the wild series (argument 1) or
// without (0): a paint, or a page step and a paint, per iteration.
void wildWeekBench(benchmark::State& state, bool pageStep) {
  AppTime::initialize();
  const bool wild = state.range(0) != 0;
  std::vector<AppointmentModel> list = makeAppointments(500, kMonday, 7);
  for (AppointmentModel& a : makeAppointments(500, kMonday.addDays(7), 7)) {
    a.id += 500;
    list.push_back(std::move(a));
  }
  if (wild)
    for (AppointmentModel& a : makeWildSeries(5000, kMonday)) list.push_back(std::move(a));
  const CalendarAppointments shared(std::move(list));
  const size_t before = heapInUse();
  double viewMiB = 0;
  double loadMs = 0;
  {
    EventTimeGridView view;
    view.setViewType(CalendarViewType::week);
    view.resize(1100, 700);
    view.show();
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // The load: the first content laid out and painted.
    const auto loadStart = std::chrono::steady_clock::now();
    view.setContent(contentOf(CalendarViewType::week, kMonday, shared));
    paintFrame(view, frame);
    loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
    bool forward = true;
    for (auto _ : state) {
      if (pageStep) {
        view.setContent(contentOf(CalendarViewType::week, forward ? kMonday.addDays(7) : kMonday, shared));
        forward = !forward;
      }
      paintFrame(view, frame);
      benchmark::DoNotOptimize(frame.constBits());
    }
    viewMiB = (static_cast<double>(heapInUse()) - static_cast<double>(before)) / (1024.0 * 1024.0);
  }
  state.counters["view_MiB"] = viewMiB;
  state.counters["load_ms"] = loadMs;
  state.SetLabel(wild ? "500 appointments and 100 wild series" : "500 appointments");
}

void BM_PaintWeekWildSeries(benchmark::State& state) { wildWeekBench(state, false); }
void BM_PageStepWeekWildSeries(benchmark::State& state) { wildWeekBench(state, true); }

BENCHMARK(BM_PaintWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintMonth)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageStepWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageStepMonth)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
// A shared machine's load shows in single runs: the figure is the median of five (CPU time beside
// the wall clock's).
BENCHMARK(BM_PageStepMonthToNewPage)
    ->Arg(20000)
    ->Iterations(12)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageStepWeekToNewPage)
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageStepWeekToNewPageParishSeries)
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintWeekWildSeries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageStepWeekWildSeries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
