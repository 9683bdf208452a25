#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/utils/time_of_day.h"
#include "core/utils/zone_time.h"

namespace velmora::platform {
class Clock;
}  // namespace velmora::platform

namespace google::protobuf {
class Duration;
class Timestamp;
}  // namespace google::protobuf

namespace velmora {

// The single place that knows the application time zone, "Europe/Zurich". Every business time
// is computed here, whatever zone the computer is set to.
//
// Wall-clock fields that do not name exactly one instant are resolved like this:
// - In the spring-forward gap (2025-03-30 02:30 does not exist in Zurich) the fields are read
//   with the offset in force before the gap, so the result moves forward by the length of the
//   gap: 02:30 becomes 03:30 summer time (01:30 UTC).
// - In the autumn overlap (2025-10-26 02:30 occurs twice) the earlier of the two instants is
//   taken, that is still summer time: 02:30 +02:00 (00:30 UTC).
// Arithmetic that keeps wall-clock times (AppDate::addDays and friends) follows the same rule.
class AppTime {
 public:
  inline static const QString kZoneId = QStringLiteral("Europe/Zurich");

  // Loads the zone rules of "Europe/Zurich" from the time-zone database; does nothing when
  // already done. Every operation calls it first. Throws std::runtime_error when the database
  // does not know the zone.
  static void initialize();
  static bool isInitialized();
  // The application zone (initialises on first use).
  static QTimeZone location();

  // Source of now(): tests install a platform::FakeClock, nullptr restores the system clock. The
  // clock must outlive its installation. The system clock is read to the microsecond.
  static void setClock(platform::Clock* clock);
  // The installed clock, else the system clock: pauses of the application's own logic run on it.
  static platform::Clock& clock();

  static ZoneTime now();
  static QDateTime utcNow();
  static ZoneTime inAppZone(const QDateTime& dateTime);
  static ZoneTime inAppZone(const ZoneTime& dateTime) { return dateTime; }

  // Zone time with these wall-clock fields; out-of-range fields roll over into the next unit
  // (day 32 of January is 1 February, minute 60 the next hour).
  static ZoneTime dateTime(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                           int millisecond = 0, int microsecond = 0);
  // The wall-clock fields of the argument taken as Zurich time (its own zone is ignored).
  static ZoneTime fromWallClock(const QDateTime& dateTime);
  static ZoneTime fromWallClock(const QDate& date, const QTime& time = QTime(0, 0));

  // ISO 8601 text. With "Z" or a numeric offset the text names an instant; without a zone
  // designator it is Zurich wall-clock time (never the computer's local time); a date alone is
  // 00:00 Zurich. Throws FormatException for anything else.
  static ZoneTime parse(const QString& text);
  static std::optional<ZoneTime> tryParse(const QString& text);

  static ZoneTime fromMillisecondsSinceEpoch(int64_t milliseconds);
  static ZoneTime fromMicrosecondsSinceEpoch(int64_t microseconds);
  // The zone's offset from UTC (seconds) when the clocks keep it at every instant from the first
  // to the second (microseconds since the epoch); none when they change in between, or when the
  // instants lie beyond the years whose changes are listed. Many wall-clock times of one stretch
  // are then read by subtracting it once found.
  static std::optional<int> steadyOffset(int64_t fromMicroseconds, int64_t toMicroseconds);
  static std::optional<ZoneTime> fromProtoMillis(std::optional<int64_t> milliseconds);
  static int64_t toProtoMillis(const ZoneTime& dateTime) { return dateTime.millisecondsSinceEpoch(); }
  static std::optional<google::protobuf::Timestamp> toProtoTimestamp(const std::optional<ZoneTime>& dateTime);
  static Duration fromProtoDuration(const google::protobuf::Duration& duration);
  static std::optional<google::protobuf::Duration> toProtoDuration(std::optional<Duration> duration);

  // Whole minutes of the duration (seconds dropped) rounded to the interval.
  static Duration roundDurationNearest(Duration duration, int intervalMinutes);
  // Same day and hour, minute rounded to the interval, seconds and below 0.
  static ZoneTime roundToNearestInterval(const ZoneTime& dateTime, int intervalMinutes);

  // round(hours x 60) minutes, half away from zero; throws ArgumentError for non-finite hours.
  static Duration doubleHoursToDuration(double hours);
  // "7:05", "37:30", "-1:30"; with unit "7h 5min", "2h", "45min", "0min".
  static QString doubleHoursToFormatted(double hours, bool withUnit = false);

  static ZoneTime combineDateAndTime(const ZoneTime& date, TimeOfDay time);
  static ZoneTime combineDateAndTime(const QDate& date, TimeOfDay time);
  static ZoneTime combineDateAndTimeFromDate(const ZoneTime& date, const ZoneTime& time);
  static TimeOfDay convertDoubleToTimeOfDay(std::optional<double> hours);
  static TimeOfDay convertDurationToTimeOfDay(std::optional<Duration> duration);
  static Duration timeOfDayToDuration(TimeOfDay time);
};

}  // namespace velmora
