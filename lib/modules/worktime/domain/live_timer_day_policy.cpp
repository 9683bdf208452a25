/*
 * Converts each instant into the application zone before reading its calendar fields, so the
 * midnight and previous-day checks follow that zone's calendar rather than the instant's own zone.
 */
#include "modules/worktime/domain/live_timer_day_policy.h"

#include "core/utils/app_time.h"

namespace velmora {

ZoneTime LiveTimerDayPolicy::nextLocalMidnight(const ZoneTime& instant) {
  const ZoneTime local = AppTime::inAppZone(instant);
  return AppTime::dateTime(local.year(), local.month(), local.day() + 1);
}

bool LiveTimerDayPolicy::isFromPreviousLocalDay(const ZoneTime& instant) {
  return AppTime::inAppZone(instant).date() < AppTime::now().date();
}

}  // namespace velmora
