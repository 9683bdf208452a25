/*
 * Tests AppTime, which turns text, epoch counts, protobuf messages, clock readings and QDateTime
 * values into ZoneTime values fixed to Zurich, and converts between hours, durations and times of
 * day. The suites run in another machine zone, so anything that read the machine's zone instead of
 * Zurich would show up. The zone conversion keeps its own transition table, checked here against
 * QTimeZone over three centuries; the other tests pin the daylight-saving gap and overlap rules,
 * roll-over of out-of-range fields, the injectable clock, protobuf conversions and their range
 * checks, interval rounding, hour formatting and refusal of non-finite input.
 */
#include "core/utils/app_time.h"

#include <gtest/gtest.h>

#include <google/protobuf/duration.pb.h>
#include <google/protobuf/timestamp.pb.h>

#include <QTimeZone>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/utils/app_errors.h"
#include "platform/time/clock.h"

namespace velmora {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Shows only the instant, in UTC to the millisecond, so a comparison ignores the Zurich offset and
// any microseconds.
QString utc(const ZoneTime& t) {
  return t.toUtc().toString(Qt::ISODateWithMs);
}

TEST(AppTime, MachineZoneIsNotTheApplicationZone) {
  // The suites run in Auckland; everything below must still come out in Zurich.
  EXPECT_NE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Zurich"));
  EXPECT_EQ(AppTime::location().id(), QByteArray("Europe/Zurich"));
}

// expectedUtc pins the instant; expectedZurich pins the wall clock, the offset and the
// microseconds.
struct ParseCase {
  const char* text;
  const char* expectedUtc;
  const char* expectedZurich;
};

TEST(AppTime, ParsesIsoTextAsInstantOrZurichWallClock) {
  // Text without an offset is Zurich wall clock; with Z or an offset it is an exact instant, then
  // shown in Zurich, so 10:00-0530 is 15:30 UTC and 17:30 +02:00. Lower-case z, an hour-only
  // offset, surrounding spaces with a space separator, the basic format and a comma as decimal
  // mark are all accepted. Seven fraction digits are cut to microseconds, .1234567 to .123456, not
  // rounded.
  const ParseCase cases[] = {
      // A date alone is midnight in Zurich, still winter time on the day of the spring change.
      {"2025-03-30", "2025-03-29T23:00:00.000Z", "2025-03-30T00:00:00.000000+01:00"},
      {"2025-03-30T10:00:00", "2025-03-30T08:00:00.000Z", "2025-03-30T10:00:00.000000+02:00"},
      {"2025-03-30T10:00:00Z", "2025-03-30T10:00:00.000Z", "2025-03-30T12:00:00.000000+02:00"},
      {"2025-03-30T10:00:00z", "2025-03-30T10:00:00.000Z", "2025-03-30T12:00:00.000000+02:00"},
      {"2025-03-30T10:00:00+01:00", "2025-03-30T09:00:00.000Z", "2025-03-30T11:00:00.000000+02:00"},
      {"2025-03-30T10:00:00-0530", "2025-03-30T15:30:00.000Z", "2025-03-30T17:30:00.000000+02:00"},
      {"2025-03-30T10:00+01", "2025-03-30T09:00:00.000Z", "2025-03-30T11:00:00.000000+02:00"},
      {"  2025-07-01 08:15  ", "2025-07-01T06:15:00.000Z", "2025-07-01T08:15:00.000000+02:00"},
      {"20250115T101520", "2025-01-15T09:15:20.000Z", "2025-01-15T10:15:20.000000+01:00"},
      {"20250115", "2025-01-14T23:00:00.000Z", "2025-01-15T00:00:00.000000+01:00"},
      {"2025-01-15T10:15:20.1234567Z", "2025-01-15T10:15:20.123Z", "2025-01-15T11:15:20.123456+01:00"},
      {"2025-01-15T10:15:20,5", "2025-01-15T09:15:20.500Z", "2025-01-15T10:15:20.500000+01:00"},
      {"1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59.999Z", "1970-01-01T00:59:59.999000+01:00"},
      // Wall-clock times in the daylight-saving gap and overlap (see AppTime).
      {"2025-03-30T02:30:00", "2025-03-30T01:30:00.000Z", "2025-03-30T03:30:00.000000+02:00"},
      {"2025-10-26T02:30:00", "2025-10-26T00:30:00.000Z", "2025-10-26T02:30:00.000000+02:00"},
      // With an offset the instant is exact, also inside the overlap.
      {"2025-10-26T02:30:00+01:00", "2025-10-26T01:30:00.000Z", "2025-10-26T02:30:00.000000+01:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ZoneTime t = AppTime::parse(QString::fromUtf8(c.text));
    EXPECT_EQ(utc(t), QString::fromLatin1(c.expectedUtc));
    EXPECT_EQ(t.toIso8601(), QString::fromLatin1(c.expectedZurich));
    // tryParse accepts exactly what parse accepts here.
    ASSERT_TRUE(AppTime::tryParse(QString::fromUtf8(c.text)).has_value());
  }
}

TEST(AppTime, RejectsTextThatIsNoDateTime) {
  // Refused: other date orders, empty or blank text, unpadded fields, impossible days such as 30
  // February or 29 February 2025, month 0 or 13, hour 24, minute 60, second 61, an offset after a
  // bare date, a 24-hour offset and trailing characters.
  const char* const cases[] = {"31.12.2025",
                               "",
                               "   ",
                               "abc",
                               "2025-3-30",
                               "2025-02-30",
                               "2025-02-29",
                               "2025-13-01",
                               "2025-00-10",
                               "2025-03-30T24:00:00",
                               "2025-03-30T10:60",
                               "2025-03-30T10:00:61",
                               "2025-03-30+01:00",
                               "2025-03-30T10:00:00+24:00",
                               "2025-03-30T10:00:00X",
                               "2025-03-30T10:00:00 +01:00 x"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(AppTime::parse(QString::fromUtf8(text)), FormatException);
    EXPECT_FALSE(AppTime::tryParse(QString::fromUtf8(text)).has_value());
  }
  // 29 February is valid in a leap year, so the 2025 case fails on the year alone.
  EXPECT_TRUE(AppTime::tryParse(QStringLiteral("2024-02-29")).has_value());
}

TEST(AppTime, OffsetsMatchTheTimeZoneDatabaseFrom1890To2210) {
  // The conversion keeps its own table of the zone's transitions; it must agree with QTimeZone
  // everywhere, including around every transition.
  const QTimeZone zurich("Europe/Zurich");
  const int64_t from = QDateTime(QDate(1890, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
  const int64_t to = QDateTime(QDate(2210, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
  // The offset is constant between two transitions: the expected value comes from the zone's list
  // of transitions instead of asking QTimeZone at every sample (a quarter of a million of them).
  // transitions() ends with the zone's table (2037); beyond it the zone's rule is asked directly,
  // at a coarser step.
  const auto all = zurich.transitions(QDateTime::fromSecsSinceEpoch(from, Qt::UTC),
                                      QDateTime::fromSecsSinceEpoch(to, Qt::UTC));
  // transitions() comes in time order, which upper_bound below relies on.
  std::vector<std::pair<int64_t, int>> changes;
  for (const auto& transition : all) changes.emplace_back(transition.atUtc.toSecsSinceEpoch(), transition.offsetFromUtc);
  ASSERT_FALSE(changes.empty());
  // Past the last listed transition the expected offset is asked of QTimeZone at each sample.
  const int64_t tableEnd = changes.back().first;
  // The offset in force before the first listed transition.
  const int before = zurich.offsetFromUtc(QDateTime::fromSecsSinceEpoch(from, Qt::UTC));
  const auto offsetAt = [&](int64_t s) {
    // Pairing s with INT_MAX makes a transition at exactly s count as already in force:
    // upper_bound finds the first change strictly later, and the one before it applies.
    auto next = std::upper_bound(changes.begin(), changes.end(), std::make_pair(s, INT_MAX));
    return next == changes.begin() ? before : std::prev(next)->second;
  };
  // Stops after five mismatches so a wrong table does not flood the output.
  int mismatches = 0;
  // A step of 11 h 20 min 34 s (40834 s) divides no day evenly, so successive samples drift
  // through every time of day; past the table the step grows to 79 h 20 min 34 s.
  for (int64_t s = from; s < to && mismatches < 5; s += s < tableEnd ? 11 * 3600 + 1234 : 79 * 3600 + 1234) {
    const int expected =
        s < tableEnd ? offsetAt(s) : zurich.offsetFromUtc(QDateTime::fromSecsSinceEpoch(s, Qt::UTC));
    // Seconds are scaled to microseconds, the unit fromMicrosecondsSinceEpoch takes.
    const int actual = AppTime::fromMicrosecondsSinceEpoch(s * 1'000'000).offsetFromUtcSeconds();
    if (expected != actual) {
      ++mismatches;
      ADD_FAILURE() << "offset at " << s << ": " << actual << " instead of " << expected;
    }
  }
  // A second pass checks one second before, at and after each transition from 1940 to 2100, which
  // the coarse sampling can step over.
  const auto transitions = zurich.transitions(QDateTime(QDate(1940, 1, 1), QTime(0, 0), Qt::UTC),
                                              QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
  // Guards against a transition list so short that the loop would check next to nothing.
  ASSERT_GT(transitions.size(), 100);
  for (const auto& transition : transitions) {
    const int64_t at = transition.atUtc.toSecsSinceEpoch();
    for (const int64_t s : {at - 1, at, at + 1}) {
      EXPECT_EQ(AppTime::fromMicrosecondsSinceEpoch(s * 1'000'000).offsetFromUtcSeconds(),
                zurich.offsetFromUtc(QDateTime::fromSecsSinceEpoch(s, Qt::UTC)))
          << "around " << transition.atUtc.toString(Qt::ISODate).toStdString();
    }
  }
}

TEST(AppTime, WallClockFieldsRoundTripForEveryHourOfAYear) {
  for (int day = 0; day < 365; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      // Arguments are year, month, day, hour, minute, second, millisecond and microsecond; days
      // past 31 roll into later months.
      const ZoneTime t = AppTime::dateTime(2025, 1, 1 + day, hour, 17, 5, 250, 9);
      // 02:00 to 02:59 on 30 March read back as 03:xx, so they are left out.
      const bool inGap = t.month() == 3 && t.day() == 30 && hour == 2;
      if (inGap) continue;
      ASSERT_EQ(t.hour(), hour) << t;
      ASSERT_EQ(t.minute(), 17);
      ASSERT_EQ(t.second(), 5);
      ASSERT_EQ(t.millisecond(), 250);
      ASSERT_EQ(t.microsecond(), 9);
      // 2025 is no leap year, so 365 days end exactly on 31 December.
      ASSERT_EQ(t.date(), QDate(2025, 1, 1).addDays(day));
    }
  }
}

TEST(AppTime, DaylightSavingGapMovesForwardAndOverlapTakesTheEarlierInstant) {
  // Gap: 02:00 to 02:59 do not exist on 2025-03-30; read with winter offset = one hour later.
  const ZoneTime gap = AppTime::dateTime(2025, 3, 30, 2, 30);
  // At the winter offset 02:30 is 01:30 UTC, which summer time shows as 03:30.
  EXPECT_EQ(utc(gap), "2025-03-30T01:30:00.000Z");
  EXPECT_EQ(gap.hour(), 3);
  EXPECT_EQ(gap.offsetFromUtcSeconds(), 7200);
  // 02:00 and 03:00 below map to the same instant, 01:00 UTC; 01:59 before the gap is ordinary
  // winter time.
  EXPECT_EQ(utc(AppTime::dateTime(2025, 3, 30, 2, 0)), "2025-03-30T01:00:00.000Z");
  EXPECT_EQ(utc(AppTime::dateTime(2025, 3, 30, 1, 59)), "2025-03-30T00:59:00.000Z");
  EXPECT_EQ(utc(AppTime::dateTime(2025, 3, 30, 3, 0)), "2025-03-30T01:00:00.000Z");

  // Overlap: 02:00 to 02:59 occur twice on 2025-10-26; the summer-time one comes first.
  const ZoneTime overlap = AppTime::dateTime(2025, 10, 26, 2, 30);
  // The earlier reading, with +02:00, is 00:30 UTC.
  EXPECT_EQ(utc(overlap), "2025-10-26T00:30:00.000Z");
  EXPECT_EQ(overlap.offsetFromUtcSeconds(), 7200);
  // One elapsed hour later the wall clock shows 02:30 again, now with +01:00.
  const ZoneTime later = overlap + hours(1);
  EXPECT_EQ(later.hour(), 2);
  EXPECT_EQ(later.minute(), 30);
  EXPECT_EQ(later.offsetFromUtcSeconds(), 3600);
  // 03:00 comes after the overlap and is unambiguous: +01:00, which is 02:00 UTC.
  EXPECT_EQ(utc(AppTime::dateTime(2025, 10, 26, 3, 0)), "2025-10-26T02:00:00.000Z");
}

TEST(AppTime, DateTimeRollsOverFieldsOutOfRange) {
  struct Case {
    int fields[5];  // year, month, day, hour, minute
    const char* expected;
  };
  // Fields that overflow carry into the next larger one and zero or negative ones borrow: day 0 of
  // March is the last day of February (28 or 29), month 0 is December of the year before, hour −1
  // is 23:00 the day before, and 1440 minutes add a whole day.
  const Case cases[] = {
      {{2025, 1, 32, 0, 0}, "2025-02-01T00:00:00.000000+01:00"},
      {{2025, 1, 1, 10, 60}, "2025-01-01T11:00:00.000000+01:00"},
      {{2025, 13, 1, 0, 0}, "2026-01-01T00:00:00.000000+01:00"},
      {{2025, 0, 1, 0, 0}, "2024-12-01T00:00:00.000000+01:00"},
      {{2025, 3, 0, 0, 0}, "2025-02-28T00:00:00.000000+01:00"},
      {{2024, 3, 0, 0, 0}, "2024-02-29T00:00:00.000000+01:00"},
      {{2025, 1, 1, -1, 0}, "2024-12-31T23:00:00.000000+01:00"},
      {{2025, 12, 31, 23, 24 * 60}, "2026-01-01T23:00:00.000000+01:00"},
  };
  for (const auto& c : cases) {
    const auto& f = c.fields;
    EXPECT_EQ(AppTime::dateTime(f[0], f[1], f[2], f[3], f[4]).toIso8601(), QString::fromLatin1(c.expected))
        << f[0] << "-" << f[1] << "-" << f[2] << " " << f[3] << ":" << f[4];
  }
  // A year this far out is refused with ArgumentError, not rolled over.
  EXPECT_THROW(AppTime::dateTime(1'000'000), ArgumentError);
}

TEST(AppTime, TakesInstantsAndWallClockFromOtherZones) {
  const QDateTime auckland(QDate(2025, 6, 1), QTime(9, 0), QTimeZone("Pacific/Auckland"));
  // Same instant: 09:00 NZST (+12) is 21:00 UTC the day before, 23:00 in Zurich.
  EXPECT_EQ(AppTime::inAppZone(auckland).toIso8601(), "2025-05-31T23:00:00.000000+02:00");
  // Same wall clock: 09:00 in Zurich.
  EXPECT_EQ(AppTime::fromWallClock(auckland).toIso8601(), "2025-06-01T09:00:00.000000+02:00");
  // A local-time QDateTime keeps its fields too, whatever the machine zone.
  EXPECT_EQ(AppTime::fromWallClock(QDateTime(QDate(2025, 6, 1), QTime(9, 0), Qt::LocalTime)).hour(), 9);
  // An invalid QDateTime has no instant and is refused.
  EXPECT_THROW(AppTime::inAppZone(QDateTime()), ArgumentError);
}

TEST(AppTime, NowComesFromTheInstalledClock) {
  // The moment Zurich switches to summer time.
  platform::FakeClock clock(QDateTime(QDate(2025, 3, 30), QTime(0, 59, 59), Qt::UTC));
  // From here now() and utcNow() read this clock; nullptr below goes back to the system clock.
  AppTime::setClock(&clock);
  EXPECT_EQ(AppTime::now().toIso8601(), "2025-03-30T01:59:59.000000+01:00");
  // One second later is 01:00 UTC, the change itself, so Zurich jumps from 01:59:59 to 03:00.
  clock.advance(1000);
  EXPECT_EQ(AppTime::now().toIso8601(), "2025-03-30T03:00:00.000000+02:00");
  EXPECT_EQ(AppTime::utcNow(), QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC));
  EXPECT_EQ(AppTime::utcNow().timeSpec(), Qt::UTC);
  AppTime::setClock(nullptr);
  // Back on the system clock, now() must lie within 5 s of real time.
  EXPECT_LT(std::llabs(AppTime::now().millisecondsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()), 5000);
}

TEST(AppTime, ProtoMillisAndTimestamps) {
  EXPECT_FALSE(AppTime::fromProtoMillis(std::nullopt).has_value());
  EXPECT_EQ(AppTime::fromProtoMillis(-1)->toIso8601(), "1970-01-01T00:59:59.999000+01:00");
  const ZoneTime t = AppTime::parse("2025-03-30T10:00:00.123456");
  // 10:00 +02:00 is 08:00 UTC: 20177 days × 86400 s + 28800 s = 1 743 321 600 s, then 123 ms; the
  // remaining 456 µs are dropped, as the round trip below shows.
  EXPECT_EQ(AppTime::toProtoMillis(t), 1'743'321'600'123);
  EXPECT_EQ(AppTime::fromMillisecondsSinceEpoch(AppTime::toProtoMillis(t)).microsecond(), 0);

  EXPECT_FALSE(AppTime::toProtoTimestamp(std::nullopt).has_value());
  const auto timestamp = AppTime::toProtoTimestamp(t);
  ASSERT_TRUE(timestamp);
  EXPECT_EQ(timestamp->seconds(), 1'743'321'600);
  // 123 456 µs become 123 456 000 ns.
  EXPECT_EQ(timestamp->nanos(), 123'456'000);
  // Before the epoch the nanoseconds stay positive, as a Timestamp requires.
  const auto before = AppTime::toProtoTimestamp(AppTime::fromMicrosecondsSinceEpoch(-1));
  EXPECT_EQ(before->seconds(), -1);
  EXPECT_EQ(before->nanos(), 999'999'000);
}

TEST(AppTime, ProtoDurationsKeepOneSignAndTruncateTowardZero) {
  struct Case {
    int64_t micros;
    int64_t seconds;
    int32_t nanos;
  };
  // Seconds and nanos share the duration's sign and are truncated toward zero: −1.5 s is −1 s and
  // −500 000 000 ns, −1 µs is 0 s and −1000 ns.
  const Case cases[] = {{0, 0, 0},
                        {1'500'000, 1, 500'000'000},
                        {-1'500'000, -1, -500'000'000},
                        {-1, 0, -1000},
                        {90 * 60 * 1'000'000LL, 5400, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.micros);
    const auto d = AppTime::toProtoDuration(microseconds(c.micros));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->seconds(), c.seconds);
    EXPECT_EQ(d->nanos(), c.nanos);
    EXPECT_EQ(AppTime::fromProtoDuration(*d), microseconds(c.micros));
  }
  EXPECT_FALSE(AppTime::toProtoDuration(std::nullopt).has_value());
  google::protobuf::Duration fine;
  fine.set_seconds(-2);
  fine.set_nanos(-1999);
  // −2 s and −1999 ns make −2 000 001.999 µs, truncated toward zero to −2 000 001 µs.
  EXPECT_EQ(AppTime::fromProtoDuration(fine), microseconds(-2'000'001));
}

TEST(AppTime, ProtoDurationsBeyondTheSupportedRangeAreRefused) {
  // 100 million days in seconds; the bound is accepted on both sides.
  constexpr int64_t kMaxSeconds = int64_t{100'000'000} * 86'400;
  google::protobuf::Duration duration;
  duration.set_seconds(kMaxSeconds);
  EXPECT_EQ(AppTime::fromProtoDuration(duration), seconds(kMaxSeconds));
  duration.set_seconds(-kMaxSeconds);
  EXPECT_EQ(AppTime::fromProtoDuration(duration), seconds(-kMaxSeconds));
  // Beyond it the microseconds would wrap around (or not even fit a 64-bit count).
  for (const int64_t wire : {kMaxSeconds + 1, -kMaxSeconds - 1, int64_t{1} << 62,
                             std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
    SCOPED_TRACE(wire);
    duration.set_seconds(wire);
    // Every value past the bound throws ArgumentError, up to the int64 extremes.
    EXPECT_THROW(AppTime::fromProtoDuration(duration), ArgumentError);
  }
}

TEST(AppTime, RoundsDurationsAndTimesToIntervals) {
  // The cases fit dropping the seconds and rounding whole minutes to the nearest multiple: 7 min
  // 59 s counts as 7 min and goes down to 0, 8 min goes up to 15, and 142 min (9.47 steps) become
  // 2 h 15 min.
  EXPECT_EQ(AppTime::roundDurationNearest(minutes(7) + seconds(59), 15), minutes(0));
  EXPECT_EQ(AppTime::roundDurationNearest(minutes(8), 15), minutes(15));
  EXPECT_EQ(AppTime::roundDurationNearest(-(minutes(8) + seconds(30)), 15), minutes(-15));
  EXPECT_EQ(AppTime::roundDurationNearest(hours(2) + minutes(22), 15), hours(2) + minutes(15));

  // The same rule on a time of day: minute 52 (3.47 steps) gives 10:45, minute 53 (3.53) gives
  // 11:00.
  EXPECT_EQ(AppTime::roundToNearestInterval(AppTime::dateTime(2025, 5, 5, 10, 52, 59, 999), 15).toIso8601(),
            "2025-05-05T10:45:00.000000+02:00");
  EXPECT_EQ(AppTime::roundToNearestInterval(AppTime::dateTime(2025, 5, 5, 10, 53, 1), 15).toIso8601(),
            "2025-05-05T11:00:00.000000+02:00");
  // Rounding up can carry into the next day and year.
  EXPECT_EQ(AppTime::roundToNearestInterval(AppTime::dateTime(2025, 12, 31, 23, 55), 10).toIso8601(),
            "2026-01-01T00:00:00.000000+01:00");

  for (const int interval : {0, -5}) {
    try {
      AppTime::roundDurationNearest(minutes(5), interval);
      ADD_FAILURE() << "no error for interval " << interval;
    } catch (const ArgumentError& e) {
      // The error names the parameter and the rule it broke.
      EXPECT_EQ(e.name(), "intervalMinutes");
      EXPECT_EQ(e.message(), "must be greater than zero");
    }
    // The time is a valid one; the interval alone makes the call fail.
    EXPECT_THROW(AppTime::roundToNearestInterval(AppTime::now(), interval), ArgumentError);
  }
}

TEST(AppTime, FormatsHours) {
  struct Case {
    double hours;
    bool withUnit;
    const char* expected;
  };
  // Hours are rounded to whole minutes: 1.999 h is 119.94 min and prints 2:00, and 1/120 h is half
  // a minute, which rounds up to 0:01. Negative zero prints without a sign, hours do not wrap at
  // 24 (37:30), and with units a zero part is left out (2h, 45min, 0min) and minutes are not
  // padded (7h 5min).
  const Case cases[] = {
      {0, false, "0:00"},
      {0, true, "0min"},
      {-0.0, false, "0:00"},
      {1.999, false, "2:00"},
      {7 + 5 / 60.0, false, "7:05"},
      {37.5, false, "37:30"},
      {-1.5, false, "-1:30"},
      {-1.5, true, "-1h 30min"},
      {2, true, "2h"},
      {0.75, true, "45min"},
      {7 + 5 / 60.0, true, "7h 5min"},
      {1 / 120.0, false, "0:01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppTime::doubleHoursToFormatted(c.hours, c.withUnit), QString::fromLatin1(c.expected))
        << c.hours << (c.withUnit ? " with unit" : "");
  }
  EXPECT_EQ(AppTime::doubleHoursToDuration(0.5 / 60), minutes(1));  // half a minute rounds away from zero
  // The negative half minute rounds away from zero as well, to −1 min.
  EXPECT_EQ(AppTime::doubleHoursToDuration(-0.5 / 60), minutes(-1));
}

TEST(AppTime, NonFiniteHoursAreRejected) {
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(AppTime::doubleHoursToDuration(bad), ArgumentError);
    EXPECT_THROW(AppTime::doubleHoursToFormatted(bad), ArgumentError);
    EXPECT_THROW(AppTime::convertDoubleToTimeOfDay(bad), ArgumentError);
  }
  // Finite but too large for a duration, so it is refused as well.
  EXPECT_THROW(AppTime::doubleHoursToDuration(1e300), ArgumentError);
}

TEST(AppTime, ConvertsBetweenHoursDurationsAndTimesOfDay) {
  struct HoursCase {
    std::optional<double> hours;
    TimeOfDay expected;
  };
  // Hours become a time of day rounded to the minute and held at 23:59: 23.999 h would round to
  // 24:00 and 24.5 h lies past the day; nullopt gives midnight.
  const HoursCase hoursCases[] = {{std::nullopt, {0, 0}}, {7.25, {7, 15}},  {1.999, {2, 0}},
                                  {23.999, {23, 59}},     {24.5, {23, 59}}, {0.0, {0, 0}}};
  for (const auto& c : hoursCases) {
    EXPECT_EQ(AppTime::convertDoubleToTimeOfDay(c.hours), c.expected) << c.hours.value_or(-1);
  }
  EXPECT_EQ(AppTime::convertDurationToTimeOfDay(std::nullopt), (TimeOfDay{0, 0}));
  // A duration is not held within the day: 25 hours stay 25:00, and seconds are dropped, so 90 min
  // 59 s is 1:30.
  EXPECT_EQ(AppTime::convertDurationToTimeOfDay(hours(25)), (TimeOfDay{25, 0}));
  EXPECT_EQ(AppTime::convertDurationToTimeOfDay(minutes(90) + seconds(59)), (TimeOfDay{1, 30}));
  // 7 × 60 + 45 = 465 minutes.
  EXPECT_EQ(AppTime::timeOfDayToDuration({7, 45}), minutes(465));
}

TEST(AppTime, CombinesDayAndTimeOfDayAsZurichWallClock) {
  const ZoneTime day = AppTime::parse("2025-03-29T23:30:00Z");  // 30 March 00:30 in Zurich
  // The day is taken as its Zurich date, 30 March, before the wall clock is set, so the result has
  // the summer offset.
  EXPECT_EQ(AppTime::combineDateAndTime(day, {9, 15}).toIso8601(), "2025-03-30T09:15:00.000000+02:00");
  // 02:30 on 30 March lies in the gap and moves forward to 03:30.
  EXPECT_EQ(AppTime::combineDateAndTime(day, {2, 30}).toIso8601(), "2025-03-30T03:30:00.000000+02:00");
  EXPECT_EQ(AppTime::combineDateAndTime(QDate(2025, 12, 24), {18, 0}).toIso8601(),
            "2025-12-24T18:00:00.000000+01:00");
  const ZoneTime time = AppTime::dateTime(2020, 1, 1, 16, 45, 33, 123);
  // Only hour and minute come from time; its seconds, milliseconds and date are dropped.
  EXPECT_EQ(AppTime::combineDateAndTimeFromDate(day, time).toIso8601(), "2025-03-30T16:45:00.000000+02:00");
}

}  // namespace
}  // namespace velmora
