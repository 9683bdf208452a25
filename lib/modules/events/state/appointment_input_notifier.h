#pragma once

#include <QDate>
#include <cstdint>

#include <qcoro/qcorotask.h>

#include "core/utils/time_of_day.h"
#include "modules/events/state/appointment_input_state.h"
#include "platform/state/notifier_provider.h"

namespace velmora {

// Whether the room of a new appointment is free for its period.
enum class RoomAvailability { free, taken, failed };

// The form of the appointment editor. Every operation works on the current value and does nothing
// while there is none (loading, or the load failed).
class AppointmentInputNotifier : public platform::AsyncNotifier<AppointmentInputState> {
 public:
  explicit AppointmentInputNotifier(AppointmentInputKey key) : key_(std::move(key)) {}
  QCoro::Task<AppointmentInputState> build() override;

  const AppointmentInputKey& key() const { return key_; }

  void updateAppointmentTitle(const QString& title);
  void updateAppointmentDescription(const QString& description);
  void toggleAllDay(bool isAllDay);
  // The new day with the old time of day; the other end of the period stays where it is.
  void updateAppointmentStartDate(const QDate& day);
  void updateAppointmentEndDate(const QDate& day);
  // The old day with the new time of day.
  void updateAppointmentStartTime(TimeOfDay time);
  void updateAppointmentEndTime(TimeOfDay time);
  // Selects the entry of the room with the kind's TXT id: room, kind and the kind's colour. A room
  // or entry that is not there turns the state into an error.
  void updateSelectedRoom(int64_t roomId, int64_t txtId);

  // The room check of a new appointment over the tenant's bookings, series expanded.
  QCoro::Task<RoomAvailability> checkRoomAvailability();
  // Sends the form (add for a new, update for an existing appointment). On failure the form stays
  // as it is, so the same request can be sent again; a refused save goes to the error log only,
  // because the editor shows it itself.
  QCoro::Task<bool> saveAppointment();
  // Deletes the stored appointment; false for a new one or when the backend refuses.
  QCoro::Task<bool> deleteAppointment();

 private:
  void change(const std::function<void(AppointmentInputState&)>& apply);

  AppointmentInputKey key_;
};

// One editor per key; disposed with the dialog that shows it.
extern const platform::AsyncNotifierProviderFamily<AppointmentInputNotifier, AppointmentInputKey>
    appointmentInputNotifierProvider;

}  // namespace velmora
