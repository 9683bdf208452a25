/*
 * Converts between instants and wall-clock time in the application zone, building each ZoneTime
 * from microseconds since the epoch plus the offset valid at that instant. One ZoneRules, built on
 * first use because rules() calls initialize, answers offset lookups from a cached transition
 * table. Wall-clock fields go through localMicrosOf, which rolls fields over and range-checks
 * them, then through wallClockToUtcMicros, then through fromMicrosecondsSinceEpoch, which checks
 * again and attaches the offset. now() reads an injectable clock. The remaining functions convert
 * protobuf timestamps and durations, fractional hours, durations and times of day.
 */
#include "core/utils/app_time.h"

#include <google/protobuf/duration.pb.h>
#include <google/protobuf/timestamp.pb.h>

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/utils/app_errors.h"
#include "core/utils/civil_calendar.h"
#include "core/utils/minute_interval.h"
#include "platform/time/clock.h"

namespace velmora {

using namespace civil;

namespace {

// Instants further than this from the epoch are rejected (about 273,000 years either way), which
// keeps every microsecond count well inside 64 bits.
constexpr int64_t kMaxDays = 100'000'000;
// 100,000,000 days times 86,400,000,000 µs is 8.64×10^18, below the int64 maximum of about
// 9.22×10^18.
constexpr int64_t kMaxMicros = kMaxDays * kMicrosPerDay;

// Offsets of the zone, looked up in a table of its transitions from 1900 on (one binary search per
// conversion); instants outside the table ask QTimeZone directly. QTimeZone lists only the
// transitions stored in the database file (up to 2037 for Zurich), not those its recurring rule
// gives later, so the table ends at the last listed transition.
class ZoneRules {
 public:
  explicit ZoneRules(QTimeZone zone) : zone_(std::move(zone)) {
    cacheFrom_ = QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // The 2200 bound only limits the transition query; cacheTo_ is recomputed at the end of the
    // constructor.
    cacheTo_ = QDateTime(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // This is the offset in force before the first listed transition, returned for any cached
    // second that precedes it.
    offsetAtCacheStart_ = zone_.offsetFromUtc(QDateTime::fromSecsSinceEpoch(cacheFrom_, Qt::UTC));
    const auto transitions = zone_.transitions(QDateTime::fromSecsSinceEpoch(cacheFrom_, Qt::UTC),
                                               QDateTime::fromSecsSinceEpoch(cacheTo_ - 1, Qt::UTC));
    for (const auto& t : transitions) {
      const int64_t at = t.atUtc.toSecsSinceEpoch();
      // Keeps transitionsAt_ strictly increasing, as the binary searches need; a second entry at
      // an already listed instant is dropped together with its offset.
      if (!transitionsAt_.empty() && at <= transitionsAt_.back()) continue;
      transitionsAt_.push_back(at);
      offsetsAfter_.push_back(t.offsetFromUtc);
    }
    // The table now ends just after the last listed transition; with none listed, cacheTo_ equals
    // cacheFrom_ and every lookup goes to QTimeZone.
    cacheTo_ = transitionsAt_.empty() ? cacheFrom_ : transitionsAt_.back() + 1;
  }

  const QTimeZone& zone() const { return zone_; }

  int offsetAtUtcSeconds(int64_t seconds) const {
    // Outside the table, which includes every instant after the last listed transition, QTimeZone
    // is asked directly.
    if (seconds < cacheFrom_ || seconds >= cacheTo_) {
      return zone_.offsetFromUtc(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
    }
    // upper_bound finds the first transition strictly after the second, so the entry before it is
    // the latest one at or before it. A second equal to a transition instant therefore already
    // gets the new offset.
    const auto it = std::upper_bound(transitionsAt_.begin(), transitionsAt_.end(), seconds);
    if (it == transitionsAt_.begin()) return offsetAtCacheStart_;
    return offsetsAfter_[static_cast<size_t>(it - transitionsAt_.begin() - 1)];
  }

  // The offset at every second from `from` to `to`, when it is one and the table lists them.
  std::optional<int> steadyOffset(int64_t from, int64_t to) const {
    // Both ends must lie inside the table, since only there are all transitions known.
    if (to < from || from < cacheFrom_ || to >= cacheTo_) return std::nullopt;
    const auto first = std::upper_bound(transitionsAt_.begin(), transitionsAt_.end(), from);
    const auto last = std::upper_bound(first, transitionsAt_.end(), to);
    // A transition in (from, to] means two offsets. One exactly at from does not count, because
    // upper_bound skips it and from already has the offset after it.
    if (first != last) return std::nullopt;
    return first == transitionsAt_.begin() ? offsetAtCacheStart_
                                           : offsetsAfter_[static_cast<size_t>(first - transitionsAt_.begin() - 1)];
  }

  // The instant of wall-clock time `localMicros` (wall-clock fields counted as if they were UTC).
  // Gap: read with the offset before the gap. Overlap: the earlier instant.
  int64_t wallClockToUtcMicros(int64_t localMicros) const {
    const int64_t localSeconds = floorDiv(localMicros, kMicrosPerSecond);
    // Wall-clock seconds read as UTC differ from the true instant by the offset, which is far less
    // than a day. The offsets a day before and a day after therefore bracket any change that could
    // affect this wall-clock time.
    const int before = offsetAtUtcSeconds(localSeconds - 86400);
    const int after = offsetAtUtcSeconds(localSeconds + 86400);
    // One offset around it (no change of the clocks near): whichever way it is checked, the
    // instant is the wall-clock time less that offset.
    if (before == after) return localMicros - int64_t{before} * kMicrosPerSecond;
    std::optional<int64_t> earliest;
    for (const int offset : {before, after}) {
      // An offset fits only if the instant it gives really has that offset. In Zurich's March
      // change at 01:00 UTC, wall clock 02:30 gives 01:30 UTC with +1 h, where +2 h applies, and
      // 00:30 UTC with +2 h, where +1 h applies, so neither fits. In the October change, 02:30
      // fits both as 00:30 and 01:30 UTC, and 00:30 is kept.
      if (offsetAtUtcSeconds(localSeconds - offset) != offset) continue;
      const int64_t candidate = localMicros - int64_t{offset} * kMicrosPerSecond;
      if (!earliest || candidate < *earliest) earliest = candidate;
    }
    // No fitting offset means a gap: the March 02:30 above becomes 01:30 UTC, which is shown as
    // 03:30.
    return earliest ? *earliest : localMicros - int64_t{before} * kMicrosPerSecond;
  }

 private:
  QTimeZone zone_;
  int64_t cacheFrom_ = 0;
  int64_t cacheTo_ = 0;
  int offsetAtCacheStart_ = 0;
  std::vector<int64_t> transitionsAt_;
  std::vector<int> offsetsAfter_;
};

// Holds the single ZoneRules; it stays empty until initialize fills it.
std::unique_ptr<const ZoneRules>& rulesSlot() {
  static std::unique_ptr<const ZoneRules> rules;
  return rules;
}

// Every offset lookup goes through here, so the rules are built on first use and an unknown zone
// throws at that point.
const ZoneRules& rules() {
  AppTime::initialize();
  return *rulesSlot();
}

// The pointer is only stored, never deleted, so a set clock has to stay alive while it is
// installed.
platform::Clock*& clockSlot() {
  static platform::Clock* clock = nullptr;  // nullptr: the system clock
  return clock;
}

void checkRange(int64_t micros, const QString& what) {
  // The same symmetric bound of plus or minus kMaxMicros that localMicrosOf and the duration
  // conversion apply.
  if (micros < -kMaxMicros || micros > kMaxMicros) {
    throw ArgumentError(what,
                        QStringLiteral("is outside the supported range of 100,000,000 days around 1970"));
  }
}

// Microseconds of wall-clock fields counted as UTC; fields roll over; range-checked.
int64_t localMicrosOf(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                      int64_t millisecond, int64_t microsecond) {
  // Months roll into years before days are counted: month 13 of 2024 becomes January 2025, and
  // month 0 becomes December of the year before, with floor division handling negative months.
  year += floorDiv(month - 1, 12);
  const int m = static_cast<int>(floorMod(month - 1, 12)) + 1;
  // Bounding the year first keeps daysFromCivil's result small; the check on the summed
  // microseconds below decides the actual range.
  if (year < -400'000 || year > 400'000) {
    throw ArgumentError(QStringLiteral("year"), QStringLiteral("is outside the supported range"));
  }
  // Days roll over by adding day - 1 to the first of the month, so 31 June becomes 1 July and day
  // 0 becomes the last day of the previous month. 128-bit sums let out-of-range fields be added
  // without overflow before the check.
  const __int128 days = static_cast<__int128>(daysFromCivil(year, m, 1)) + day - 1;
  const __int128 micros = days * kMicrosPerDay + static_cast<__int128>(hour) * kMicrosPerHour +
                          static_cast<__int128>(minute) * kMicrosPerMinute +
                          static_cast<__int128>(second) * kMicrosPerSecond +
                          static_cast<__int128>(millisecond) * 1000 + microsecond;
  if (micros < -kMaxMicros || micros > kMaxMicros) {
    throw ArgumentError(QStringLiteral("dateTime"),
                        QStringLiteral("is outside the supported range of 100,000,000 days around 1970"));
  }
  return static_cast<int64_t>(micros);
}

ZoneTime fromLocalMicros(int64_t localMicros);

// Zero or negative intervals are rejected before any rounding.
void checkInterval(int intervalMinutes) {
  if (intervalMinutes <= 0)
    throw ArgumentError(QStringLiteral("intervalMinutes"), QStringLiteral("must be greater than zero"));
}

// NaN and infinities are rejected before any arithmetic.
void checkFinite(double hours) {
  if (!std::isfinite(hours))
    throw ArgumentError(QStringLiteral("hours"), QStringLiteral("must be a finite number"));
}

}  // namespace

// Returns at once when the rules already exist. Otherwise it builds them from the zone named by
// kZoneId and throws std::runtime_error if the time-zone database lacks that zone.
void AppTime::initialize() {
  auto& slot = rulesSlot();
  if (slot) return;
  QTimeZone zone(kZoneId.toLatin1());
  if (!zone.isValid()) {
    throw std::runtime_error("The time-zone database does not know the zone Europe/Zurich");
  }
  slot = std::make_unique<const ZoneRules>(std::move(zone));
}

bool AppTime::isInitialized() {
  return static_cast<bool>(rulesSlot());
}

QTimeZone AppTime::location() {
  return rules().zone();
}

// Storing nullptr for the system clock makes now() take its microsecond path instead of the
// clock's millisecond one.
void AppTime::setClock(platform::Clock* clock) {
  clockSlot() = clock == &platform::Clock::system() ? nullptr : clock;
}

platform::Clock& AppTime::clock() {
  if (platform::Clock* clock = clockSlot()) return *clock;
  return platform::Clock::system();
}

// A set clock gives millisecond precision only; the system path keeps microseconds.
ZoneTime AppTime::now() {
  if (const platform::Clock* clock = clockSlot()) return fromMillisecondsSinceEpoch(clock->nowMs());
  using namespace std::chrono;
  return fromMicrosecondsSinceEpoch(
      duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

QDateTime AppTime::utcNow() {
  return now().toUtc();
}

// Only the instant the QDateTime denotes is used, and anything finer than a millisecond is not
// carried over.
ZoneTime AppTime::inAppZone(const QDateTime& dateTime) {
  if (!dateTime.isValid())
    throw ArgumentError(QStringLiteral("dateTime"), QStringLiteral("is not a valid date-time"));
  return fromMillisecondsSinceEpoch(dateTime.toMSecsSinceEpoch());
}

ZoneTime AppTime::fromMicrosecondsSinceEpoch(int64_t microseconds) {
  checkRange(microseconds, QStringLiteral("microseconds"));
  // floorDiv makes an instant just before the epoch, such as -1 µs, look up second -1 rather than
  // 0.
  const int offset = rules().offsetAtUtcSeconds(floorDiv(microseconds, kMicrosPerSecond));
  return ZoneTime(microseconds, offset);
}

// Seconds are floored as in fromMicrosecondsSinceEpoch; the result is also nullopt when either end
// lies outside the transition table.
std::optional<int> AppTime::steadyOffset(int64_t fromMicroseconds, int64_t toMicroseconds) {
  return rules().steadyOffset(floorDiv(fromMicroseconds, kMicrosPerSecond), floorDiv(toMicroseconds, kMicrosPerSecond));
}

ZoneTime AppTime::fromMillisecondsSinceEpoch(int64_t milliseconds) {
  // Checked before multiplying by 1000, so the product cannot overflow.
  if (milliseconds < -kMaxMicros / 1000 || milliseconds > kMaxMicros / 1000) {
    throw ArgumentError(QStringLiteral("milliseconds"),
                        QStringLiteral("is outside the supported range of 100,000,000 days around 1970"));
  }
  return fromMicrosecondsSinceEpoch(milliseconds * 1000);
}

namespace {
ZoneTime fromLocalMicros(int64_t localMicros) {
  // Resolves gaps and overlaps as wallClockToUtcMicros does, then range-checks the instant and
  // attaches its offset.
  return AppTime::fromMicrosecondsSinceEpoch(rules().wallClockToUtcMicros(localMicros));
}
}  // namespace

ZoneTime AppTime::dateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                           int microsecond) {
  // Fields outside their usual ranges roll over rather than fail; hour 24, for example, becomes
  // 00:00 the next day. Only the overall range throws.
  return fromLocalMicros(localMicrosOf(year, month, day, hour, minute, second, millisecond, microsecond));
}

ZoneTime AppTime::fromWallClock(const QDateTime& dateTime) {
  if (!dateTime.isValid())
    throw ArgumentError(QStringLiteral("dateTime"), QStringLiteral("is not a valid date-time"));
  // date() and time() give the fields in the QDateTime's own time spec, and those fields are then
  // read as application-zone wall-clock time, so its zone or offset is discarded.
  return fromWallClock(dateTime.date(), dateTime.time());
}

ZoneTime AppTime::fromWallClock(const QDate& date, const QTime& time) {
  if (!date.isValid() || !time.isValid()) {
    throw ArgumentError(QStringLiteral("dateTime"), QStringLiteral("is not a valid date-time"));
  }
  return dateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                  time.msec());
}

ZoneTime AppTime::parse(const QString& input) {
  // ISO 8601 in its extended and basic forms: date, optional time with fraction, optional "Z" or
  // numeric offset (a zone designator only after a time).
  static const QRegularExpression kIso(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
  // Surrounding whitespace is ignored, while the error messages quote the input as given.
  const QString text = input.trimmed();
  const auto match = kIso.match(text);
  if (!match.hasMatch()) throw FormatException(QStringLiteral("Invalid date format"), input);

  const auto number = [&](int group) {
    // Missing groups count as 0, so a date alone gives midnight and "T10" gives 10:00:00.
    return match.captured(group).isEmpty() ? 0 : match.captured(group).toLongLong();
  };
  const int64_t year = number(1);
  const int month = static_cast<int>(number(2));
  const int day = static_cast<int>(number(3));
  const int hour = static_cast<int>(number(4));
  const int minute = static_cast<int>(number(5));
  const int second = static_cast<int>(number(6));
  int64_t fraction = 0;
  if (const QString digits = match.captured(7); !digits.isEmpty()) {
    // Example: ".5" becomes 500000 µs and ".1234567" becomes 123456.
    fraction = digits.left(6).leftJustified(6, QLatin1Char('0')).toLongLong();  // microseconds, rest dropped
  }
  // Fields are validated here rather than left to localMicrosOf's rollover, so "2025-02-30", hour
  // 24 and second 60 are all rejected.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    throw FormatException(QStringLiteral("Invalid date format"), input);
  }

  int64_t local = 0;
  try {
    // An out-of-range year surfaces as FormatException, the exception tryParse catches.
    local = localMicrosOf(year, month, day, hour, minute, second, 0, fraction);
  } catch (const ArgumentError&) {
    throw FormatException(QStringLiteral("Date out of range"), input);
  }

  const QString designator = match.captured(8).trimmed();
  // Gaps and overlaps are handled as in wallClockToUtcMicros.
  if (designator.isEmpty()) return fromLocalMicros(local);  // Zurich wall-clock time

  int64_t offsetSeconds = 0;
  // "Z" leaves group 9 empty and the offset at zero; "+01:30" gives 5400 s and "-01:30" gives
  // -5400 s.
  if (!match.captured(9).isEmpty()) {
    const int64_t offsetHours = number(10);
    const int64_t offsetMinutes = number(11);
    if (offsetHours > 23 || offsetMinutes > 59)
      throw FormatException(QStringLiteral("Invalid date format"), input);
    offsetSeconds =
        (offsetHours * 3600 + offsetMinutes * 60) * (match.captured(9) == QLatin1String("-") ? -1 : 1);
  }
  // The fields were counted as UTC, so subtracting the offset gives the instant:
  // "2025-01-01T12:00+01:00" is 11:00 UTC.
  const int64_t utc = local - offsetSeconds * kMicrosPerSecond;
  // Checked here so that the failure is a FormatException rather than the ArgumentError of
  // fromMicrosecondsSinceEpoch.
  if (utc < -kMaxMicros || utc > kMaxMicros)
    throw FormatException(QStringLiteral("Date out of range"), input);
  return fromMicrosecondsSinceEpoch(utc);
}

std::optional<ZoneTime> AppTime::tryParse(const QString& text) {
  try {
    // Only FormatException becomes nullopt; any other exception propagates.
    return parse(text);
  } catch (const FormatException&) {
    return std::nullopt;
  }
}

// nullopt gives nullopt; an out-of-range count throws ArgumentError.
std::optional<ZoneTime> AppTime::fromProtoMillis(std::optional<int64_t> milliseconds) {
  if (!milliseconds) return std::nullopt;
  return fromMillisecondsSinceEpoch(*milliseconds);
}

std::optional<google::protobuf::Timestamp> AppTime::toProtoTimestamp(
    const std::optional<ZoneTime>& dateTime) {
  if (!dateTime) return std::nullopt;
  const int64_t micros = dateTime->microsecondsSinceEpoch();
  google::protobuf::Timestamp timestamp;
  // floorDiv and floorMod keep nanos between 0 and 999,999,000, as Timestamp requires: -1 µs
  // becomes seconds -1 and nanos 999,999,000.
  timestamp.set_seconds(floorDiv(micros, kMicrosPerSecond));
  timestamp.set_nanos(static_cast<int32_t>(floorMod(micros, kMicrosPerSecond) * 1000));
  return timestamp;
}

Duration AppTime::fromProtoDuration(const google::protobuf::Duration& duration) {
  // The wire allows any count of seconds; one beyond the supported range would wrap around.
  if (duration.seconds() < -kMaxMicros / kMicrosPerSecond || duration.seconds() > kMaxMicros / kMicrosPerSecond) {
    throw ArgumentError(QStringLiteral("duration"),
                        QStringLiteral("is outside the supported range of 100,000,000 days"));
  }
  // Nanoseconds are truncated toward zero to whole microseconds, so 1,999 ns adds 1 µs.
  return Duration(duration.seconds() * kMicrosPerSecond + duration.nanos() / 1000);
}

std::optional<google::protobuf::Duration> AppTime::toProtoDuration(std::optional<Duration> duration) {
  if (!duration) return std::nullopt;
  const int64_t micros = duration->count();
  const int64_t seconds = micros / kMicrosPerSecond;  // truncates toward zero: both parts share the sign
  google::protobuf::Duration result;
  result.set_seconds(seconds);
  // Example: -1,500,000 µs gives seconds -1 and nanos -500,000,000.
  result.set_nanos(static_cast<int32_t>((micros - seconds * kMicrosPerSecond) * 1000));
  return result;
}

Duration AppTime::roundDurationNearest(Duration duration, int intervalMinutes) {
  checkInterval(intervalMinutes);
  // Example: 7 min 59 s counts as 7 minutes before rounding, and -7 min 59 s counts as -7.
  const int64_t minutes = duration.count() / kMicrosPerMinute;  // whole minutes, toward zero
  return std::chrono::minutes(MinuteInterval::roundMinutes(minutes, intervalMinutes));
}

ZoneTime AppTime::roundToNearestInterval(const ZoneTime& dateTime, int intervalMinutes) {
  checkInterval(intervalMinutes);
  // Seconds and below are dropped. A rounded minute of 60 or more is carried into the hour by
  // localMicrosOf's rollover, and the result is resolved as wall-clock time again.
  const int64_t minute = MinuteInterval::roundMinutes(dateTime.minute(), intervalMinutes);
  return fromLocalMicros(
      localMicrosOf(dateTime.year(), dateTime.month(), dateTime.day(), dateTime.hour(), minute, 0, 0, 0));
}

Duration AppTime::doubleHoursToDuration(double hours) {
  checkFinite(hours);
  // Example: 1.2575 h is 75.45 minutes, which rounds to 75.
  const double minutes = std::round(hours * 60.0);  // half away from zero
  // 1e11 minutes is 6×10^18 µs, which still fits int64 as a microsecond Duration.
  if (std::fabs(minutes) > 1e11) throw ArgumentError(QStringLiteral("hours"), QStringLiteral("is too large"));
  return std::chrono::minutes(static_cast<int64_t>(minutes));
}

QString AppTime::doubleHoursToFormatted(double hours, bool withUnit) {
  checkFinite(hours);
  const bool negative = hours < 0;
  // The text is built from the absolute value and the sign is added afterwards, so -1.5 gives "-1h
  // 30min" or "-1:30".
  const int64_t total = doubleHoursToDuration(std::fabs(hours)).count() / kMicrosPerMinute;
  const int64_t h = total / 60;
  const int64_t m = total % 60;
  QString text;
  if (withUnit) {
    QStringList pieces;
    if (h > 0) pieces << QStringLiteral("%1h").arg(h);
    if (m > 0) pieces << QStringLiteral("%1min").arg(m);
    // Zero parts are left out: 2.0 gives "2h", 0.25 gives "15min" and 0 gives "0min".
    text = pieces.isEmpty() ? QStringLiteral("0min") : pieces.join(QLatin1Char(' '));
  } else {
    // Hours are unpadded and minutes are padded to two digits: 0.0833 h gives "0:05" and 25.5
    // gives "25:30".
    text = QStringLiteral("%1:%2").arg(h).arg(m, 2, 10, QLatin1Char('0'));
  }
  return negative ? QLatin1Char('-') + text : text;
}

ZoneTime AppTime::combineDateAndTime(const ZoneTime& date, TimeOfDay time) {
  // Seconds and below become zero, and the wall-clock time is resolved like any other, so a time
  // in the spring gap moves forward.
  return dateTime(date.year(), date.month(), date.day(), time.hour, time.minute);
}

ZoneTime AppTime::combineDateAndTime(const QDate& date, TimeOfDay time) {
  // An invalid QDate throws ArgumentError instead of passing meaningless fields on.
  if (!date.isValid()) throw ArgumentError(QStringLiteral("date"), QStringLiteral("is not a valid date"));
  return dateTime(date.year(), date.month(), date.day(), time.hour, time.minute);
}

ZoneTime AppTime::combineDateAndTimeFromDate(const ZoneTime& date, const ZoneTime& time) {
  // Calendar fields come from date, hour and minute come from time, and seconds are zero.
  return dateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), 0);
}

TimeOfDay AppTime::convertDoubleToTimeOfDay(std::optional<double> hours) {
  // Example: 7.75 gives 07:45, and anything that rounds to 24 hours or more is clamped to 23:59.
  if (!hours) return {0, 0};
  const int64_t total = doubleHoursToDuration(*hours).count() / kMicrosPerMinute;
  const int64_t hour = total / 60;
  if (hour >= 24) return {23, 59};
  return {static_cast<int>(hour), static_cast<int>(floorMod(total, 60))};
}

TimeOfDay AppTime::convertDurationToTimeOfDay(std::optional<Duration> duration) {
  if (!duration) return {0, 0};
  const int64_t minutes = duration->count() / kMicrosPerMinute;
  // Example: 90 minutes gives {1, 30}, and 150 minutes gives {2, 30}.
  return {static_cast<int>(duration->count() / kMicrosPerHour), static_cast<int>(floorMod(minutes, 60))};
}

Duration AppTime::timeOfDayToDuration(TimeOfDay time) {
  // Example: 07:45 gives 465 minutes.
  return std::chrono::minutes(int64_t{time.hour} * 60 + time.minute);
}

}  // namespace velmora
