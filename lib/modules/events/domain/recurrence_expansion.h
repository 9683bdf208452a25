#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/utils/zone_time.h"
#include "modules/events/models/appointment_model.h"

namespace velmora {

// Wall-clock values: the zone time's year, month, day and time of day written into a UTC instant,
// as microseconds since the epoch. Series are expanded on these, so an occurrence keeps its
// wall-clock time across a daylight-saving change.
struct WallClock {
  static int64_t of(const ZoneTime& time);
  // The wall-clock value read back as Zurich time (a time in the spring gap moves forward).
  static ZoneTime toZone(int64_t wallMicros);
};

// A rule text longer than this is refused as invalid. Real rules are a few dozen characters; even
// one that lists every day of the year by number stays under 2,000.
inline constexpr qsizetype kMaxRecurrenceRuleLength = 4096;

// At most this many occurrences of one series in one window. The widest window a screen expands
// is the month view's six weeks: a daily series there has 42 occurrences, one that repeats a few
// times a day about a hundred. More than that can't be read in a calendar anyway, and a series
// repeating every second or minute would otherwise fill the view and memory with thousands of
// tiles. The dashboard's list of coming appointments takes at most as many per series.
inline constexpr int kMaxOccurrencesPerSeries = 100;

// Full iCalendar (RFC 5545) recurrence rules through libical, for the calendar and the
// double-booking check.
class RecurrenceExpansion {
 public:
  // Whether the rule text is too long to be a rule (see kMaxRecurrenceRuleLength). The first time a
  // given over-long rule is seen it is logged.
  static bool refusedForLength(const QString& rule);

  // The rule text as the engine is given it: blanks and empty parts removed, an "RRULE:" prefix
  // dropped, keys and values upper-cased; an INTERVAL that is not a positive integer and a COUNT
  // that is not an integer are dropped (they behave as INTERVAL=1 and no COUNT).
  static QString cleanRule(const QString& rule);

  // The occurrence starts (wall-clock values) of the series that starts at `seriesStart` and
  // follows `rule`, from `from` to `to` inclusive, ascending, at most `limit` of them. None when
  // the engine refuses the rule (no FREQ, a syntax error, a COUNT below 1, a text longer than
  // kMaxRecurrenceRuleLength). `skipAhead` lets the engine start near `from`
  // instead of at the series start where the rule allows it, and `plainRules` expands plain daily,
  // weekly and monthly rules without the engine (same result, faster).
  static std::optional<std::vector<int64_t>> expand(const QString& rule, int64_t seriesStart, int64_t from,
                                                    int64_t to, bool skipAhead = true, bool plainRules = true,
                                                    int limit = kMaxOccurrencesPerSeries);

  // A rule read for one series start: what the expansion of every window of the series shares
  // (the parsed rule, its bounds, and where a long walk of the engine found nothing more). Reading
  // the text again for each page costs more than a page's occurrences.
  class PreparedRule;
  static std::shared_ptr<const PreparedRule> prepare(const QString& rule, int64_t seriesStart);
  // Whether the prepared rule yields nothing from `wallFrom` on, known without expanding it (its
  // UNTIL lies before, or its days never come). A refused rule is not ended: its appointment
  // stands alone.
  static bool endsBefore(const PreparedRule& rule, int64_t wallFrom);
  // What expand gives for the rule and series start it was prepared with.
  static std::optional<std::vector<int64_t>> expand(const PreparedRule& rule, int64_t from, int64_t to,
                                                    bool skipAhead = true, bool plainRules = true,
                                                    int limit = kMaxOccurrencesPerSeries);

  struct Occurrence {
    ZoneTime start;
    ZoneTime end;
    bool operator==(const Occurrence&) const = default;
  };

  // An appointment's series as every window expands it: its rule prepared (none without a rule)
  // and its exception days.
  struct PreparedSeries {
    std::shared_ptr<const PreparedRule> rule;
    std::vector<int64_t> exceptionDays;  // wall-clock starts of the days
  };
  static PreparedSeries prepareSeries(const AppointmentModel& appointment);
  // What occurrences gives, for the appointment the series was prepared from.
  static std::vector<Occurrence> occurrences(const AppointmentModel& appointment, const PreparedSeries& series,
                                             int64_t from, int64_t to);
  // The same occurrences as instants (microseconds since the epoch): a page of thousands reads the
  // zone's offset once where the clocks do not change over the page, and makes zone times only of
  // what it draws.
  struct OccurrenceInstants {
    int64_t start;
    int64_t end;
    bool operator==(const OccurrenceInstants&) const = default;
  };
  static std::vector<OccurrenceInstants> occurrenceInstants(const AppointmentModel& appointment,
                                                            const PreparedSeries& series, int64_t from, int64_t to);

  // The occurrences of an appointment whose start lies in [from, to] as wall-clock values (at most
  // kMaxOccurrencesPerSeries of them, the first ones). A
  // series skips the days of its exception dates (compared by calendar day); each occurrence
  // keeps the wall-clock length of the base appointment. An appointment without a rule, or
  // whose rule is refused, is its own period (when it starts in the window).
  static std::vector<Occurrence> occurrences(const AppointmentModel& appointment, int64_t from, int64_t to);
};

}  // namespace velmora
