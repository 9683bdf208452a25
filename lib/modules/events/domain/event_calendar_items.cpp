#include "modules/events/domain/event_calendar_items.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

#include "core/utils/app_time.h"
#include "core/utils/icu_date_format.h"
#include "modules/events/domain/event_calendar_layout.h"
#include "modules/events/domain/recurrence_expansion.h"

namespace velmora {

namespace {

ZoneTime itemDayStart(const QDate& day) {
  return AppTime::fromWallClock(day);
}

bool itemReaches(const AppointmentModel& a, const ZoneTime& from, const ZoneTime& to) {
  // An appointment without length still shows on its day.
  return a.start < to && (a.end > from || (a.end == a.start && a.start >= from));
}

bool itemSpansDays(const AppointmentModel& a) {
  return a.fullDay || (a.end - a.start).count() >= 86'400'000'000LL;
}

}  // namespace

std::vector<CalendarItem> calendarItemsBetween(const std::vector<AppointmentModel>& appointments,
                                               const QDate& first, const QDate& last) {
  std::vector<CalendarItem> items;
  if (!first.isValid() || !last.isValid()) return items;
  const ZoneTime from = itemDayStart(first);
  const ZoneTime to = itemDayStart(last.addDays(1));
  for (const AppointmentModel& appointment : appointments) {
    if (!appointment.hasRecurrenceRule()) {
      if (itemReaches(appointment, from, to)) items.push_back({appointment, itemSpansDays(appointment)});
      continue;
    }
    const Duration length = appointment.end - appointment.start;
    // An occurrence that began before the window may still reach into it.
    const ZoneTime searchFrom = from - std::max(length, Duration(0));
    for (const RecurrenceExpansion::Occurrence& occurrence :
         RecurrenceExpansion::occurrences(appointment, WallClock::of(searchFrom), WallClock::of(to))) {
      AppointmentModel shown = appointment;
      shown.start = occurrence.start;
      shown.end = occurrence.end;
      if (itemReaches(shown, from, to)) items.push_back({std::move(shown), itemSpansDays(appointment)});
    }
  }
  // The order is found on indexes: each item then moves once, not at every step of the merge.
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&items](size_t i, size_t j) {
    const AppointmentModel& a = items[i].appointment;
    const AppointmentModel& b = items[j].appointment;
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end > b.end;
    return a.id < b.id;
  });
  std::vector<CalendarItem> sorted;
  sorted.reserve(items.size());
  for (const size_t i : order) sorted.push_back(std::move(items[i]));
  return sorted;
}

std::vector<AppointmentModel> appointmentsTouching(const std::vector<AppointmentModel>& appointments,
                                                   const QDate& first, const QDate& last) {
  std::vector<AppointmentModel> out;
  const ZoneTime from = itemDayStart(first);
  const ZoneTime to = itemDayStart(last.addDays(1));
  for (const AppointmentModel& appointment : appointments)
    if (itemReaches(appointment, from, to)) out.push_back(appointment);
  return out;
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
  // group's column count.
  std::vector<size_t> group;
  std::vector<int64_t> columnEnds;
  int64_t groupEnd = 0;
  const auto closeGroup = [&] {
    const int columns = std::max<int>(1, static_cast<int>(columnEnds.size()));
    for (size_t index : group) placed[index].columns = columns;
    group.clear();
    columnEnds.clear();
  };
  for (size_t index : order) {
    const auto [start, end] = intervals[index];
    const int64_t stop = std::max(end, start + 1);
    if (!group.empty() && start >= groupEnd) closeGroup();
    int column = 0;
    while (column < static_cast<int>(columnEnds.size()) && columnEnds[static_cast<size_t>(column)] > start)
      ++column;
    if (column == static_cast<int>(columnEnds.size())) {
      columnEnds.push_back(stop);
    } else {
      columnEnds[static_cast<size_t>(column)] = stop;
    }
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
