/*
 * Keeps a tenant's calendar selection and the appointments it shows. build subscribes to the
 * tenant's appointment store and starts with an empty selection. Each later store change reruns
 * the filter with the stored room ids and the show-all flag. Building and single-room selections
 * both go through loadAppointmentsFromSelectedRooms. Selection and refiltering do nothing while
 * the state holds no data.
 */
#include "modules/events/state/events_main_provider.h"

#include <algorithm>

#include "modules/events/state/events_stores.h"

namespace velmora {

namespace {

// Keeps the first occurrence of each id in its original order, e.g. {3, 1, 3, 2} gives {3, 1, 2}.
std::vector<int64_t> withoutDuplicates(std::vector<int64_t> ids) {
  std::vector<int64_t> out;
  out.reserve(ids.size());
  for (int64_t id : ids)
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  return out;
}

}  // namespace

std::vector<AppointmentModel> appointmentsOfRooms(const std::vector<AppointmentModel>& all,
                                                  const std::vector<int64_t>& roomIds, bool showAll) {
  // With showAll the room list is ignored, so appointments of rooms not in it are shown as well.
  if (showAll) return all;
  std::vector<AppointmentModel> out;
  for (const AppointmentModel& appointment : all)
    if (std::find(roomIds.begin(), roomIds.end(), appointment.roomId) != roomIds.end())
      out.push_back(appointment);
  return out;
}

QCoro::Task<EventsMainState> EventsMainNotifier::build() {
  ref().listen(appointmentNotifierProvider(tenantId_),
               [this](const std::vector<AppointmentModel>*, const std::vector<AppointmentModel>& all) {
                 refilter(all);
               });
  co_return EventsMainState{};
}

void EventsMainNotifier::refilter(const std::vector<AppointmentModel>& all) {
  // Store changes can arrive after the notifier is disposed or before build has produced data;
  // both cases are skipped.
  if (!mounted()) return;
  const EventsMainState* value = state().valueOrNull();
  if (!value) return;
  setState(platform::AsyncValue<EventsMainState>::data(
      value->copyWith(appointmentsOfRooms(all, value->selectedRoomIds, value->showAllTenantAppointments))));
}

void EventsMainNotifier::loadAppointmentsFromSelectedTenant() {
  const EventsMainState* value = state().valueOrNull();
  if (!value) return;
  std::vector<int64_t> roomIds;
  for (const RoomModel& room : ref().read(roomNotifierProvider(tenantId_))) roomIds.push_back(room.id);
  const std::vector<AppointmentModel> all = ref().read(appointmentNotifierProvider(tenantId_));
  // The tenant's room ids are stored together with the show-all flag, but while the flag is set
  // they do not filter anything.
  setState(platform::AsyncValue<EventsMainState>::data(
      value->copyWith(all, withoutDuplicates(std::move(roomIds)), true)));
}

void EventsMainNotifier::loadAppointmentsFromSelectedAddress(int64_t addressId) {
  // A building without rooms gives an empty id list, and so an empty calendar rather than an
  // unchanged one.
  if (!state().valueOrNull()) return;
  std::vector<int64_t> roomIds;
  for (const RoomModel& room : ref().read(roomNotifierProvider(tenantId_)))
    if (room.adrId == addressId) roomIds.push_back(room.id);
  loadAppointmentsFromSelectedRooms(std::move(roomIds));
}

void EventsMainNotifier::loadAppointmentsFromSelectedRoom(int64_t roomId) {
  loadAppointmentsFromSelectedRooms({roomId});
}

void EventsMainNotifier::loadAppointmentsFromSelectedRooms(std::vector<int64_t> roomIds) {
  const EventsMainState* value = state().valueOrNull();
  if (!value) return;
  roomIds = withoutDuplicates(std::move(roomIds));
  const std::vector<AppointmentModel> all = ref().read(appointmentNotifierProvider(tenantId_));
  std::vector<AppointmentModel> shown = appointmentsOfRooms(all, roomIds, false);
  setState(platform::AsyncValue<EventsMainState>::data(
      value->copyWith(std::move(shown), std::move(roomIds), false)));
}

const platform::AsyncNotifierProviderFamily<EventsMainNotifier, int64_t> eventsMainProvider(
    platform::ProviderOptions{.name = "eventsMainProvider", .keepAlive = true});

}  // namespace velmora
