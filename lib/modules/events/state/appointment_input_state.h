#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/models/txt_model.h"
#include "core/utils/zone_time.h"
#include "modules/events/models/appointment_model.h"
#include "modules/events/models/room_model.h"

namespace velmora {

class AppLocalizations;

// What the appointment editor shows and edits. Start and end are instants in the application zone.
struct AppointmentInputState {
  int64_t appointmentId = 0;  // 0 for a new appointment
  QString title;
  ZoneTime startDate;
  ZoneTime endDate;
  bool isAllDay = false;
  std::optional<QString> description;
  std::optional<QColor> color;
  std::optional<QString> recurrenceRule;
  std::optional<int64_t> selectedRoomId;
  // Each room twice: its request entry, then its reservation entry.
  std::vector<RoomModel> availableRooms;
  std::optional<int64_t> txtAppointmentTyp;

  bool isNew() const { return appointmentId == 0; }
  bool hasRoom() const { return selectedRoomId && *selectedRoomId != 0; }
  // The entry of the selected room and kind, if any.
  const RoomModel* selectedEntry() const;

  bool operator==(const AppointmentInputState&) const = default;
};

// The editor of one appointment of a tenant: an existing one by id (no dates), or a new one with
// the dates it starts with.
struct AppointmentInputKey {
  int64_t appointmentId = 0;
  std::optional<ZoneTime> endDate;
  std::optional<ZoneTime> startDate;
  int64_t tenantId = 0;

  bool operator==(const AppointmentInputKey&) const = default;
};

// The room entries of the editor: per room of `rooms` (in their order) its request entry, then its
// reservation entry, each carrying the kind's TXT id.
std::vector<RoomModel> appointmentRoomEntries(const std::vector<RoomModel>& rooms, int64_t requestTxtId,
                                              int64_t reservationTxtId);

// The TXT ids of the two booking kinds among the "termin" texts (`txtSys` "anfrage" and
// "reservation"); none when either is missing.
struct AppointmentKindTxtIds {
  int64_t request = 0;
  int64_t reservation = 0;
};
std::optional<AppointmentKindTxtIds> appointmentKindTxtIds(const std::vector<TxtModel>& texts);

// An entry's colour: the room's reservation colour for a reservation entry, else its request colour.
QString roomEntryColorHex(const RoomModel& entry);
// "<room name> (<kind word>)".
QString roomEntryText(const AppLocalizations& l10n, const RoomModel& entry);
// What the room field shows for the state: the selected entry's text; the room's name alone when
// the appointment's kind is neither request nor reservation (bookings made elsewhere); empty
// without a room.
QString selectedRoomText(const AppLocalizations& l10n, const AppointmentInputState& state);

// What stops a save before anything is sent: a missing room, then an empty title. None when the
// form may be saved.
enum class AppointmentInputWarning { selectRoom, enterTitle };
std::optional<AppointmentInputWarning> appointmentSaveWarning(const AppointmentInputState& state);

// The address of an appointment's detail page when it may be loaded: it parses, its scheme is
// "https" and it has a host. None otherwise.
std::optional<QUrl> appointmentDetailUrl(const QString& link);

}  // namespace velmora

template <>
struct std::hash<velmora::AppointmentInputKey> {
  std::size_t operator()(const velmora::AppointmentInputKey& key) const noexcept {
    const auto micros = [](const std::optional<velmora::ZoneTime>& t) {
      return t ? std::hash<int64_t>{}(t->microsecondsSinceEpoch()) : std::size_t{7};
    };
    return ((std::hash<int64_t>{}(key.appointmentId) * 31u + micros(key.endDate)) * 31u +
            micros(key.startDate)) *
               31u +
           std::hash<int64_t>{}(key.tenantId);
  }
};
