#pragma once

#include <cstdint>
#include <vector>

#include "modules/events/models/appointment_model.h"
#include "platform/state/notifier_provider.h"
#include "platform/state/providers.h"

namespace velmora {

enum class EventsMainView { calendar = 0 };

// What the calendar of a tenant shows: the appointments of the rooms chosen in the drawer, or all
// of the tenant's.
struct EventsMainState {
  EventsMainView view = EventsMainView::calendar;
  std::vector<AppointmentModel> appointments;
  std::vector<int64_t> selectedRoomIds;
  bool showAllTenantAppointments = false;

  EventsMainState copyWith(std::vector<AppointmentModel> nextAppointments,
                           std::optional<std::vector<int64_t>> nextRoomIds = std::nullopt,
                           std::optional<bool> nextShowAll = std::nullopt) const {
    EventsMainState next = *this;
    next.appointments = std::move(nextAppointments);
    if (nextRoomIds) next.selectedRoomIds = std::move(*nextRoomIds);
    if (nextShowAll) next.showAllTenantAppointments = *nextShowAll;
    return next;
  }
  bool operator==(const EventsMainState&) const = default;
};

// The calendar's selection of a tenant. Follows the tenant's appointment store: a pushed or saved
// appointment appears or goes without a new selection.
class EventsMainNotifier : public platform::AsyncNotifier<EventsMainState> {
 public:
  explicit EventsMainNotifier(int64_t tenantId) : tenantId_(tenantId) {}
  QCoro::Task<EventsMainState> build() override;

  void loadAppointmentsFromSelectedTenant();
  void loadAppointmentsFromSelectedAddress(int64_t addressId);
  void loadAppointmentsFromSelectedRoom(int64_t roomId);
  void loadAppointmentsFromSelectedRooms(std::vector<int64_t> roomIds);

 private:
  void refilter(const std::vector<AppointmentModel>& all);

  int64_t tenantId_;
};

extern const platform::AsyncNotifierProviderFamily<EventsMainNotifier, int64_t> eventsMainProvider;

// The appointments of `all` in one of the rooms; all of them when `showAll`.
std::vector<AppointmentModel> appointmentsOfRooms(const std::vector<AppointmentModel>& all,
                                                  const std::vector<int64_t>& roomIds, bool showAll);

}  // namespace velmora
