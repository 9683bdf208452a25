#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <chrono>
#include <compare>
#include <cstdint>
#include <ostream>

namespace velmora {

using Duration = std::chrono::microseconds;

// A point in time bound to the application zone ("Europe/Zurich"): the instant (microseconds
// since the epoch) together with its wall-clock fields as seen in that zone. Made only by
// AppTime and AppDate; compare and subtract like any instant.
class ZoneTime {
 public:
  // The epoch, 1970-01-01T00:00:00Z.
  ZoneTime();

  int64_t microsecondsSinceEpoch() const { return utcMicros_; }
  int64_t millisecondsSinceEpoch() const;

  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  int hour() const { return hour_; }
  int minute() const { return minute_; }
  int second() const { return second_; }
  int millisecond() const { return millisecond_; }
  int microsecond() const { return microsecond_; }
  // 1 = Monday ... 7 = Sunday.
  int weekday() const { return weekday_; }
  // Offset of the zone from UTC at this instant (+3600 in winter, +7200 in summer).
  int offsetFromUtcSeconds() const { return offsetSeconds_; }

  // Wall-clock date and time in the application zone (time to the millisecond).
  QDate date() const { return QDate(year_, month_, day_); }
  QTime time() const { return QTime(hour_, minute_, second_, millisecond_); }
  // The same instant as a Qt date-time (to the millisecond): in UTC, or with the zone's offset.
  QDateTime toUtc() const;
  QDateTime toOffsetDateTime() const;
  // "2025-03-30T10:00:00.000000+02:00"
  QString toIso8601() const;

  ZoneTime add(Duration d) const;
  ZoneTime subtract(Duration d) const { return add(-d); }
  // this minus other
  Duration difference(const ZoneTime& other) const { return Duration(utcMicros_ - other.utcMicros_); }

  bool operator==(const ZoneTime& other) const { return utcMicros_ == other.utcMicros_; }
  std::strong_ordering operator<=>(const ZoneTime& other) const { return utcMicros_ <=> other.utcMicros_; }

 private:
  friend class AppTime;
  ZoneTime(int64_t utcMicros, int offsetSeconds);

  int64_t utcMicros_ = 0;
  int offsetSeconds_ = 0;
  int year_ = 1970;
  int month_ = 1;
  int day_ = 1;
  int hour_ = 0;
  int minute_ = 0;
  int second_ = 0;
  int millisecond_ = 0;
  int microsecond_ = 0;
  int weekday_ = 4;
};

inline ZoneTime operator+(const ZoneTime& t, Duration d) {
  return t.add(d);
}
inline ZoneTime operator-(const ZoneTime& t, Duration d) {
  return t.subtract(d);
}
inline Duration operator-(const ZoneTime& a, const ZoneTime& b) {
  return a.difference(b);
}

inline std::ostream& operator<<(std::ostream& os, const ZoneTime& t) {
  return os << t.toIso8601().toStdString();
}

}  // namespace velmora
