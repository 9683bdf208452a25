#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

#include "modules/events/domain/room_booking_conflict.h"
#include "platform/state/providers.h"

namespace velmora {

// Whether a room is free for a booking: true when free, false when taken. Loads the tenant's
// appointments afresh (the store is not used); throws "Room availability could not be checked"
// when they cannot be loaded.
using CheckRoomAvailability = std::function<QCoro::Task<bool>(BookingRequest)>;

extern const platform::Provider<CheckRoomAvailability> checkRoomAvailabilityProvider;

}  // namespace velmora
