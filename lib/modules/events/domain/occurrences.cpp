#include "modules/events/domain/occurrences.h"

#include <algorithm>
#include <array>
#include <exception>

#include "core/utils/app_date.h"
#include "core/utils/app_time.h"
#include "core/utils/civil_calendar.h"
#include "modules/events/domain/r_rule_parts.h"
#include "modules/events/domain/recurrence_expansion.h"

namespace velmora {

namespace {

// Collects candidates in order and decides when the expansion ends.
class OccurrenceCollector {
 public:
  OccurrenceCollector(const RRuleParts& rule, const std::vector<ZoneTime>& exceptions, Duration length,
                      const ZoneTime& from, const ZoneTime& to, int limit)
      : rule_(rule), exceptions_(exceptions), length_(length), from_(from), to_(to), limit_(limit) {}

  // Offers the next candidate; false when the expansion ends here.
  bool offer(const ZoneTime& candidate) {
    if (rule_.count && index_ >= static_cast<int64_t>(*rule_.count)) return false;
    if (rule_.until && candidate > *rule_.until) return false;
    if (candidate > to_) return false;
    ++index_;
    if (!(candidate + length_ < from_) && !excepted(candidate)) result_.push_back(candidate);
    return static_cast<int>(result_.size()) < limit_;
  }

  std::vector<ZoneTime> take() { return std::move(result_); }

  // Counts `candidates` that lie before the window without offering them one by one.
  void skip(int64_t candidates) { index_ += std::max<int64_t>(0, candidates); }

 private:
  bool excepted(const ZoneTime& c) const {
    return std::any_of(exceptions_.begin(), exceptions_.end(), [&](const ZoneTime& e) {
      return e.year() == c.year() && e.month() == c.month() && e.day() == c.day() && e.hour() == c.hour() &&
             e.minute() == c.minute();
    });
  }

  const RRuleParts& rule_;
  const std::vector<ZoneTime>& exceptions_;
  Duration length_;
  ZoneTime from_;
  ZoneTime to_;
  int limit_;
  int64_t index_ = 0;
  std::vector<ZoneTime> result_;
};

int weekdayOfCode(const QString& code) {
  static const std::array<QString, 7> kCodes = {QStringLiteral("MO"), QStringLiteral("TU"), QStringLiteral("WE"),
                                                QStringLiteral("TH"), QStringLiteral("FR"), QStringLiteral("SA"),
                                                QStringLiteral("SU")};
  for (std::size_t i = 0; i < kCodes.size(); ++i)
    if (kCodes[i] == code) return static_cast<int>(i) + 1;
  return 0;
}

ZoneTime withTimeOf(int year, int month, int day, const ZoneTime& s) {
  return AppTime::dateTime(year, month, day, s.hour(), s.minute(), s.second(), s.millisecond(), s.microsecond());
}

// Whole days from `a` to `b` on the wall clock (negative when `b` is earlier).
int64_t wallDaysBetween(const ZoneTime& a, const ZoneTime& b) {
  return civil::floorDiv(WallClock::of(b), civil::kMicrosPerDay) - civil::floorDiv(WallClock::of(a), civil::kMicrosPerDay);
}

void expandWeekly(const RRuleParts& rule, const ZoneTime& s, int step, const ZoneTime& reach, const ZoneTime& to,
                  OccurrenceCollector& out) {
  std::vector<int> weekdays;
  if (rule.byDay.empty()) {
    weekdays.push_back(s.weekday());
  } else {
    for (const QString& code : rule.byDay)
      if (const int day = weekdayOfCode(code)) weekdays.push_back(day);
  }
  if (weekdays.empty()) return;  // no week can yield a candidate
  std::sort(weekdays.begin(), weekdays.end());
  const ZoneTime firstMonday = AppTime::dateTime(s.year(), s.month(), s.day() - (s.weekday() - 1));
  // The weeks wholly before `reach` are counted, not walked: the first week holds the rule's days
  // from the start's weekday on, every later one all of them.
  int64_t week = std::max<int64_t>(0, wallDaysBetween(firstMonday, reach) / (7 * int64_t{step}) - 1);
  if (week > 0) {
    const auto inFirst = std::count_if(weekdays.begin(), weekdays.end(), [&](int d) { return d >= s.weekday(); });
    out.skip(inFirst + (week - 1) * static_cast<int64_t>(weekdays.size()));
  }
  for (;; ++week) {
    const ZoneTime monday = AppDate::addDays(firstMonday, week * step * 7);
    for (int weekday : weekdays) {
      const ZoneTime candidate = withTimeOf(monday.year(), monday.month(), monday.day() + weekday - 1, s);
      if (candidate < s) continue;
      if (!out.offer(candidate)) return;
    }
    if (monday > to) return;
  }
}

ZoneTime addMonthsClamped(const ZoneTime& s, int64_t months) {
  const int64_t m = s.month() - 1 + months;
  const int64_t year = s.year() + m / 12;
  const int month = static_cast<int>(civil::floorMod(m, 12)) + 1;
  const int day = std::min(s.day(), civil::daysInMonth(year, month));
  return withTimeOf(static_cast<int>(year), month, day, s);
}

}  // namespace

std::vector<ZoneTime> generateOccurrences(const AppointmentModel& appointment, const ZoneTime& windowStart,
                                          const ZoneTime& windowEnd, int limit) {
  if (limit <= 0 || windowEnd < windowStart) return {};
  const ZoneTime& s = appointment.start;
  const auto single = [&]() -> std::vector<ZoneTime> {
    if (!(appointment.end < windowStart) && !(s > windowEnd)) return {s};
    return {};
  };
  if (!appointment.hasRecurrenceRule() || RecurrenceExpansion::refusedForLength(*appointment.recurrencePattern))
    return single();

  const RRuleParts rule = RRuleParts::parse(*appointment.recurrencePattern);
  const int step = rule.interval > 0 ? rule.interval : 1;
  const QString freq = rule.freq.value_or(QString());
  if (freq != QLatin1String("DAILY") && freq != QLatin1String("WEEKLY") && freq != QLatin1String("MONTHLY") &&
      freq != QLatin1String("YEARLY")) {
    return single();
  }
  const std::vector<ZoneTime> exceptions = appointment.exceptionDates();
  OccurrenceCollector out(rule, exceptions, appointment.end - s, windowStart, windowEnd, limit);
  // Candidates that end before the window only count toward COUNT: a series that began long ago
  // (or far away, as a server may send) is not walked step by step up to the window, but counted.
  const ZoneTime reach = windowStart - std::max(appointment.end - s, Duration(0));

  try {
    if (freq == QLatin1String("DAILY")) {
      const int64_t before = std::max<int64_t>(0, wallDaysBetween(s, reach) / step - 1);
      out.skip(before);
      for (ZoneTime c = AppDate::addDays(s, before * step); out.offer(c);) c = AppDate::addDays(c, step);
    } else if (freq == QLatin1String("WEEKLY")) {
      expandWeekly(rule, s, step, reach, windowEnd, out);
    } else if (freq == QLatin1String("MONTHLY")) {
      const int64_t months = (int64_t{reach.year()} - s.year()) * 12 + reach.month() - s.month();
      const int64_t before = std::max<int64_t>(0, months / step - 1);
      out.skip(before);
      for (int64_t i = before; out.offer(addMonthsClamped(s, i * step)); ++i) {
      }
    } else {
      // A 29 February start is walked: the years without that day move it on.
      const bool leapDay = s.month() == 2 && s.day() == 29;
      const int64_t before = leapDay ? 0 : std::max<int64_t>(0, (int64_t{reach.year()} - s.year()) / step - 1);
      out.skip(before);
      ZoneTime first = s;
      if (before > 0)
        first = AppTime::dateTime(static_cast<int>(s.year() + before * step), s.month(), s.day(), s.hour(), s.minute(),
                                  s.second(), s.millisecond(), s.microsecond());
      for (ZoneTime c = first; out.offer(c);) {
        c = AppTime::dateTime(c.year() + step, c.month(), c.day(), c.hour(), c.minute(), c.second(),
                              c.millisecond(), c.microsecond());
      }
    }
  } catch (const std::exception&) {
    // A step so large that the next candidate leaves the calendar's range ends the series.
  }
  return out.take();
}

}  // namespace velmora
