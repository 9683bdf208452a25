/*
 * Splits an instant into wall-clock fields once, at construction. The UTC microseconds plus the
 * zone offset give local microseconds. Whole days of these yield the civil date and weekday, and
 * the remainder yields the time fields. Comparison, subtraction and the Qt conversions use only
 * the stored UTC microseconds. add builds its result again through AppTime.
 */
#include "core/utils/zone_time.h"

#include "core/utils/app_time.h"
#include "core/utils/civil_calendar.h"

namespace velmora {

using namespace civil;

ZoneTime::ZoneTime() : ZoneTime(AppTime::fromMicrosecondsSinceEpoch(0)) {}

ZoneTime::ZoneTime(int64_t utcMicros, int offsetSeconds)
    : utcMicros_(utcMicros), offsetSeconds_(offsetSeconds) {
  const int64_t local = utcMicros + int64_t{offsetSeconds} * kMicrosPerSecond;
  // floorDiv rounds toward negative infinity, so an instant before the epoch stays on the right
  // day: local −1 µs gives day −1 and a remainder of one day minus 1 µs, never a negative hour.
  const int64_t days = floorDiv(local, kMicrosPerDay);
  int64_t rest = local - days * kMicrosPerDay;
  const CivilDate date = civilFromDays(days);
  year_ = static_cast<int>(date.year);
  month_ = date.month;
  day_ = date.day;
  weekday_ = weekdayFromDays(days);
  hour_ = static_cast<int>(rest / kMicrosPerHour);
  rest %= kMicrosPerHour;
  minute_ = static_cast<int>(rest / kMicrosPerMinute);
  rest %= kMicrosPerMinute;
  second_ = static_cast<int>(rest / kMicrosPerSecond);
  rest %= kMicrosPerSecond;
  millisecond_ = static_cast<int>(rest / 1000);
  microsecond_ = static_cast<int>(rest % 1000);
}

int64_t ZoneTime::millisecondsSinceEpoch() const {
  // Rounds down as well, so −1 µs gives −1 ms rather than 0.
  return floorDiv(utcMicros_, 1000);
}

QDateTime ZoneTime::toUtc() const {
  return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::UTC);
}

QDateTime ZoneTime::toOffsetDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::OffsetFromUTC, offsetSeconds_);
}

ZoneTime ZoneTime::add(Duration d) const {
  // The result is rebuilt through AppTime from the shifted UTC microseconds; this object's offset
  // and fields are not reused.
  return AppTime::fromMicrosecondsSinceEpoch(utcMicros_ + d.count());
}

QString ZoneTime::toIso8601() const {
  const int absOffset = offsetSeconds_ < 0 ? -offsetSeconds_ : offsetSeconds_;
  const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  QString offset = QString(offsetSeconds_ < 0 ? QLatin1Char('-') : QLatin1Char('+')) + two(absOffset / 3600) +
                   QLatin1Char(':') + two(absOffset / 60 % 60);
  // Seconds of the offset appear only when it is not whole minutes: 3600 gives "+01:00", and −5430
  // gives "−01:30:30".
  if (absOffset % 60 != 0) offset += QLatin1Char(':') + two(absOffset % 60);
  // The fraction is six digits of microseconds: millisecond 5 and microsecond 7 give ".005007".
  // The year is padded to four digits.
  return QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
             .arg(year_, 4, 10, QLatin1Char('0'))
             .arg(two(month_), two(day_), two(hour_), two(minute_), two(second_))
             .arg(millisecond_ * 1000 + microsecond_, 6, 10, QLatin1Char('0')) +
         offset;
}

}  // namespace velmora
