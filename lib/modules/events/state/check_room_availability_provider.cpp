/*
 * Builds the room availability check. The provider reads the events repository once and returns a
 * function that hands each booking request to a free coroutine. That coroutine loads the tenant's
 * appointments and answers whether the request clashes with none of them.
 */
#include "modules/events/state/check_room_availability_provider.h"

#include <stdexcept>

#include "modules/events/data/events_repository.h"
#include "modules/events/state/events_stores.h"

namespace velmora {

namespace {

// A free coroutine: its arguments live in its own frame, whatever happens to the function object.
QCoro::Task<bool> checkAvailability(std::shared_ptr<EventsRepository> repository, BookingRequest request) {
  const auto result = co_await repository->queryStreamAppointments(request.tenantId);
  // A failed query and a success without data both throw, so a caller never takes an unanswered
  // check for a free room.
  if (result.isFailure() || !result.data()) throw std::runtime_error("Room availability could not be checked");
  co_return !hasRoomBookingConflict(request, *result.data());
}

}  // namespace

const platform::Provider<CheckRoomAvailability> checkRoomAvailabilityProvider(
    [](platform::Ref& ref) -> CheckRoomAvailability {
      const std::shared_ptr<EventsRepository> repository = ref.read(eventsRepositoryProvider);
      return [repository](BookingRequest request) { return checkAvailability(repository, std::move(request)); };
    },
    platform::ProviderOptions{.name = "checkRoomAvailabilityProvider"});

}  // namespace velmora
