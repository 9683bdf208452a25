#include "modules/events/domain/recurrence_expansion.h"

#include <libical/ical.h>

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <set>

#include "core/logging/app_logger.h"
#include "core/utils/app_time.h"
#include "core/utils/civil_calendar.h"
#include "core/utils/server_text.h"

namespace velmora {

namespace {

// A rule that would run away (FREQ=SECONDLY over years) stops after this many engine steps.
constexpr int kMaxSteps = 200'000;

icaltimetype toIcal(int64_t wallMicros) {
  const int64_t days = civil::floorDiv(wallMicros, civil::kMicrosPerDay);
  const int64_t ofDay = civil::floorMod(wallMicros, civil::kMicrosPerDay);
  const civil::CivilDate date = civil::civilFromDays(days);
  icaltimetype t = icaltime_null_time();
  t.year = static_cast<int>(date.year);
  t.month = date.month;
  t.day = date.day;
  t.hour = static_cast<int>(ofDay / civil::kMicrosPerHour);
  t.minute = static_cast<int>(ofDay % civil::kMicrosPerHour / civil::kMicrosPerMinute);
  t.second = static_cast<int>(ofDay % civil::kMicrosPerMinute / civil::kMicrosPerSecond);
  t.is_date = 0;
  return t;
}

int64_t fromIcal(const icaltimetype& t) {
  return civil::daysFromCivil(t.year, t.month, t.day) * civil::kMicrosPerDay + t.hour * civil::kMicrosPerHour +
         t.minute * civil::kMicrosPerMinute + t.second * civil::kMicrosPerSecond;
}

bool isPositiveInt(const QString& text, int* value = nullptr) {
  bool ok = false;
  const int parsed = text.toInt(&ok, 10);
  if (value) *value = parsed;
  return ok && parsed > 0;
}

// Daily, weekly and monthly rules of the plain kind (INTERVAL, COUNT, weekdays without a position in a
// weekly rule, no other BY part, weeks starting on Monday, a start that is one of the rule's days)
// are by far the most common. They are expanded here directly: the engine computes every step
// through a full calendar object and is ten times slower. The result is the engine's (a test
// compares the two over many rules).
bool isPlainRule(const icalrecurrencetype& r, int startWeekday) {
  if (r.freq != ICAL_DAILY_RECURRENCE && r.freq != ICAL_WEEKLY_RECURRENCE && r.freq != ICAL_MONTHLY_RECURRENCE)
    return false;
  if (r.rscale && r.rscale[0] != 0) return false;
  if (r.week_start != ICAL_MONDAY_WEEKDAY) return false;
  const auto empty = [](const short* values) { return values[0] == ICAL_RECURRENCE_ARRAY_MAX; };
  if (!empty(r.by_second) || !empty(r.by_minute) || !empty(r.by_hour) || !empty(r.by_month_day) ||
      !empty(r.by_year_day) || !empty(r.by_week_no) || !empty(r.by_month) || !empty(r.by_set_pos)) {
    return false;
  }
  if (r.freq != ICAL_WEEKLY_RECURRENCE) return empty(r.by_day);
  if (empty(r.by_day)) return true;
  bool startIncluded = false;
  for (int i = 0; i < ICAL_BY_DAY_SIZE && r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
    if (icalrecurrencetype_day_position(r.by_day[i]) != 0) return false;
    // The engine counts Sunday 1 ... Saturday 7; ours Monday 1 ... Sunday 7.
    const int weekday = (static_cast<int>(icalrecurrencetype_day_day_of_week(r.by_day[i])) + 5) % 7 + 1;
    if (weekday == startWeekday) startIncluded = true;
  }
  return startIncluded;
}

std::vector<int64_t> expandPlain(const icalrecurrencetype& r, int64_t start, int64_t from, int64_t to, int limit) {
  using namespace std::chrono;
  const int64_t interval = r.interval > 0 ? r.interval : 1;
  const int64_t last = to;
  const int64_t count = r.count > 0 ? r.count : INT64_MAX;
  const auto full = [limit](const std::vector<int64_t>& list) { return std::ssize(list) >= limit; };
  const int64_t startDay = civil::floorDiv(start, civil::kMicrosPerDay);
  const int64_t timeOfDay = start - startDay * civil::kMicrosPerDay;
  std::vector<int64_t> out;
  if (r.freq == ICAL_DAILY_RECURRENCE) {
    // Every step is an occurrence, so the steps before the window count toward COUNT as they are.
    int64_t k = 0;
    if (from > start) k = (civil::floorDiv(from - start, civil::kMicrosPerDay) / interval);
    for (; k < count && !full(out); ++k) {
      const int64_t t = start + k * interval * civil::kMicrosPerDay;
      if (t > last) break;
      if (t >= from) out.push_back(t);
    }
    return out;
  }
  if (r.freq == ICAL_MONTHLY_RECURRENCE) {
    // The start's day of every interval-th month; months without that day are skipped (not counted).
    const civil::CivilDate date = civil::civilFromDays(startDay);
    const int64_t startMonth = date.year * 12 + (date.month - 1);
    int64_t k = 0;
    if (r.count <= 0 && from > start) {
      const civil::CivilDate fromDate = civil::civilFromDays(civil::floorDiv(from, civil::kMicrosPerDay));
      k = std::max<int64_t>(0, (fromDate.year * 12 + (fromDate.month - 1) - startMonth) / interval - 1);
    }
    int64_t seen = 0;
    for (;; ++k) {
      const int64_t month = startMonth + k * interval;
      const int64_t year = civil::floorDiv(month, 12);
      const int monthOfYear = static_cast<int>(civil::floorMod(month, 12)) + 1;
      const int64_t firstDay = civil::daysFromCivil(year, monthOfYear, 1);
      if (firstDay * civil::kMicrosPerDay > last) return out;
      if (date.day > civil::daysInMonth(year, monthOfYear)) continue;
      const int64_t t = (firstDay + date.day - 1) * civil::kMicrosPerDay + timeOfDay;
      if (seen++ >= count || t > last || full(out)) return out;
      if (t >= from) out.push_back(t);
    }
  }
  std::vector<int> weekdays;
  for (int i = 0; i < ICAL_BY_DAY_SIZE && r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
    weekdays.push_back((static_cast<int>(icalrecurrencetype_day_day_of_week(r.by_day[i])) + 5) % 7 + 1);
  if (weekdays.empty()) weekdays.push_back(civil::weekdayFromDays(startDay));
  std::sort(weekdays.begin(), weekdays.end());
  weekdays.erase(std::unique(weekdays.begin(), weekdays.end()), weekdays.end());
  const int64_t firstMonday = startDay - (civil::weekdayFromDays(startDay) - 1);
  int64_t week = 0;
  if (r.count <= 0 && from > start) week = std::max<int64_t>(0, (civil::floorDiv(from, civil::kMicrosPerDay) - firstMonday) / (7 * interval) - 1);
  int64_t seen = 0;
  for (;; ++week) {
    const int64_t monday = firstMonday + week * interval * 7;
    for (int weekday : weekdays) {
      const int64_t t = (monday + weekday - 1) * civil::kMicrosPerDay + timeOfDay;
      if (t < start) continue;
      if (seen++ >= count || t > last || full(out)) return out;
      if (t >= from) out.push_back(t);
    }
  }
}

// Where a series' UNTIL ends it. The engine compares UNTIL with the wall-clock values it expands as
// if both were wall-clock time; but a UTC value ("...T170000Z") names an instant and a date alone
// ("20250903") includes that whole day. So the rule is expanded without its UNTIL, up to `lastWall`,
// and, for an instant, each occurrence is kept only when it does not start after it.
struct UntilBound {
  int64_t lastWall = INT64_MAX;
  std::optional<int64_t> lastInstant;  // microseconds since the epoch
};

UntilBound untilBound(const icaltimetype& until, int64_t fraction) {
  UntilBound bound;
  if (icaltime_is_null_time(until)) return bound;
  if (until.is_date) {
    bound.lastWall =
        (civil::daysFromCivil(until.year, until.month, until.day) + 1) * civil::kMicrosPerDay - 1;
  } else if (icaltime_is_utc(until)) {
    const int64_t instant = fromIcal(until);
    bound.lastInstant = instant;
    // Around the autumn change a wall-clock hour happens twice: an occurrence up to an hour later
    // on the wall clock may still start before the instant (the instant check decides).
    bound.lastWall = WallClock::of(AppTime::fromMicrosecondsSinceEpoch(instant)) + civil::kMicrosPerHour;
  } else {
    // Wall-clock time; the engine works in whole seconds and the start's fraction rides along.
    bound.lastWall = fromIcal(until) + fraction;
  }
  return bound;
}

// For hourly, minutely and secondly rules: the length of one step of the series (INTERVAL units),
// or 0 when the rule has BY parts; none for daily and longer rules.
std::optional<int64_t> subDailyStep(const icalrecurrencetype& r) {
  int64_t unit = 0;
  switch (r.freq) {
    case ICAL_HOURLY_RECURRENCE:
      unit = civil::kMicrosPerHour;
      break;
    case ICAL_MINUTELY_RECURRENCE:
      unit = civil::kMicrosPerMinute;
      break;
    case ICAL_SECONDLY_RECURRENCE:
      unit = civil::kMicrosPerSecond;
      break;
    default:
      return std::nullopt;
  }
  if (r.rscale && r.rscale[0] != 0) return 0;
  const auto empty = [](const short* values) { return values[0] == ICAL_RECURRENCE_ARRAY_MAX; };
  if (!empty(r.by_second) || !empty(r.by_minute) || !empty(r.by_hour) || !empty(r.by_day) ||
      !empty(r.by_month_day) || !empty(r.by_year_day) || !empty(r.by_week_no) || !empty(r.by_month) ||
      !empty(r.by_set_pos)) {
    return 0;
  }
  return unit * (r.interval > 0 ? r.interval : 1);
}

// Hourly, minutely and secondly rules without BY parts: every step from the series start is an
// occurrence, so the first one in the window is found by division and the rest by addition. The
// engine would compute each through a full calendar step.
std::vector<int64_t> expandEvenSteps(int64_t start, int64_t step, int64_t count, int64_t from, int64_t to,
                                     int limit) {
  std::vector<int64_t> out;
  int64_t k = from > start ? civil::floorDiv(from - start - 1, step) + 1 : 0;
  for (; (count <= 0 || k < count) && std::ssize(out) < limit; ++k) {
    const int64_t t = start + k * step;
    if (t > to) break;
    out.push_back(t);
  }
  return out;
}

// Whether the rule's day parts can pick a day at all. A rule whose month days never fall in its
// months (the 31st of February) or whose set positions never pick one of a month's days yields
// nothing, but the engine finds that out by walking month after month, or second after second, to
// the end of its range: seconds to minutes for one series. The day a rule picks in a month depends
// only on the month, its length and the weekday it starts on, so trying the 168 kinds of month once
// settles it. Parts this does not judge (year days, week numbers, other calendars) count as able.
bool canPickADay(const icalrecurrencetype& r, int64_t seriesStart) {
  const auto empty = [](const short* values) { return values[0] == ICAL_RECURRENCE_ARRAY_MAX; };
  if (r.rscale && r.rscale[0] != 0) return true;
  if (!empty(r.by_year_day) || !empty(r.by_week_no)) return true;
  const bool monthly = r.freq == ICAL_MONTHLY_RECURRENCE;
  // The engine refuses month days in a weekly rule by itself, at once.
  if (r.freq == ICAL_WEEKLY_RECURRENCE && !empty(r.by_month_day)) return true;
  std::vector<int> months;
  for (int i = 0; i < ICAL_BY_MONTH_SIZE && r.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
    const int month = icalrecurrencetype_month_month(r.by_month[i]);
    if (icalrecurrencetype_month_is_leap(r.by_month[i]) || month < 1 || month > 12) return true;
    months.push_back(month);
  }
  if (months.empty()) {
    if (monthly && r.interval > 1 && empty(r.by_month)) {
      // Every n-th month from the start's: only the months the steps reach.
      const int startMonth = civil::civilFromDays(civil::floorDiv(seriesStart, civil::kMicrosPerDay)).month;
      const int every = std::gcd(static_cast<int>(r.interval), 12);
      for (int month = 1; month <= 12; ++month)
        if ((month - startMonth) % every == 0) months.push_back(month);
    } else {
      for (int month = 1; month <= 12; ++month) months.push_back(month);
    }
  }
  std::vector<int> monthDays;
  for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && r.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
    monthDays.push_back(r.by_month_day[i]);
  // A monthly rule naming no day keeps the start's day of the month.
  if (monthly && monthDays.empty() && empty(r.by_day))
    monthDays.push_back(civil::civilFromDays(civil::floorDiv(seriesStart, civil::kMicrosPerDay)).day);
  struct Weekday {
    int day;       // 1 = Monday ... 7 = Sunday
    int position;  // 0: every one of the month
  };
  std::vector<Weekday> weekdays;
  for (int i = 0; i < ICAL_BY_DAY_SIZE && r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
    const int day = (static_cast<int>(icalrecurrencetype_day_day_of_week(r.by_day[i])) + 5) % 7 + 1;
    // Positions count within the month only in a monthly rule; elsewhere any such weekday may do.
    weekdays.push_back({day, monthly ? icalrecurrencetype_day_position(r.by_day[i]) : 0});
  }
  std::vector<int> setPositions;
  if (monthly) {
    for (int i = 0; i < ICAL_BY_SETPOS_SIZE && r.by_set_pos[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
      setPositions.push_back(r.by_set_pos[i]);
  }
  for (const int month : months) {
    for (const bool leap : {false, true}) {
      const int length = civil::daysInMonth(leap ? 2000 : 2001, month);
      for (int firstWeekday = 1; firstWeekday <= 7; ++firstWeekday) {
        int picked = 0;
        for (int day = 1; day <= length; ++day) {
          if (!monthDays.empty() && std::none_of(monthDays.begin(), monthDays.end(), [&](int v) {
                return v > 0 ? v == day : length + 1 + v == day;
              })) {
            continue;
          }
          const int weekday = (firstWeekday - 1 + day - 1) % 7 + 1;
          if (!weekdays.empty() && std::none_of(weekdays.begin(), weekdays.end(), [&](const Weekday& w) {
                if (w.day != weekday) return false;
                if (w.position > 0) return (day - 1) / 7 + 1 == w.position;
                if (w.position < 0) return (length - day) / 7 + 1 == -w.position;
                return true;
              })) {
            continue;
          }
          ++picked;
        }
        if (picked == 0) continue;
        // Set positions pick among the month's days.
        if (setPositions.empty() || std::any_of(setPositions.begin(), setPositions.end(), [&](int p) {
              return p != 0 && std::abs(p) <= picked;
            })) {
          return true;
        }
      }
    }
  }
  return false;
}

int64_t startOfDay(int64_t wallMicros) { return civil::floorDiv(wallMicros, civil::kMicrosPerDay) * civil::kMicrosPerDay; }

// Over-long rules already logged, by length and the hash of their beginning (hashing a whole
// megabyte at every expansion would cost more than the expansion).
bool firstSightOfLongRule(const QString& rule) {
  static std::mutex mutex;
  static std::set<std::pair<qsizetype, size_t>> seen;
  const std::lock_guard lock(mutex);
  return seen.emplace(rule.size(), qHash(QStringView(rule).left(256))).second;
}

}  // namespace

bool RecurrenceExpansion::refusedForLength(const QString& rule) {
  if (rule.size() <= kMaxRecurrenceRuleLength) return false;
  if (firstSightOfLongRule(rule)) {
    AppLogger::warning(QStringLiteral("Wiederholungsregel zu lang, als ungültig verworfen"),
                       {.data = {{"length", QVariant::fromValue<qlonglong>(rule.size())},
                                 {"rule", shortenedText(rule, 200)}},
                        .source = QStringLiteral("RecurrenceExpansion")});
  }
  return true;
}

int64_t WallClock::of(const ZoneTime& time) {
  return time.microsecondsSinceEpoch() + static_cast<int64_t>(time.offsetFromUtcSeconds()) * civil::kMicrosPerSecond;
}

ZoneTime WallClock::toZone(int64_t wallMicros) {
  const int64_t ofDay = civil::floorMod(wallMicros, civil::kMicrosPerDay);
  const civil::CivilDate date = civil::civilFromDays(civil::floorDiv(wallMicros, civil::kMicrosPerDay));
  return AppTime::dateTime(static_cast<int>(date.year), date.month, date.day,
                           static_cast<int>(ofDay / civil::kMicrosPerHour),
                           static_cast<int>(ofDay % civil::kMicrosPerHour / civil::kMicrosPerMinute),
                           static_cast<int>(ofDay % civil::kMicrosPerMinute / civil::kMicrosPerSecond),
                           static_cast<int>(ofDay % civil::kMicrosPerSecond / 1000), static_cast<int>(ofDay % 1000));
}

QString RecurrenceExpansion::cleanRule(const QString& rule) {
  QString text = rule.trimmed();
  if (text.startsWith(QStringLiteral("RRULE:"), Qt::CaseInsensitive)) text = text.mid(6);
  QStringList kept;
  for (const QString& rawPiece : text.split(QLatin1Char(';'))) {
    QString piece = rawPiece;
    piece.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    // A prefix after a part that is dropped ("X;RRULE:FREQ=DAILY") is dropped too, so that cleaning
    // a cleaned rule leaves it as it is.
    if (piece.startsWith(QStringLiteral("RRULE:"), Qt::CaseInsensitive)) piece = piece.mid(6);
    const auto eq = piece.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    const QString key = piece.left(eq).toUpper();
    const QString value = piece.mid(eq + 1).toUpper();
    if (key == QLatin1String("INTERVAL") && !isPositiveInt(value)) continue;
    if (key == QLatin1String("COUNT")) {
      bool ok = false;
      value.toInt(&ok, 10);
      if (!ok) continue;
    }
    kept << key + QLatin1Char('=') + value;
  }
  return kept.join(QLatin1Char(';'));
}

namespace recurrence_rules {

// What a rule text reads as: the same for every series that follows it. The parsed rule is a few
// kilobytes (the engine keeps every BY part in fixed arrays), so the series of a calendar share one
// per text instead of holding a copy each.
struct ParsedRule {
  ParsedRule() = default;
  ~ParsedRule() {
    if (recurrence.rscale) icalmemory_free_buffer(recurrence.rscale);
  }
  ParsedRule(const ParsedRule&) = delete;
  ParsedRule& operator=(const ParsedRule&) = delete;

  // The engine refuses the rule.
  bool refused = true;
  icalrecurrencetype recurrence{};  // without its UNTIL (see untilBound)
  icaltimetype until = icaltime_null_time();
  std::optional<int64_t> subDaily;
  bool positional = false;
};

}  // namespace recurrence_rules

namespace {

using recurrence_rules::ParsedRule;

std::shared_ptr<const ParsedRule> parseRule(const QString& rule) {
  auto parsed = std::make_shared<ParsedRule>();
  const QString cleaned = RecurrenceExpansion::cleanRule(rule);
  if (cleaned.isEmpty()) return parsed;
  const QByteArray utf8 = cleaned.toUtf8();
  icalerror_clear_errno();
  parsed->recurrence = icalrecurrencetype_from_string(utf8.constData());
  icalrecurrencetype& recurrence = parsed->recurrence;
  if (recurrence.freq == ICAL_NO_RECURRENCE || icalerrno != ICAL_NO_ERROR) return parsed;
  // COUNT=0 and negative counts mean "no limit" to the engine; such a rule is refused instead.
  if (cleaned.contains(QStringLiteral("COUNT=")) && recurrence.count <= 0) return parsed;
  parsed->refused = false;
  parsed->until = recurrence.until;
  recurrence.until = icaltime_null_time();
  parsed->subDaily = subDailyStep(recurrence);
  // Starting near the window goes wrong in the engine for weekdays with a position ("1MO").
  for (int i = 0; i < ICAL_BY_DAY_SIZE && recurrence.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
    parsed->positional = parsed->positional || icalrecurrencetype_day_position(recurrence.by_day[i]) != 0;
  return parsed;
}

// The rule texts read lately. A calendar's series mostly share a handful of texts, and a page not
// shown before would otherwise clean and parse the rule of each of its series again. When more
// texts than this have been read, the remembered ones are dropped and reading starts over.
constexpr size_t kRememberedRules = 256;

std::shared_ptr<const ParsedRule> parsedRule(const QString& rule) {
  static std::mutex mutex;
  static QHash<QString, std::shared_ptr<const ParsedRule>> remembered;
  {
    const std::lock_guard lock(mutex);
    if (const auto found = remembered.constFind(rule); found != remembered.constEnd()) return *found;
  }
  std::shared_ptr<const ParsedRule> parsed = parseRule(rule);
  const std::lock_guard lock(mutex);
  if (static_cast<size_t>(remembered.size()) >= kRememberedRules) remembered.clear();
  remembered.insert(rule, parsed);
  return parsed;
}

}  // namespace

class RecurrenceExpansion::PreparedRule {
 public:
  PreparedRule() = default;
  PreparedRule(const PreparedRule&) = delete;
  PreparedRule& operator=(const PreparedRule&) = delete;

  bool refused() const { return !parsed || parsed->refused; }
  const icalrecurrencetype& recurrence() const { return parsed->recurrence; }

  int64_t seriesStart = 0;
  // None or refused: the engine refuses the rule.
  std::shared_ptr<const recurrence_rules::ParsedRule> parsed;
  bool yieldsNothing = false;
  int64_t fraction = 0;
  UntilBound until;
  bool plain = false;
  // A walk of the engine from the series start that ended (the series over, or the step limit
  // reached) found nothing after this wall-clock value: a later window walked from the start
  // finds nothing either.
  mutable std::atomic<int64_t> nothingAfter{INT64_MAX};
};

std::shared_ptr<const RecurrenceExpansion::PreparedRule> RecurrenceExpansion::prepare(const QString& rule,
                                                                                     int64_t seriesStart) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { icalerror_set_errors_are_fatal(0); });
  auto prepared = std::make_shared<PreparedRule>();
  prepared->seriesStart = seriesStart;
  if (refusedForLength(rule)) return prepared;
  prepared->parsed = parsedRule(rule);
  if (prepared->refused()) return prepared;
  const icalrecurrencetype& recurrence = prepared->recurrence();

  // The engine works in whole seconds; the start's fraction is carried over to every occurrence.
  prepared->fraction = civil::floorMod(seriesStart, civil::kMicrosPerSecond);
  prepared->until = untilBound(prepared->parsed->until, prepared->fraction);
  prepared->plain =
      isPlainRule(recurrence, civil::weekdayFromDays(civil::floorDiv(seriesStart, civil::kMicrosPerDay)));
  // A plain rule picks the start's own day (and its weekday, or day of the month, comes again).
  prepared->yieldsNothing = !prepared->plain && !canPickADay(recurrence, seriesStart);
  return prepared;
}

bool RecurrenceExpansion::endsBefore(const PreparedRule& rule, int64_t wallFrom) {
  if (rule.refused()) return false;
  return rule.yieldsNothing || rule.until.lastWall < wallFrom;
}

std::optional<std::vector<int64_t>> RecurrenceExpansion::expand(const QString& rule, int64_t seriesStart,
                                                                int64_t from, int64_t to, bool skipAhead,
                                                                bool plainRules, int limit) {
  return expand(*prepare(rule, seriesStart), from, to, skipAhead, plainRules, limit);
}

std::optional<std::vector<int64_t>> RecurrenceExpansion::expand(const PreparedRule& prepared, int64_t from,
                                                                int64_t to, bool skipAhead, bool plainRules,
                                                                int limit) {
  if (prepared.refused()) return std::nullopt;
  const int64_t seriesStart = prepared.seriesStart;
  const int64_t fraction = prepared.fraction;
  const UntilBound& until = prepared.until;
  to = std::min(to, until.lastWall);
  const auto beforeUntil = [&](std::vector<int64_t> starts) {
    if (until.lastInstant) {
      std::erase_if(starts, [&](int64_t wall) {
        return WallClock::toZone(wall).microsecondsSinceEpoch() > *until.lastInstant;
      });
    }
    return starts;
  };

  if (prepared.yieldsNothing) return std::vector<int64_t>{};
  if (plainRules && prepared.plain)
    return beforeUntil(expandPlain(prepared.recurrence(), seriesStart, from, to, limit));
  const std::optional<int64_t> subDaily = prepared.parsed->subDaily;
  if (plainRules && subDaily && *subDaily > 0)
    return beforeUntil(expandEvenSteps(seriesStart, *subDaily, prepared.recurrence().count, from, to, limit));
  icalrecurrencetype recurrence = prepared.recurrence();
  const bool skipsSteps =
      skipAhead && subDaily && *subDaily > 0 && from - fraction > seriesStart - fraction + civil::kMicrosPerSecond;
  const bool setsStart = !skipsSteps && skipAhead && !prepared.parsed->positional && recurrence.count == 0 && !subDaily &&
                         from - fraction > seriesStart - fraction + civil::kMicrosPerSecond;
  // Walked from the series start, a window past the end of an earlier walk holds nothing.
  if (!skipsSteps && !setsStart && from > prepared.nothingAfter.load(std::memory_order_relaxed))
    return std::vector<int64_t>{};
  icalrecur_iterator* it = icalrecur_iterator_new(recurrence, toIcal(seriesStart - fraction));
  if (!it) return std::nullopt;
  bool fromSeriesStart = true;
  if (skipsSteps) {
    // Told to start elsewhere, the engine counts the hours or minutes from there, not from the
    // series start: the series is started again whole steps later, on its own grid. Every step is
    // an occurrence, so those skipped come off the COUNT. Rules with BY parts run from the series
    // start: where the engine lands depends on where it began.
    const int64_t steps = civil::floorDiv(from - seriesStart - 1, *subDaily);
    if (steps > 0) {
      icalrecur_iterator_free(it);
      if (recurrence.count > 0 && steps >= recurrence.count) return std::vector<int64_t>{};
      if (recurrence.count > 0) recurrence.count -= static_cast<int>(steps);
      it = icalrecur_iterator_new(recurrence, toIcal(seriesStart - fraction + steps * *subDaily));
      if (!it) return std::nullopt;
      fromSeriesStart = false;
    }
  } else if (setsStart) {
    fromSeriesStart = false;
    if (!icalrecur_iterator_set_start(it, toIcal(from - fraction - civil::kMicrosPerSecond))) {
      // Starts a little before the window: the engine may land on the first occurrence after it.
      icalrecur_iterator_free(it);
      it = icalrecur_iterator_new(recurrence, toIcal(seriesStart - fraction));
      if (!it) return std::nullopt;
    }
  }
  std::vector<int64_t> out;
  // The last value the walk reached, when it ran out (the series over or the steps used up) before
  // the window's end and the limit.
  std::optional<int64_t> walkedTo = seriesStart;
  int steps = 0;
  for (; steps < kMaxSteps && std::ssize(out) < limit; ++steps) {
    const icaltimetype next = icalrecur_iterator_next(it);
    if (icaltime_is_null_time(next)) break;
    const int64_t occurrence = fromIcal(next) + fraction;
    if (occurrence > to) {
      walkedTo.reset();
      break;
    }
    walkedTo = std::max(*walkedTo, occurrence);
    // A value repeated in a BY part ("BYMINUTE=0,0") makes the engine give an occurrence twice.
    if (occurrence >= from && occurrence >= seriesStart && (out.empty() || occurrence > out.back()))
      out.push_back(occurrence);
  }
  icalrecur_iterator_free(it);
  if (fromSeriesStart && walkedTo && std::ssize(out) < limit && *walkedTo < prepared.nothingAfter.load())
    prepared.nothingAfter.store(*walkedTo, std::memory_order_relaxed);
  return beforeUntil(std::move(out));
}

RecurrenceExpansion::PreparedSeries RecurrenceExpansion::prepareSeries(const AppointmentModel& appointment) {
  PreparedSeries series;
  if (!appointment.hasRecurrenceRule()) return series;
  series.rule = prepare(*appointment.recurrencePattern, WallClock::of(appointment.start));
  for (const ZoneTime& date : appointment.exceptionDates())
    series.exceptionDays.push_back(startOfDay(WallClock::of(date)));
  return series;
}

std::vector<RecurrenceExpansion::Occurrence> RecurrenceExpansion::occurrences(const AppointmentModel& appointment,
                                                                              int64_t from, int64_t to) {
  return occurrences(appointment, prepareSeries(appointment), from, to);
}

std::vector<RecurrenceExpansion::Occurrence> RecurrenceExpansion::occurrences(const AppointmentModel& appointment,
                                                                              const PreparedSeries& series,
                                                                              int64_t from, int64_t to) {
  std::vector<Occurrence> out;
  const std::vector<OccurrenceInstants> instants = occurrenceInstants(appointment, series, from, to);
  out.reserve(instants.size());
  for (const OccurrenceInstants& occurrence : instants) {
    out.push_back({AppTime::fromMicrosecondsSinceEpoch(occurrence.start),
                   AppTime::fromMicrosecondsSinceEpoch(occurrence.end)});
  }
  return out;
}

std::vector<RecurrenceExpansion::OccurrenceInstants> RecurrenceExpansion::occurrenceInstants(
    const AppointmentModel& appointment, const PreparedSeries& series, int64_t from, int64_t to) {
  const int64_t start = WallClock::of(appointment.start);
  const int64_t length = WallClock::of(appointment.end) - start;
  std::optional<std::vector<int64_t>> starts;
  if (series.rule) starts = expand(*series.rule, from, to);
  std::vector<OccurrenceInstants> out;
  if (!starts) {
    if (start >= from && start <= to)
      out.push_back({appointment.start.microsecondsSinceEpoch(), appointment.end.microsecondsSinceEpoch()});
    return out;
  }
  if (starts->empty()) return out;
  // A wall-clock time is read with the offsets a day before and after it (see AppTime): where the
  // clocks keep one offset from a day before the earliest value to a day after the latest, every
  // value is read with it.
  const int64_t earliest = std::min(starts->front(), starts->front() + length);
  const int64_t latest = std::max(starts->back(), starts->back() + length);
  std::optional<int> offset;
  if (earliest > INT64_MIN / 2 + civil::kMicrosPerDay * 2 && latest < INT64_MAX / 2 - civil::kMicrosPerDay * 2)
    offset = AppTime::steadyOffset(earliest - civil::kMicrosPerDay - civil::kMicrosPerSecond,
                                   latest + civil::kMicrosPerDay + civil::kMicrosPerSecond);
  const auto instant = [&offset](int64_t wall) {
    return offset ? wall - int64_t{*offset} * civil::kMicrosPerSecond
                  : WallClock::toZone(wall).microsecondsSinceEpoch();
  };
  const std::vector<int64_t>& exceptionDays = series.exceptionDays;
  out.reserve(starts->size());
  for (int64_t occurrence : *starts) {
    const int64_t day = startOfDay(occurrence);
    if (std::find(exceptionDays.begin(), exceptionDays.end(), day) != exceptionDays.end()) continue;
    out.push_back({instant(occurrence), instant(occurrence + length)});
  }
  return out;
}

}  // namespace velmora
