/*
 * Defines the per-tenant stores of buildings, rooms, room overlays and appointments, each kept
 * alive once created, along with the events repository built on the gRPC gateway. RoomNotifier
 * adds the removal of every room of one building.
 */
#include "modules/events/state/events_stores.h"

#include <algorithm>

#include "core/services/grpc/providers/grpc_client_provider.h"
#include "modules/events/data/events_repository.h"

namespace velmora {

void RoomNotifier::removeOfAddress(int64_t adrId) {
  // One change, so that a list still loading loses the building's rooms as well.
  change([adrId](std::vector<RoomModel>& rooms) {
    // Rooms are matched by adrId rather than by their own id, so removing building 7 drops every
    // room with adrId 7 in one list replacement.
    rooms.erase(std::remove_if(rooms.begin(), rooms.end(), [adrId](const RoomModel& r) { return r.adrId == adrId; }),
                rooms.end());
  });
}

const platform::NotifierProviderFamily<AddressNotifier, int64_t> addressNotifierProvider(
    platform::ProviderOptions{.name = "addressNotifierProvider", .keepAlive = true});
const platform::NotifierProviderFamily<RoomNotifier, int64_t> roomNotifierProvider(
    platform::ProviderOptions{.name = "roomNotifierProvider", .keepAlive = true});
const platform::NotifierProviderFamily<RoomOverlayNotifier, int64_t> roomOverlayNotifierProvider(
    platform::ProviderOptions{.name = "roomOverlayNotifierProvider", .keepAlive = true});
const platform::NotifierProviderFamily<AppointmentNotifier, int64_t> appointmentNotifierProvider(
    platform::ProviderOptions{.name = "appointmentNotifierProvider", .keepAlive = true});

const platform::Provider<std::shared_ptr<EventsRepository>> eventsRepositoryProvider(
    [](platform::Ref& ref) { return std::make_shared<EventsRepository>(ref.read(grpcGatewayProvider)); },
    platform::ProviderOptions{.name = "eventsRepositoryProvider", .keepAlive = true});

}  // namespace velmora
