/*
 * Helpers around the editor state. They expand each room into a request entry and a reservation
 * entry that carry the matching TXT ids, and find those two ids among the texts. They also derive
 * the room field's text and colour, the save warning, and whether a detail link may be opened.
 * selectedEntry and selectedRoomText look up entries in availableRooms, the list
 * appointmentRoomEntries builds.
 */
#include "modules/events/state/appointment_input_state.h"

#include "modules/events/state/appointment_input_texts.h"

namespace velmora {

// Both the id and the kind must match. A stored appointment whose kind is neither request nor
// reservation has a room but no entry, so it gets null.
const RoomModel* AppointmentInputState::selectedEntry() const {
  if (!hasRoom()) return nullptr;
  for (const RoomModel& entry : availableRooms)
    if (entry.id == *selectedRoomId && txtAppointmentTyp && entry.appointmentTypeTxtId == *txtAppointmentTyp)
      return &entry;
  return nullptr;
}

std::vector<RoomModel> appointmentRoomEntries(const std::vector<RoomModel>& rooms, int64_t requestTxtId,
                                              int64_t reservationTxtId) {
  std::vector<RoomModel> entries;
  // Two entries per room: rooms A and B give A request, A reservation, B request, B reservation.
  entries.reserve(rooms.size() * 2);
  for (const RoomModel& room : rooms) {
    RoomModel request = room;
    request.isReservation = false;
    request.appointmentTypeTxtId = requestTxtId;
    entries.push_back(std::move(request));
    RoomModel reservation = room;
    reservation.isReservation = true;
    reservation.appointmentTypeTxtId = reservationTxtId;
    entries.push_back(std::move(reservation));
  }
  return entries;
}

std::optional<AppointmentKindTxtIds> appointmentKindTxtIds(const std::vector<TxtModel>& texts) {
  std::optional<int64_t> request;
  std::optional<int64_t> reservation;
  for (const TxtModel& text : texts) {
    const QString sys = text.txtSys.value_or(QString());
    // For duplicated txtSys values the first match wins. A text without txtSys compares as empty
    // and matches neither kind.
    if (!request && sys == QLatin1String("anfrage")) request = text.id;
    if (!reservation && sys == QLatin1String("reservation")) reservation = text.id;
  }
  if (!request || !reservation) return std::nullopt;
  return AppointmentKindTxtIds{*request, *reservation};
}

QString roomEntryColorHex(const RoomModel& entry) {
  return entry.isReservation ? entry.reservationColor : entry.requestColor;
}

QString roomEntryText(const AppLocalizations& l10n, const RoomModel& entry) {
  const QString kind = entry.isReservation ? appointment_input_texts::reservationWord(l10n)
                                           : appointment_input_texts::requestWord(l10n);
  // For example, "Hall (Request)" for a request entry in English.
  return entry.name + QStringLiteral(" (") + kind + QLatin1Char(')');
}

QString selectedRoomText(const AppLocalizations& l10n, const AppointmentInputState& state) {
  if (const RoomModel* entry = state.selectedEntry()) return roomEntryText(l10n, *entry);
  if (!state.hasRoom()) return QString();
  // Fallback when the kind has no entry: the first entry with the room's id gives its bare name. A
  // room that is no longer among the entries gives empty text.
  for (const RoomModel& entry : state.availableRooms)
    if (entry.id == *state.selectedRoomId) return entry.name;
  return QString();
}

std::optional<AppointmentInputWarning> appointmentSaveWarning(const AppointmentInputState& state) {
  if (!state.hasRoom()) return AppointmentInputWarning::selectRoom;
  // The room is checked first, so a form missing both gets selectRoom. A title of only spaces
  // counts as empty.
  if (state.title.trimmed().isEmpty()) return AppointmentInputWarning::enterTitle;
  return std::nullopt;
}

std::optional<QUrl> appointmentDetailUrl(const QString& link) {
  // StrictMode rejects malformed input instead of repairing it. Links with "http", relative links
  // and host-less links all give none.
  const QUrl url(link.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
  return url;
}

}  // namespace velmora
