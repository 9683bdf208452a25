// Series a server may send that no person would enter: rules repeating every second, a COUNT of a
// billion, an UNTIL in the year 9999, a rule of a megabyte, nonsense BYSETPOS. The expansion stays
// inside the window asked for and below the cap of occurrences per series; an over-long rule is
// refused (the appointment stands for itself) and logged once.
#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <map>

#include "core/logging/app_logger.h"
#include "core/utils/app_time.h"
#include "modules/events/domain/event_calendar_items.h"
#include "modules/events/domain/occurrences.h"
#include "modules/events/domain/recurrence_expansion.h"

namespace velmora {
namespace {

ZoneTime boundZ(const char* text) { return AppTime::parse(QString::fromLatin1(text)); }
int64_t boundWall(const char* text) { return WallClock::of(boundZ(text)); }

std::string boundWallText(int64_t wall) {
  return QDateTime::fromMSecsSinceEpoch(wall / 1000, Qt::UTC)
      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
      .toStdString();
}

std::vector<std::string> boundTexts(const std::vector<ZoneTime>& times) {
  std::vector<std::string> out;
  for (const ZoneTime& t : times) out.push_back(t.toIso8601().left(16).toStdString());
  return out;
}

// A rule of about a megabyte that the engine would otherwise read (a month day listed over and
// over); `variant` makes the text one of its own.
QString megabyteRule(int variant) {
  return QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=") + QStringLiteral("1,").repeated(500'000 + variant) +
         QStringLiteral("1");
}

AppointmentModel boundSeries(int64_t id, const char* start, const QString& rule) {
  AppointmentModel a;
  a.id = id;
  a.name = QStringLiteral("Serie %1").arg(id);
  a.start = boundZ(start);
  a.end = a.start + std::chrono::minutes(30);
  a.recurrencePattern = rule;
  return a;
}

struct HostileCase {
  const char* name;
  const char* rule;
  const char* seriesStart;
  size_t expectedCount;        // in the week of 1 to 7 February 2027
  const char* expectedFirst;   // "" when none is expected
};

TEST(EventsRecurrenceBounds, HostileRulesStayInsideTheWindowAndUnderTheCap) {
  const int64_t from = boundWall("2027-02-01T00:00");
  const int64_t to = boundWall("2027-02-07T23:59");
  const size_t cap = static_cast<size_t>(kMaxOccurrencesPerSeries);
  const std::vector<HostileCase> cases = {
      {"every second", "FREQ=SECONDLY", "2020-01-06T09:00", cap, "2027-02-01T00:00:00"},
      {"every second, a billion times", "FREQ=SECONDLY;COUNT=1000000000", "2027-01-31T09:00", cap,
       "2027-02-01T00:00:00"},
      {"every minute until the year 9999", "FREQ=MINUTELY;UNTIL=99991231T235959Z", "2026-12-01T08:00", cap,
       "2027-02-01T00:00:00"},
      {"daily a billion times since 1900", "FREQ=DAILY;COUNT=1000000000", "1900-01-01T10:00", 7,
       "2027-02-01T10:00:00"},
      {"hourly a billion times", "FREQ=HOURLY;COUNT=1000000000", "2001-01-01T00:30", cap,
       "2027-02-01T00:30:00"},
      // Skipped steps come off the COUNT: minutes 60 to 89 of a series of 90 are left.
      {"every minute, ninety times", "FREQ=MINUTELY;COUNT=90", "2027-02-01T00:00", 90, "2027-02-01T00:00:00"},
      {"every second, used up before the window", "FREQ=SECONDLY;COUNT=5", "2027-01-31T09:00", 0, ""},
      {"nonsense set positions every second", "FREQ=SECONDLY;BYSETPOS=-366,366,9999,0", "2026-01-05T09:00", 0, ""},
      {"nonsense set positions yearly", "FREQ=YEARLY;BYSETPOS=400;BYYEARDAY=1,2", "1990-01-01T09:00", 0, ""},
      {"set position on every second minute", "FREQ=MINUTELY;BYSETPOS=1,-1;BYSECOND=0,30;COUNT=1000000000",
       "2027-01-30T09:00", cap, "2027-02-01T00:00:00"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = RecurrenceExpansion::expand(QString::fromLatin1(c.rule), boundWall(c.seriesStart), from, to);
    if (!got) {
      EXPECT_EQ(c.expectedCount, 0u) << "refused";
      continue;
    }
    EXPECT_EQ(got->size(), c.expectedCount);
    for (int64_t t : *got) EXPECT_TRUE(t >= from && t <= to) << boundWallText(t);
    if (!got->empty()) {
      EXPECT_EQ(boundWallText(got->front()), c.expectedFirst);
    }
  }
}

// Rules whose days never come (the 31st of February, a sixth Monday) have no occurrences, found
// without walking the engine to the end of its range; rules whose days come rarely keep theirs, the
// same from the window as from the series start.
TEST(EventsRecurrenceBounds, RulesWhoseDayNeverComesHaveNoOccurrences) {
  const int64_t start = boundWall("2025-03-10T09:30");
  const int64_t from = boundWall("2027-02-01T00:00");
  const int64_t to = boundWall("2027-03-31T23:59");
  const char* never[] = {
      "FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=2",
      "FREQ=MONTHLY;BYMONTHDAY=-31;BYMONTH=4,6,9,11",
      "FREQ=MONTHLY;BYDAY=MO;BYSETPOS=6",
      "FREQ=MONTHLY;BYDAY=1MO;BYSETPOS=2",
      "FREQ=MONTHLY;BYMONTHDAY=30,31;BYSETPOS=3",
      "FREQ=MONTHLY;BYDAY=MO;BYHOUR=9,10;BYSETPOS=9",
      "FREQ=MONTHLY;BYDAY=6TU",
      "FREQ=MONTHLY;BYSETPOS=2",  // the start's day alone each month
      "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30",
      "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=31",
      "FREQ=MINUTELY;BYMONTHDAY=31;BYMONTH=4",
      "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30",
      "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30",
  };
  for (const char* rule : never) {
    SCOPED_TRACE(rule);
    for (const bool shortcuts : {true, false}) {
      const auto got = RecurrenceExpansion::expand(QString::fromLatin1(rule), start, from, to, shortcuts, shortcuts);
      ASSERT_TRUE(got.has_value());
      EXPECT_TRUE(got->empty()) << got->size();
    }
  }
  struct Rare {
    const char* rule;
    const char* first;  // in the window from 2025 to 2045
  };
  const std::vector<Rare> rare = {
      {"FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=29", "2028-02-29T09:30:00"},
      {"FREQ=MONTHLY;BYDAY=5MO;BYMONTH=2", "2044-02-29T09:30:00"},
      {"FREQ=MONTHLY;BYDAY=MO;BYSETPOS=5", "2025-03-31T09:30:00"},
      {"FREQ=MONTHLY;BYMONTHDAY=-31", "2025-05-01T09:30:00"},
      {"FREQ=MONTHLY;BYMONTHDAY=13;BYDAY=FR", "2025-06-13T09:30:00"},
      {"FREQ=MONTHLY;INTERVAL=12;BYMONTHDAY=31", "2025-03-31T09:30:00"},
      {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO", "2044-02-29T09:30:00"},
  };
  const int64_t wideTo = boundWall("2045-12-31T23:59");
  for (const Rare& c : rare) {
    SCOPED_TRACE(c.rule);
    const QString rule = QString::fromLatin1(c.rule);
    const auto whole = RecurrenceExpansion::expand(rule, start, start, wideTo, false, false);
    ASSERT_TRUE(whole.has_value());
    ASSERT_FALSE(whole->empty());
    EXPECT_EQ(boundWallText(whole->front()), c.first);
    // A window inside the series gives the series' own occurrences there.
    const auto windowed = RecurrenceExpansion::expand(rule, start, from, wideTo);
    std::vector<int64_t> expected;
    for (int64_t t : *whole)
      if (t >= from) expected.push_back(t);
    ASSERT_TRUE(windowed.has_value());
    const size_t compared = std::min(windowed->size(), expected.size());
    EXPECT_FALSE(windowed->empty());
    EXPECT_EQ(std::vector<int64_t>(windowed->begin(), windowed->begin() + static_cast<ptrdiff_t>(compared)),
              std::vector<int64_t>(expected.begin(), expected.begin() + static_cast<ptrdiff_t>(compared)));
  }
}

TEST(EventsRecurrenceBounds, CountsTheStepsSkippedBeforeTheWindow) {
  // A series of 90 minutes from 09:00: the window from 10:00 holds its minutes 60 to 89.
  const auto got = RecurrenceExpansion::expand(QStringLiteral("FREQ=MINUTELY;COUNT=90"), boundWall("2027-02-01T09:00"),
                                               boundWall("2027-02-01T10:00"), boundWall("2027-02-01T12:00"));
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 30u);
  EXPECT_EQ(boundWallText(got->front()), "2027-02-01T10:00:00");
  EXPECT_EQ(boundWallText(got->back()), "2027-02-01T10:29:00");
}

// A rule read once serves every page of its series: whatever it learned on one window (where the
// engine's walk ran out) gives no other window a different answer than a fresh reading does.
TEST(EventsRecurrenceBounds, ARuleReadOnceAnswersEveryWindowAsAFreshReading) {
  struct Window {
    const char* from;
    const char* to;
  };
  // Far past the walk's end first, then windows inside it, then past it again; a window cut off by
  // its end before the walk ran out tells nothing about the windows after it.
  const std::vector<Window> windows = {
      {"2031-01-01T00:00", "2031-01-07T23:59"}, {"2027-02-01T00:00", "2027-02-01T00:20"},
      {"2027-02-01T00:21", "2027-02-07T23:59"}, {"2027-06-01T00:00", "2027-06-30T23:59"},
      {"2027-02-08T00:00", "2027-02-14T23:59"}, {"2035-03-01T00:00", "2035-03-31T23:59"},
      {"2027-01-20T00:00", "2027-01-20T23:59"},
  };
  struct Rule {
    const char* rule;
    const char* seriesStart;
  };
  const std::vector<Rule> rules = {
      // Walked from the start until the series is over.
      {"FREQ=MONTHLY;BYDAY=MO,TU;BYSETPOS=1;COUNT=6", "2027-01-05T09:00"},
      {"FREQ=HOURLY;BYHOUR=0,23;COUNT=40", "2027-01-31T23:00"},
      // Started near each window.
      {"FREQ=WEEKLY;BYDAY=MO;BYHOUR=9,10", "2027-01-04T09:00"},
      {"FREQ=YEARLY;BYMONTH=2,6", "2026-02-03T08:00"},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.rule);
    const QString text = QString::fromLatin1(r.rule);
    const int64_t start = boundWall(r.seriesStart);
    const auto prepared = RecurrenceExpansion::prepare(text, start);
    for (int round = 0; round < 2; ++round) {
      for (const Window& w : windows) {
        SCOPED_TRACE(w.from);
        const auto fresh = RecurrenceExpansion::expand(text, start, boundWall(w.from), boundWall(w.to));
        const auto reused = RecurrenceExpansion::expand(*prepared, boundWall(w.from), boundWall(w.to));
        ASSERT_EQ(fresh.has_value(), reused.has_value());
        if (fresh) {
          EXPECT_EQ(*reused, *fresh);
        }
      }
    }
  }
}

TEST(EventsRecurrenceBounds, AnOverLongRuleIsRefusedAndLoggedOnce) {
  struct Capture {
    std::vector<DebugLogEntry> entries;
    Capture() { AppLogger::attachDebugSink(this, [this](const DebugLogEntry& e) { entries.push_back(e); }); }
    ~Capture() { AppLogger::detachDebugSink(this); }
  } capture;
  const QString rule = megabyteRule(1);
  const int64_t start = boundWall("2027-01-01T09:00");
  EXPECT_FALSE(RecurrenceExpansion::expand(rule, start, boundWall("2027-02-01T00:00"), boundWall("2027-02-07T23:59")));
  EXPECT_FALSE(RecurrenceExpansion::expand(rule, start, boundWall("2027-02-08T00:00"), boundWall("2027-02-14T23:59")));
  // A rule right at the limit is still read (the blanks are cleaned away after the length is taken).
  QString longest = QStringLiteral("FREQ=DAILY;BYHOUR=10");
  longest += QString(kMaxRecurrenceRuleLength - longest.size(), QLatin1Char(' '));
  ASSERT_EQ(longest.size(), kMaxRecurrenceRuleLength);
  EXPECT_TRUE(RecurrenceExpansion::expand(longest, start, boundWall("2027-02-01T00:00"), boundWall("2027-02-07T23:59")));

  // The appointment stands for itself: in the calendar on its own day only, on the dashboard once.
  AppointmentModel series = boundSeries(7, "2027-02-02T09:00", rule);
  const auto items = calendarItemsBetween({series}, QDate(2027, 2, 1), QDate(2027, 2, 28));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items.front().appointment.start, series.start);
  EXPECT_EQ(boundTexts(generateOccurrences(series, boundZ("2027-02-01T00:00"), boundZ("2027-03-01T00:00"), 100)),
            std::vector<std::string>{"2027-02-02T09:00"});

  const auto logged = std::count_if(capture.entries.begin(), capture.entries.end(), [](const DebugLogEntry& e) {
    return e.message.contains(QStringLiteral("Wiederholungsregel zu lang"));
  });
  EXPECT_EQ(logged, 1);
}

TEST(EventsRecurrenceBounds, TheCalendarShowsAtMostTheCapOfASeriesBesideTheOthers) {
  std::vector<AppointmentModel> list = {
      boundSeries(1, "2020-01-06T09:00", QStringLiteral("FREQ=SECONDLY")),
      boundSeries(2, "2027-01-31T09:00", QStringLiteral("FREQ=SECONDLY;COUNT=1000000000")),
      boundSeries(3, "2026-12-01T08:00", QStringLiteral("FREQ=MINUTELY;UNTIL=99991231T235959Z")),
      boundSeries(4, "2027-02-03T12:00", megabyteRule(2)),
      boundSeries(5, "2026-01-05T09:00", QStringLiteral("FREQ=SECONDLY;BYSETPOS=-366,366,9999,0")),
      boundSeries(6, "2027-02-02T18:00", QStringLiteral("FREQ=WEEKLY")),
  };
  AppointmentModel single;
  single.id = 8;
  single.name = QStringLiteral("Chorprobe");
  single.start = boundZ("2027-02-04T19:30");
  single.end = boundZ("2027-02-04T21:00");
  list.push_back(single);

  const auto items = calendarItemsBetween(list, QDate(2027, 2, 1), QDate(2027, 2, 7));
  std::map<int64_t, int> perSeries;
  for (const CalendarItem& item : items) ++perSeries[item.appointment.id];
  // An occurrence that ended as the week began is not shown: the first of a series may be gone.
  for (int64_t id : {1, 2, 3}) {
    EXPECT_GE(perSeries[id], kMaxOccurrencesPerSeries - 1) << id;
    EXPECT_LE(perSeries[id], kMaxOccurrencesPerSeries) << id;
  }
  EXPECT_EQ(perSeries[4], 1);
  EXPECT_LE(perSeries[5], kMaxOccurrencesPerSeries);
  EXPECT_EQ(perSeries[6], 1);
  EXPECT_EQ(perSeries[8], 1);
}

TEST(EventsRecurrenceBounds, TheDashboardCountsOldOccurrencesWithoutWalkingThem) {
  struct Case {
    const char* name;
    const char* rule;
    const char* start;
    const char* windowStart;
    const char* windowEnd;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // 1 January 2025 plus 399 days is 4 February 2026, the 400th.
      {"daily, used up inside the window", "FREQ=DAILY;COUNT=400", "2025-01-01T09:00", "2026-02-01T00:00",
       "2026-02-28T00:00",
       {"2026-02-01T09:00", "2026-02-02T09:00", "2026-02-03T09:00", "2026-02-04T09:00"}},
      // One Wednesday in the first week, then two days a week: the 100th is Monday 15 December.
      {"weekly on two days, used up inside the window", "FREQ=WEEKLY;BYDAY=MO,WE;COUNT=100", "2025-01-01T19:00",
       "2025-12-08T00:00", "2025-12-21T00:00", {"2025-12-08T19:00", "2025-12-10T19:00", "2025-12-15T19:00"}},
      {"monthly on the 31st, the 13th", "FREQ=MONTHLY;COUNT=13", "2025-01-31T10:00", "2026-01-01T00:00",
       "2026-03-31T00:00", {"2026-01-31T10:00"}},
      {"yearly, the third", "FREQ=YEARLY;COUNT=3", "2000-06-15T10:00", "2002-01-01T00:00", "2003-12-31T00:00",
       {"2002-06-15T10:00"}},
      {"daily a billion times since 1700", "FREQ=DAILY;COUNT=1000000000", "1700-01-01T10:00",
       "2027-02-01T00:00", "2027-02-03T23:00", {"2027-02-01T10:00", "2027-02-02T10:00", "2027-02-03T10:00"}},
      {"yearly every second year since 1000", "FREQ=YEARLY;INTERVAL=2", "1000-03-01T10:00", "2026-01-01T00:00",
       "2027-12-31T00:00", {"2026-03-01T10:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppointmentModel series = boundSeries(1, c.start, QString::fromLatin1(c.rule));
    EXPECT_EQ(boundTexts(generateOccurrences(series, boundZ(c.windowStart), boundZ(c.windowEnd), 100)), c.expected);
  }
}

}  // namespace
}  // namespace velmora
