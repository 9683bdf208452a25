/*
 * Decides whether a requested room booking collides with the tenant's existing appointments in
 * that room. BookingPeriod::of turns a start, an end and the all-day flag into a half-open period,
 * and overlaps compares two such periods. hasRoomBookingConflict checks single appointments
 * directly and hands each series to seriesConflicts. seriesConflicts expands the series rule only
 * over a window around the request and tests each occurrence that does not fall on an exception
 * day.
 */
#include "modules/events/domain/room_booking_conflict.h"

#include <algorithm>

#include "core/utils/app_date.h"
#include "core/utils/civil_calendar.h"
#include "modules/events/domain/recurrence_expansion.h"

namespace velmora {

BookingPeriod BookingPeriod::of(const ZoneTime& start, const ZoneTime& end, bool fullDay) {
  if (!fullDay) return {start, end};
  // An all-day period covers whole days: a start at 10:00 and an end at 11:00 on the same day
  // become that day's 00:00 to the next day's 00:00.
  return {AppDate::dateOnly(start), AppDate::addDays(AppDate::dateOnly(end), 1)};
}

// Example: [10:00, 10:00) lies inside [10:00, 11:00) and so overlaps it. [09:00, 10:00) and
// [10:00, 11:00) only touch, because 10:00 < 10:00 fails.
bool BookingPeriod::overlaps(const BookingPeriod& b) const {
  const bool aZero = start == end;
  const bool bZero = b.start == b.end;
  if (aZero && bZero) return start == b.start;
  if (aZero) return b.start <= start && start < b.end;
  if (bZero) return start <= b.start && b.start < end;
  return start < b.end && b.start < end;
}

namespace {

bool seriesConflicts(const BookingPeriod& requested, const AppointmentModel& series) {
  const BookingPeriod base = BookingPeriod::of(series.start, series.end, series.fullDay);
  const int64_t seriesStart = WallClock::of(series.start);
  const int64_t length = WallClock::of(series.end) - seriesStart;
  // The window starts earlier by the base period's length plus one more day. This way an
  // occurrence that starts before the request but still runs into it is expanded too.
  const int64_t from = WallClock::of(requested.start) - (base.end - base.start).count() - civil::kMicrosPerDay;
  const int64_t to = WallClock::of(requested.end) + civil::kMicrosPerDay;
  if (seriesStart > to) return false;  // a series has no occurrence before its start
  const auto starts = RecurrenceExpansion::expand(*series.recurrencePattern, seriesStart, from, to);
  if (!starts) return requested.overlaps(base);  // a rule the engine refuses: the base period
  std::vector<int64_t> exceptionDays;
  for (const ZoneTime& date : series.exceptionDates())
    exceptionDays.push_back(civil::floorDiv(WallClock::of(date), civil::kMicrosPerDay));
  for (int64_t occurrence : *starts) {
    // Occurrences and exception dates are compared by day number. floorDiv keeps times before the
    // epoch on their own day instead of rounding them towards zero.
    const int64_t day = civil::floorDiv(occurrence, civil::kMicrosPerDay);
    if (std::find(exceptionDays.begin(), exceptionDays.end(), day) != exceptionDays.end()) continue;
    const BookingPeriod period = BookingPeriod::of(WallClock::toZone(occurrence),
                                                   WallClock::toZone(occurrence + length), series.fullDay);
    if (requested.overlaps(period)) return true;
  }
  return false;
}

}  // namespace

bool hasRoomBookingConflict(const BookingRequest& request, const std::vector<AppointmentModel>& appointments) {
  const BookingPeriod requested = BookingPeriod::of(request.start, request.end, request.fullDay);
  for (const AppointmentModel& appointment : appointments) {
    if (appointment.tenantId != request.tenantId || appointment.roomId != request.roomId) continue;
    if (!appointment.hasRecurrenceRule()) {
      if (requested.overlaps(BookingPeriod::of(appointment.start, appointment.end, appointment.fullDay))) return true;
      continue;
    }
    if (seriesConflicts(requested, appointment)) return true;
  }
  return false;
}

bool isValidAppointmentPeriod(const ZoneTime& start, const ZoneTime& end) { return !(end < start); }

}  // namespace velmora
