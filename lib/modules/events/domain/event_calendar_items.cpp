#include "modules/events/domain/event_calendar_items.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <queue>

#include "core/utils/app_time.h"
#include "core/utils/civil_calendar.h"
#include "core/utils/icu_date_format.h"
#include "modules/events/domain/event_calendar_layout.h"
#include "modules/events/domain/recurrence_expansion.h"

namespace velmora {

namespace {

ZoneTime itemDayStart(const QDate& day) {
  return AppTime::fromWallClock(day);
}

bool itemReaches(const ZoneTime& start, const ZoneTime& end, const ZoneTime& from, const ZoneTime& to) {
  // An appointment without length still shows on its day.
  return start < to && (end > from || (end == start && start >= from));
}

bool itemReaches(const AppointmentModel& a, const ZoneTime& from, const ZoneTime& to) {
  return itemReaches(a.start, a.end, from, to);
}

bool itemSpansDays(const AppointmentModel& a) {
  return a.fullDay || (a.end - a.start).count() >= 86'400'000'000LL;
}

// What puts a page's items in the calendar's order: by start, the longer first, then by id, and
// equal ones in the order of their appointments.
struct OrderKey {
  int64_t start;
  int64_t end;
  int64_t id;
  uint32_t position;
};

bool calendarBefore(const OrderKey& a, const OrderKey& b) {
  if (a.start != b.start) return a.start < b.start;
  if (a.end != b.end) return a.end > b.end;
  if (a.id != b.id) return a.id < b.id;
  return a.position < b.position;
}

bool reachesMicros(int64_t start, int64_t end, int64_t from, int64_t to) {
  return start < to && (end > from || (end == start && start >= from));
}

// Appointments up to a day long are found by their start; the few longer ones (and any that end
// before they start) are looked at one by one.
constexpr int64_t kShortMicros = 86'400'000'000LL;

}  // namespace

struct CalendarAppointments::Order {
  struct Entry {
    int64_t start;
    int64_t end;
    int64_t id;
    uint32_t position;
    bool series;
  };
  std::vector<AppointmentModel> all;
  // In the calendar's order (see calendarBefore): a page's own appointments come out of it in the
  // order they are drawn, and only its series and long ones are put in order per page.
  std::vector<Entry> shortByStart;
  std::vector<uint32_t> longOnes;
  // Series by the start of their first occurrence: a series starting after a page has nothing on it.
  std::vector<std::pair<int64_t, uint32_t>> seriesByStart;
  // The days each appointment touches by its own start and end (Julian days, the last before the
  // first when it touches none).
  std::vector<std::pair<int64_t, int64_t>> days;
  // Each series' rule as its first page read it (by index in seriesByStart): the next pages start
  // from what it learned.
  mutable std::mutex preparedMutex;
  mutable std::vector<std::unique_ptr<const RecurrenceExpansion::PreparedSeries>> prepared;

  const RecurrenceExpansion::PreparedSeries& preparedSeries(size_t index) const {
    auto& slot = prepared[index];
    if (!slot) {
      slot = std::make_unique<const RecurrenceExpansion::PreparedSeries>(
          RecurrenceExpansion::prepareSeries(all[seriesByStart[index].second]));
    }
    return *slot;
  }
};

CalendarAppointments::CalendarAppointments() : CalendarAppointments(std::vector<AppointmentModel>{}) {}

CalendarAppointments::CalendarAppointments(std::vector<AppointmentModel> appointments) {
  auto order = std::make_shared<Order>();
  order->all = std::move(appointments);
  order->days.reserve(order->all.size());
  for (size_t i = 0; i < order->all.size(); ++i) {
    const AppointmentModel& a = order->all[i];
    const auto position = static_cast<uint32_t>(i);
    const int64_t start = a.start.microsecondsSinceEpoch();
    const int64_t length = a.end.microsecondsSinceEpoch() - start;
    const bool series = a.hasRecurrenceRule();
    if (length >= 0 && length <= kShortMicros) {
      order->shortByStart.push_back({start, start + length, a.id, position, series});
    } else {
      order->longOnes.push_back(position);
    }
    if (series) order->seriesByStart.emplace_back(start, position);
    // An appointment ending exactly at midnight does not touch the day beginning then.
    QDate lastDay = a.end.date();
    if (a.end > a.start && a.end.hour() == 0 && a.end.minute() == 0 && a.end.second() == 0 &&
        a.end.millisecond() == 0 && a.end.microsecond() == 0) {
      lastDay = (a.end - Duration(1)).date();
    }
    order->days.emplace_back(a.start.date().toJulianDay(), lastDay.toJulianDay());
  }
  std::sort(order->shortByStart.begin(), order->shortByStart.end(),
            [](const Order::Entry& a, const Order::Entry& b) {
              return calendarBefore({a.start, a.end, a.id, a.position}, {b.start, b.end, b.id, b.position});
            });
  std::stable_sort(order->seriesByStart.begin(), order->seriesByStart.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  order->prepared.resize(order->seriesByStart.size());
  order_ = std::move(order);
}

const std::vector<AppointmentModel>& CalendarAppointments::all() const {
  return order_->all;
}

std::vector<uint32_t> CalendarAppointments::reaching(const ZoneTime& from, const ZoneTime& to, bool withSeries,
                                                     bool sorted) const {
  std::vector<uint32_t> out;
  const Order& o = *order_;
  const int64_t earliest = from.microsecondsSinceEpoch() - kShortMicros;
  const int64_t before = to.microsecondsSinceEpoch();
  auto it = std::lower_bound(o.shortByStart.begin(), o.shortByStart.end(), earliest,
                             [](const Order::Entry& e, int64_t t) { return e.start < t; });
  const int64_t after = from.microsecondsSinceEpoch();
  for (; it != o.shortByStart.end() && it->start < before; ++it) {
    if (it->series && !withSeries) continue;
    if (reachesMicros(it->start, it->end, after, before)) out.push_back(it->position);
  }
  for (const uint32_t position : o.longOnes) {
    const AppointmentModel& a = o.all[position];
    if (!withSeries && a.hasRecurrenceRule()) continue;
    if (itemReaches(a, from, to)) out.push_back(position);
  }
  if (sorted) std::sort(out.begin(), out.end());
  return out;
}

std::vector<AppointmentModel> CalendarAppointments::touching(const QDate& first, const QDate& last) const {
  std::vector<AppointmentModel> out;
  if (!first.isValid() || !last.isValid()) return out;
  const std::vector<uint32_t> positions = reaching(itemDayStart(first), itemDayStart(last.addDays(1)), true);
  out.reserve(positions.size());
  for (const uint32_t position : positions) out.push_back(order_->all[position]);
  return out;
}

int CalendarAppointments::mostOnADay(const QDate& first, const QDate& last) const {
  if (!first.isValid() || !last.isValid() || last < first) return 0;
  const int64_t firstDay = first.toJulianDay();
  const int64_t lastDay = last.toJulianDay();
  // Each appointment adds one from its first shown day and takes it away after its last.
  std::vector<int> change(static_cast<size_t>(lastDay - firstDay + 2), 0);
  for (const uint32_t position : reaching(itemDayStart(first), itemDayStart(last.addDays(1)), true, false)) {
    const auto [from, to] = order_->days[position];
    const int64_t shownFrom = std::max(from, firstDay);
    const int64_t shownTo = std::min(to, lastDay);
    if (shownFrom > shownTo) continue;
    ++change[static_cast<size_t>(shownFrom - firstDay)];
    --change[static_cast<size_t>(shownTo - firstDay + 1)];
  }
  int running = 0;
  int most = 0;
  for (size_t i = 0; i + 1 < change.size(); ++i) {
    running += change[i];
    most = std::max(most, running);
  }
  return most;
}

AppointmentModel CalendarAppointments::PageItem::model() const {
  AppointmentModel shown = *appointment;
  shown.start = start;
  shown.end = end;
  return shown;
}

CalendarAppointments::PageItem CalendarAppointments::Page::item(const PageRef& ref) const {
  const AppointmentModel& appointment = (*all)[ref.position];
  if (ref.occurrence) {
    return {&appointment, AppTime::fromMicrosecondsSinceEpoch(ref.start), AppTime::fromMicrosecondsSinceEpoch(ref.end),
            itemSpansDays(appointment)};
  }
  return {&appointment, appointment.start, appointment.end, itemSpansDays(appointment)};
}

CalendarAppointments::Page CalendarAppointments::page(const QDate& first, const QDate& last) const {
  const Order& o = *order_;
  Page page;
  page.all = &o.all;
  if (!first.isValid() || !last.isValid()) return page;
  const ZoneTime from = itemDayStart(first);
  const ZoneTime to = itemDayStart(last.addDays(1));
  const int64_t after = from.microsecondsSinceEpoch();
  const int64_t before = to.microsecondsSinceEpoch();
  // The page's own short appointments come in the calendar's order already; the long ones and the
  // occurrences of series (few, or found per page) are put in order apart and merged with them.
  struct Found {
    OrderKey key;
    PageRef ref;
  };
  std::vector<const Order::Entry*> own;
  std::vector<Found> others;
  auto it = std::lower_bound(o.shortByStart.begin(), o.shortByStart.end(), after - kShortMicros,
                             [](const Order::Entry& e, int64_t t) { return e.start < t; });
  for (; it != o.shortByStart.end() && it->start < before; ++it) {
    if (!it->series && reachesMicros(it->start, it->end, after, before)) own.push_back(&*it);
  }
  for (const uint32_t position : o.longOnes) {
    const AppointmentModel& appointment = o.all[position];
    if (appointment.hasRecurrenceRule() || !itemReaches(appointment, from, to)) continue;
    const int64_t start = appointment.start.microsecondsSinceEpoch();
    const int64_t end = appointment.end.microsecondsSinceEpoch();
    others.push_back({{start, end, appointment.id, position}, {start, end, position, false}});
  }
  {
    const std::lock_guard lock(o.preparedMutex);
    // A series whose end lies more than its length and a day (the clocks' changes) before the page
    // has nothing on it: the pages after a long history of ended series skip them unexpanded.
    const int64_t fromWall = WallClock::of(from);
    for (size_t index = 0; index < o.seriesByStart.size(); ++index) {
      const auto [start, position] = o.seriesByStart[index];
      if (start >= before) break;
      const AppointmentModel& appointment = o.all[position];
      const Duration length = appointment.end - appointment.start;
      const RecurrenceExpansion::PreparedSeries& series = o.preparedSeries(index);
      if (series.rule &&
          RecurrenceExpansion::endsBefore(*series.rule, fromWall - std::max<int64_t>(length.count(), 0) -
                                                            civil::kMicrosPerDay)) {
        continue;
      }
      const ZoneTime searchFrom = from - std::max(length, Duration(0));
      for (const RecurrenceExpansion::OccurrenceInstants& occurrence : RecurrenceExpansion::occurrenceInstants(
               appointment, series, WallClock::of(searchFrom), WallClock::of(to))) {
        if (!reachesMicros(occurrence.start, occurrence.end, after, before)) continue;
        others.push_back({{occurrence.start, occurrence.end, appointment.id, position},
                          {occurrence.start, occurrence.end, position, true}});
      }
    }
  }
  std::sort(others.begin(), others.end(),
            [](const Found& a, const Found& b) { return calendarBefore(a.key, b.key); });
  page.refs.reserve(own.size() + others.size());
  auto theirs = others.begin();
  for (const Order::Entry* entry : own) {
    const OrderKey key{entry->start, entry->end, entry->id, entry->position};
    for (; theirs != others.end() && calendarBefore(theirs->key, key); ++theirs)
      page.refs.push_back(theirs->ref);
    page.refs.push_back({entry->start, entry->end, entry->position, false});
  }
  for (; theirs != others.end(); ++theirs) page.refs.push_back(theirs->ref);
  return page;
}

std::vector<CalendarAppointments::PageItem> CalendarAppointments::pageItems(const QDate& first,
                                                                            const QDate& last) const {
  const Page found = page(first, last);
  std::vector<PageItem> items;
  items.reserve(found.refs.size());
  for (const PageRef& ref : found.refs) items.push_back(found.item(ref));
  return items;
}

std::vector<CalendarItem> CalendarAppointments::itemsBetween(const QDate& first, const QDate& last) const {
  std::vector<CalendarItem> items;
  for (const PageItem& item : pageItems(first, last)) items.push_back({item.model(), item.spansDays});
  return items;
}

std::vector<CalendarItem> calendarItemsBetween(const std::vector<AppointmentModel>& appointments,
                                               const QDate& first, const QDate& last) {
  return CalendarAppointments(appointments).itemsBetween(first, last);
}

std::vector<AppointmentModel> appointmentsTouching(const std::vector<AppointmentModel>& appointments,
                                                   const QDate& first, const QDate& last) {
  return CalendarAppointments(appointments).touching(first, last);
}

bool reachesInto(const AppointmentModel& appointment, const ZoneTime& from, const ZoneTime& to) {
  return itemReaches(appointment, from, to);
}

bool touchesDay(const AppointmentModel& appointment, const QDate& day) {
  return itemReaches(appointment, itemDayStart(day), itemDayStart(day.addDays(1)));
}

std::vector<ColumnPlacement> placeSideBySide(const std::vector<std::pair<int64_t, int64_t>>& intervals) {
  std::vector<ColumnPlacement> placed(intervals.size());
  std::vector<size_t> order(intervals.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (intervals[a].first != intervals[b].first) return intervals[a].first < intervals[b].first;
    return intervals[a].second > intervals[b].second;
  });
  // A group grows while its next item starts before the group's latest end; its items share the
  // group's column count. Each item takes the leftmost column free at its start: the columns in use
  // wait by their end, the freed ones by their number, so that thousands of items at once (a series
  // repeating every second) cost a logarithm each, not a walk along all the columns.
  using Busy = std::pair<int64_t, int>;  // end, column
  std::priority_queue<Busy, std::vector<Busy>, std::greater<>> busy;
  std::priority_queue<int, std::vector<int>, std::greater<>> freed;
  std::vector<size_t> group;
  int columns = 0;
  int64_t groupEnd = 0;
  const auto closeGroup = [&] {
    const int count = std::max(1, columns);
    for (size_t index : group) placed[index].columns = count;
    group.clear();
    busy = {};
    freed = {};
    columns = 0;
  };
  for (size_t index : order) {
    const auto [start, end] = intervals[index];
    const int64_t stop = std::max(end, start + 1);
    if (!group.empty() && start >= groupEnd) closeGroup();
    while (!busy.empty() && busy.top().first <= start) {
      freed.push(busy.top().second);
      busy.pop();
    }
    int column = columns;
    if (!freed.empty()) {
      column = freed.top();
      freed.pop();
    } else {
      ++columns;
    }
    busy.emplace(stop, column);
    placed[index].column = column;
    group.push_back(index);
    groupEnd = group.size() == 1 ? stop : std::max(groupEnd, stop);
  }
  closeGroup();
  return placed;
}

QString eventLocaleName(AppLanguage language) {
  switch (language) {
    case AppLanguage::en:
      return QStringLiteral("en");
    case AppLanguage::fr:
      return QStringLiteral("fr");
    case AppLanguage::it:
      return QStringLiteral("it");
    case AppLanguage::de:
      break;
  }
  return QStringLiteral("de");
}

QString eventSkeletonPattern(const QString& skeleton, AppLanguage language, const QString& fallback) {
  thread_local std::map<std::pair<QString, AppLanguage>, QString> cache;
  const auto key = std::make_pair(skeleton, language);
  if (auto found = cache.find(key); found != cache.end())
    return found->second.isEmpty() ? fallback : found->second;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(eventLocaleName(language).toUtf8().constData());
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  QString pattern;
  if (U_SUCCESS(status)) {
    const icu::UnicodeString best =
        generator->getBestPattern(icu::UnicodeString(reinterpret_cast<const char16_t*>(skeleton.utf16()),
                                                     static_cast<int32_t>(skeleton.size())),
                                  status);
    if (U_SUCCESS(status)) pattern = QString(reinterpret_cast<const QChar*>(best.getBuffer()), best.length());
  }
  cache.emplace(key, pattern);
  return pattern.isEmpty() ? fallback : pattern;
}

QString formatEventDate(const QDate& date, const QString& skeleton, AppLanguage language) {
  return formatZoneTime(AppTime::fromWallClock(date, QTime(12, 0)),
                        eventSkeletonPattern(skeleton, language, QStringLiteral("d.M.y")),
                        eventLocaleName(language));
}

QString formatEventTime(const ZoneTime& time, AppLanguage language) {
  return formatZoneTime(time, QStringLiteral("HH:mm"), eventLocaleName(language));
}

QString weekRailText(const QDate& first, const QDate& last, AppLanguage language) {
  const QString skeleton = QStringLiteral("MMMd");
  QString dates = formatEventDate(first, skeleton, language);
  if (first != last) dates += QStringLiteral(" – ") + formatEventDate(last, skeleton, language);
  return dates + QStringLiteral(" (") + isoWeekLabel(first, language) + QLatin1Char(')');
}

}  // namespace velmora
