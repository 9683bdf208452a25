#pragma once

#include <cstdint>
#include <memory>

#include "modules/events/models/address_model.h"
#include "modules/events/models/appointment_model.h"
#include "modules/events/models/room_model.h"
#include "modules/events/models/room_overlay_model.h"
#include "modules/events/state/events_list_store.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

class EventsRepository;

// The names under which the events start notes a list it could not load
// (moduleLoadFailureProvider of the events).
inline constexpr char kEventsAddressesList[] = "addresses";
inline constexpr char kEventsRoomsList[] = "rooms";
inline constexpr char kEventsRoomOverlaysList[] = "roomOverlays";
inline constexpr char kEventsAppointmentsList[] = "appointments";

// The tenant's buildings.
class AddressNotifier : public EventsListStore<AddressModel> {
 public:
  using EventsListStore::EventsListStore;
};

// The tenant's rooms of all buildings.
class RoomNotifier : public EventsListStore<RoomModel> {
 public:
  using EventsListStore::EventsListStore;
  // Removes the rooms of a building.
  void removeOfAddress(int64_t adrId);
};

// The user's room overlays; changed only by the client's own commands.
class RoomOverlayNotifier : public EventsListStore<RoomOverlayModel> {
 public:
  using EventsListStore::EventsListStore;
  void addOverlay(RoomOverlayModel overlay) { add(std::move(overlay)); }
  void updateOverlay(RoomOverlayModel overlay) { update(std::move(overlay)); }
  void removeOverlay(int64_t id) { remove(id); }
  void upsertOverlay(RoomOverlayModel overlay) { upsert(std::move(overlay)); }
};

// All appointments of the tenant (series as their base records).
class AppointmentNotifier : public EventsListStore<AppointmentModel> {
 public:
  using EventsListStore::EventsListStore;
};

// Per tenant, kept until logout.
extern const platform::NotifierProviderFamily<AddressNotifier, int64_t> addressNotifierProvider;
extern const platform::NotifierProviderFamily<RoomNotifier, int64_t> roomNotifierProvider;
extern const platform::NotifierProviderFamily<RoomOverlayNotifier, int64_t> roomOverlayNotifierProvider;
extern const platform::NotifierProviderFamily<AppointmentNotifier, int64_t> appointmentNotifierProvider;

// The events repository on the scope's gateway.
extern const platform::Provider<std::shared_ptr<EventsRepository>> eventsRepositoryProvider;

}  // namespace velmora
