#pragma once

#include <cstdint>
#include <vector>

#include "core/utils/zone_time.h"
#include "modules/events/models/appointment_model.h"

namespace velmora {

// A planned booking of a room.
struct BookingRequest {
  ZoneTime start;
  ZoneTime end;
  bool fullDay = false;
  int64_t roomId = 0;
  int64_t tenantId = 0;

  bool operator==(const BookingRequest&) const = default;
};

// A half-open period [start, end). An all-day period runs from 00:00 of its first day to 00:00 of
// the day after its last day in Zurich.
struct BookingPeriod {
  ZoneTime start;
  ZoneTime end;

  static BookingPeriod of(const ZoneTime& start, const ZoneTime& end, bool fullDay);
  // Touching periods do not overlap; a zero-length period overlaps where it lies.
  bool overlaps(const BookingPeriod& other) const;
};

// Whether the requested period overlaps a booking of the same tenant and room: single
// appointments by their period, series by each occurrence near the request (full iCalendar
// rules, exception days skipped). The first conflict decides.
bool hasRoomBookingConflict(const BookingRequest& request, const std::vector<AppointmentModel>& appointments);

// The end is not before the start (equal is valid).
bool isValidAppointmentPeriod(const ZoneTime& start, const ZoneTime& end);

}  // namespace velmora
