// Appointment series: 1,000 weekly series expanded over a year (target: under 50 ms per
// iteration), and one booking checked against 5,000 appointments of a room (target: under 5 ms).
#include <benchmark/benchmark.h>

#include <QString>
#include <random>
#include <vector>

#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "modules/events/domain/occurrences.h"
#include "modules/events/domain/recurrence_expansion.h"
#include "modules/events/domain/room_booking_conflict.h"

namespace {

using velmora::AppDate;
using velmora::AppointmentModel;
using velmora::AppTime;
using velmora::ZoneTime;

// 1,000 weekly series of one to three weekdays, started during the year before the window on one
// of their days, some with exception dates; fixed seed.
std::vector<AppointmentModel> weeklySeries() {
  static const QStringList kDays = {QStringLiteral("MO"), QStringLiteral("TU"), QStringLiteral("WE"),
                                    QStringLiteral("TH"), QStringLiteral("FR"), QStringLiteral("SA"),
                                    QStringLiteral("SU")};
  std::mt19937 random(7);
  std::vector<AppointmentModel> series;
  const ZoneTime base = AppTime::dateTime(2025, 1, 6, 0, 0);
  for (int i = 0; i < 1000; ++i) {
    AppointmentModel a;
    a.id = i + 1;
    a.tenantId = 101;
    a.roomId = 1 + static_cast<int>(random() % 20);
    a.start = AppDate::addDays(base, random() % 365).add(std::chrono::minutes(8 * 60 + (random() % 48) * 15));
    a.end = a.start.add(std::chrono::minutes(90));
    QStringList days;
    const int n = 1 + static_cast<int>(random() % 3);
    for (int d = 0; d < n; ++d) days << kDays[static_cast<int>(random() % 7)];
    days.removeDuplicates();
    // A series starts on one of its days, as the editor creates it.
    const int first = static_cast<int>(kDays.indexOf(days.front())) + 1;
    a.start = AppDate::addDays(a.start, (first - a.start.weekday() + 7) % 7);
    a.end = a.start.add(std::chrono::minutes(90));
    a.recurrencePattern = QStringLiteral("FREQ=WEEKLY;BYDAY=") + days.join(QLatin1Char(','));
    if (i % 4 == 0) a.exception = QStringLiteral("2026-03-03T10:00;2026-07-14T18:00");
    series.push_back(std::move(a));
  }
  return series;
}

void BM_GenerateOccurrences_1000WeeklySeriesOverAYear(benchmark::State& state) {
  AppTime::initialize();
  const auto series = weeklySeries();
  const ZoneTime from = AppTime::dateTime(2026, 1, 1);
  const ZoneTime to = AppTime::dateTime(2026, 12, 31, 23, 59);
  std::size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const auto& a : series) total += velmora::generateOccurrences(a, from, to, 1000).size();
    benchmark::DoNotOptimize(total);
  }
  state.counters["occurrences"] = static_cast<double>(total);
}
BENCHMARK(BM_GenerateOccurrences_1000WeeklySeriesOverAYear)->Unit(benchmark::kMillisecond);

void BM_ExpandSeries_1000WeeklySeriesOverAYear(benchmark::State& state) {
  AppTime::initialize();
  const auto series = weeklySeries();
  const int64_t from = velmora::WallClock::of(AppTime::dateTime(2026, 1, 1));
  const int64_t to = velmora::WallClock::of(AppTime::dateTime(2026, 12, 31, 23, 59));
  std::size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const auto& a : series) total += velmora::RecurrenceExpansion::occurrences(a, from, to).size();
    benchmark::DoNotOptimize(total);
  }
  state.counters["occurrences"] = static_cast<double>(total);
}
BENCHMARK(BM_ExpandSeries_1000WeeklySeriesOverAYear)->Unit(benchmark::kMillisecond);

// 5,000 appointments of one room over four years: nine in ten single, one in ten a weekly or
// monthly series; the request falls on a free evening so that every appointment is checked.
std::vector<AppointmentModel> roomBookings() {
  std::mt19937 random(11);
  std::vector<AppointmentModel> list;
  const ZoneTime base = AppTime::dateTime(2023, 1, 2, 0, 0);
  for (int i = 0; i < 5000; ++i) {
    AppointmentModel a;
    a.id = i + 1;
    a.tenantId = 101;
    a.roomId = 11;
    a.start = AppDate::addDays(base, random() % (4 * 365)).add(std::chrono::minutes(7 * 60 + (random() % 40) * 15));
    a.end = a.start.add(std::chrono::minutes(60));
    if (i % 10 == 0) {
      a.recurrencePattern = (i % 20 == 0) ? QStringLiteral("FREQ=WEEKLY;BYDAY=MO,TH") : QStringLiteral("FREQ=MONTHLY");
      a.exception = QStringLiteral("2026-05-04T08:00");
    }
    list.push_back(std::move(a));
  }
  return list;
}

void BM_RoomBookingConflict_5000Appointments(benchmark::State& state) {
  AppTime::initialize();
  const auto list = roomBookings();
  const velmora::BookingRequest request{AppTime::dateTime(2026, 6, 3, 23, 0), AppTime::dateTime(2026, 6, 3, 23, 30),
                                        false, 11, 101};
  bool conflict = true;
  for (auto _ : state) {
    conflict = velmora::hasRoomBookingConflict(request, list);
    benchmark::DoNotOptimize(conflict);
  }
  state.counters["conflict"] = conflict ? 1 : 0;
}
BENCHMARK(BM_RoomBookingConflict_5000Appointments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
