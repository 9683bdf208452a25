/*
 * Holds the appointment editor's form as async state for one tenant and key. build loads the
 * stored appointment (or seeds the dates of a new one), the tenant's rooms and the two
 * booking-kind TXT ids. The update methods each rewrite a field through change, and
 * checkRoomAvailability, saveAppointment and deleteAppointment send the form to the backend. The
 * stores are read, not watched. Save and delete capture a ScopeHandle and a TenantScope before
 * awaiting, then fetch the container again and re-check mounted() before touching a store, because
 * the application state or the notifier may be gone when the server answers.
 */
#include "modules/events/state/appointment_input_notifier.h"

#include <stdexcept>

#include "core/data/core_repository.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/super_global_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "core/store/store_provider.h"
#include "core/utils/app_time.h"
#include "core/utils/color_super_utils.h"
#include "modules/events/data/events_repository.h"
#include "modules/events/domain/room_booking_conflict.h"
#include "modules/events/state/appointment_input_texts.h"
#include "modules/events/state/check_room_availability_provider.h"
#include "modules/events/state/events_stores.h"
#include "platform/state/scope_handle.h"

namespace velmora {

namespace {

// Made once per load so each failure path of build throws the same localized message.
std::runtime_error appointmentLoadError(const AppLocalizations& l10n) {
  return std::runtime_error(appointment_input_texts::loadFailed(l10n).toStdString());
}

// Linear search by id that returns a copy of the first match, or none when the id is absent from
// the store's list.
std::optional<AppointmentModel> storedAppointmentOf(const std::vector<AppointmentModel>& all, int64_t id) {
  for (const AppointmentModel& appointment : all)
    if (appointment.id == id) return appointment;
  return std::nullopt;
}

}  // namespace

QCoro::Task<AppointmentInputState> AppointmentInputNotifier::build() {
  // Held for the whole coroutine so the notifier outlives the co_await on the text query.
  auto self = keepSelf();
  const AppLocalizations& l10n = *ref().read(appLocalizationsProvider);
  // Thrown in three cases: a stored appointment that is not found, a failed or empty text query,
  // and missing kind ids.
  const std::runtime_error failed = appointmentLoadError(l10n);
  const std::shared_ptr<CoreRepository> core = ref().read(coreRepositoryProvider);
  // Read, not watched: a change of the stores must not rebuild a form the user is typing in.
  const std::vector<RoomModel> rooms = ref().read(roomNotifierProvider(key_.tenantId));
  std::optional<AppointmentModel> stored;
  // A nonzero id means an existing appointment. Only the store is consulted, so a record missing
  // there fails the load instead of opening an empty form.
  if (key_.appointmentId != 0) {
    stored = storedAppointmentOf(ref().read(appointmentNotifierProvider(key_.tenantId)), key_.appointmentId);
    if (!stored) throw failed;
  }
  // The "termin" texts carry the request and reservation kinds. Both ids are needed to build the
  // room entries, so a failed query, an absent payload or a missing kind each fails the load.
  auto query = core->queryTxt(key_.tenantId, QStringLiteral("termin"));
  const RepoResult<std::vector<TxtModel>> texts = co_await std::move(query);
  if (texts.isFailure() || !texts.data()) throw failed;
  const std::optional<AppointmentKindTxtIds> kinds = appointmentKindTxtIds(*texts.data());
  if (!kinds) throw failed;

  AppointmentInputState state;
  // Every room appears twice, so 3 rooms give 6 entries to pick from.
  state.availableRooms = appointmentRoomEntries(rooms, kinds->request, kinds->reservation);
  if (stored) {
    state.appointmentId = stored->id;
    state.title = stored->name;
    state.startDate = stored->start;
    state.endDate = stored->end;
    state.isAllDay = stored->fullDay;
    state.description = stored->description;
    // The colour comes from the stored record, not from a room entry, until another room is
    // picked.
    state.color = stored->backgroundColor();
    state.recurrenceRule = stored->recurrencePattern;
    state.selectedRoomId = stored->roomId;
    state.txtAppointmentTyp = stored->txtIdAppointmentTyp;
    co_return state;
  }
  // New appointment. Without dates in the key, both ends are now. With only a start of 10:00, the
  // end is also 10:00, a zero-length period.
  state.startDate = key_.startDate.value_or(AppTime::now());
  state.endDate = key_.endDate.value_or(state.startDate);
  co_return state;
}

// The single path for field edits. A copy of the current value is changed by apply and stored only
// when it differs, so an edit that changes nothing sends no state notification.
void AppointmentInputNotifier::change(const std::function<void(AppointmentInputState&)>& apply) {
  if (!mounted()) return;
  const AppointmentInputState* current = state().valueOrNull();
  // Edits are refused while the state is an error, even if a value is still reachable.
  if (!current || state().hasError()) return;
  AppointmentInputState next = *current;
  apply(next);
  if (next == *current) return;
  setState(platform::AsyncValue<AppointmentInputState>::data(std::move(next)));
}

void AppointmentInputNotifier::updateAppointmentTitle(const QString& title) {
  change([&](AppointmentInputState& s) { s.title = title; });
}
void AppointmentInputNotifier::updateAppointmentDescription(const QString& description) {
  change([&](AppointmentInputState& s) { s.description = description; });
}
void AppointmentInputNotifier::toggleAllDay(bool isAllDay) {
  change([&](AppointmentInputState& s) { s.isAllDay = isAllDay; });
}
// The picked day becomes an application-zone instant, and only its date is combined with the
// current start's time. For example, a start of 3 May 14:30 with 10 May picked gives 10 May 14:30.
void AppointmentInputNotifier::updateAppointmentStartDate(const QDate& day) {
  change([&](AppointmentInputState& s) {
    s.startDate = AppTime::combineDateAndTimeFromDate(AppTime::fromWallClock(day), s.startDate);
  });
}
void AppointmentInputNotifier::updateAppointmentEndDate(const QDate& day) {
  change([&](AppointmentInputState& s) {
    s.endDate = AppTime::combineDateAndTimeFromDate(AppTime::fromWallClock(day), s.endDate);
  });
}
// Keeps the start's day and replaces its time, so 3 May 14:30 with 09:15 becomes 3 May 09:15.
// Whether the end still follows the start is only checked by saveAppointment.
void AppointmentInputNotifier::updateAppointmentStartTime(TimeOfDay time) {
  change([&](AppointmentInputState& s) { s.startDate = AppTime::combineDateAndTime(s.startDate, time); });
}
void AppointmentInputNotifier::updateAppointmentEndTime(TimeOfDay time) {
  change([&](AppointmentInputState& s) { s.endDate = AppTime::combineDateAndTime(s.endDate, time); });
}

// Checks two sources: the live room store, which may have lost the room since build read it, and
// the form's own entries, which tie each room to a kind.
void AppointmentInputNotifier::updateSelectedRoom(int64_t roomId, int64_t txtId) {
  if (!mounted()) return;
  const AppointmentInputState* current = state().valueOrNull();
  if (!current) return;
  const std::vector<RoomModel> rooms = ref().read(roomNotifierProvider(key_.tenantId));
  const bool roomKnown =
      std::any_of(rooms.begin(), rooms.end(), [&](const RoomModel& room) { return room.id == roomId; });
  const RoomModel* entry = nullptr;
  for (const RoomModel& candidate : current->availableRooms)
    if (candidate.id == roomId && candidate.appointmentTypeTxtId == txtId) entry = &candidate;
  // An unknown room or kind replaces the form with an error state instead of keeping the old
  // selection.
  if (!roomKnown || !entry) {
    setState(platform::AsyncValue<AppointmentInputState>::error(std::runtime_error(
        "Room " + std::to_string(roomId) + " with kind " + std::to_string(txtId) + " not found")));
    return;
  }
  // The colour follows the chosen kind: the room's reservation colour for a reservation entry, its
  // request colour otherwise.
  const QColor color = ColorSuperUtils::hexToColor(roomEntryColorHex(*entry));
  // Room, kind and colour change in one step, so listeners never see a room paired with another
  // kind's colour.
  change([&](AppointmentInputState& s) {
    s.selectedRoomId = roomId;
    s.txtAppointmentTyp = txtId;
    s.color = color;
  });
}

QCoro::Task<RoomAvailability> AppointmentInputNotifier::checkRoomAvailability() {
  auto self = keepSelf();
  // With no form the result is failed, so a missing form is never reported as a free room.
  if (!mounted() || !state().valueOrNull()) co_return RoomAvailability::failed;
  // A copy, because the form may change while the check is awaited.
  const AppointmentInputState form = *state().valueOrNull();
  const CheckRoomAvailability check = ref().read(checkRoomAvailabilityProvider);
  // With no room selected, room id 0 is sent.
  const BookingRequest request{form.startDate, form.endDate, form.isAllDay, form.selectedRoomId.value_or(0),
                               key_.tenantId};
  bool free = false;
  // Any exception from starting or awaiting the check becomes failed, which is kept apart from
  // taken.
  try {
    auto task = check(request);
    free = co_await std::move(task);
  } catch (const std::exception&) {
    co_return RoomAvailability::failed;
  }
  co_return free ? RoomAvailability::free : RoomAvailability::taken;
}

QCoro::Task<bool> AppointmentInputNotifier::saveAppointment() {
  auto self = keepSelf();
  if (!mounted() || !state().valueOrNull()) co_return false;
  platform::ProviderContainer* container = &ref().container();
  // Past the answer: the scope and the parish the save was made in, asked again.
  const platform::ScopeHandle scope(container);
  const TenantScope messages(container, key_.tenantId);
  const AppLocalizations& l10n = *ref().read(appLocalizationsProvider);
  const QString saveFailed = appointment_input_texts::saveFailed(l10n);
  const AppointmentInputState form = *state().valueOrNull();
  // The period check runs before any request. Its message is shown to the user, unlike the
  // incomplete-form case below.
  if (!isValidAppointmentPeriod(form.startDate, form.endDate)) {
    container->notifier(errorBusProvider).show(appointment_input_texts::endBeforeStart(l10n));
    co_return false;
  }
  // Room, kind and colour are dereferenced when the record is built, so a form missing any of them
  // must stop here.
  if (!form.hasRoom() || !form.txtAppointmentTyp || !form.color) {
    container->notifier(errorBusProvider).record(saveFailed);
    co_return false;
  }
  AppointmentModel appointment;
  // An update starts from the stored record, so fields the form does not edit are sent back
  // unchanged. A record gone from the store since the form loaded fails the save.
  if (!form.isNew()) {
    const auto stored =
        storedAppointmentOf(ref().read(appointmentNotifierProvider(key_.tenantId)), form.appointmentId);
    if (!stored) {
      container->notifier(errorBusProvider).record(saveFailed);
      co_return false;
    }
    appointment = *stored;
    // For an update an absent description is sent as an empty string; a new appointment keeps it
    // absent.
    appointment.description = form.description.value_or(QString());
  } else {
    appointment.tenantId = key_.tenantId;
    appointment.description = form.description;
  }
  appointment.name = form.title;
  appointment.fullDay = form.isAllDay;
  appointment.start = form.startDate;
  appointment.end = form.endDate;
  appointment.roomId = *form.selectedRoomId;
  appointment.txtIdAppointmentTyp = *form.txtAppointmentTyp;
  appointment.colorHex = ColorSuperUtils::colorToHex(*form.color);
  const auto operation = form.isNew() ? communicator::CRUD_ADD : communicator::CRUD_UPDATE;

  // Stays empty on a failed result, a missing payload or any exception, and all three are reported
  // the same way below.
  std::optional<AppointmentModel> returned;
  try {
    const std::shared_ptr<EventsRepository> repository = ref().read(eventsRepositoryProvider);
    auto command = repository->commandAppointment(key_.tenantId, std::move(appointment), operation);
    const RepoResult<AppointmentModel> result = co_await std::move(command);
    if (result.isSuccess() && result.data()) returned = *result.data();
  } catch (const std::exception&) {
  }
  // The application's state may have ended (a sign-out) while the server answered; after a switch
  // to another parish the stored appointment is kept for the way back, quietly.
  container = scope.container();
  // If the container is gone or the notifier is disposed, the result is dropped without a message.
  if (!container || !mounted()) co_return false;
  if (!returned) {
    messages.recordError(saveFailed);
    co_return false;
  }
  // The server's record goes into the store, not the form, so values set by the backend show up in
  // the calendar.
  container->notifier(appointmentNotifierProvider(key_.tenantId)).upsert(*returned);
  const int64_t id = returned->id;
  // Storing the returned id makes the form no longer new, so a second save updates this
  // appointment instead of adding a copy.
  change([id](AppointmentInputState& s) { s.appointmentId = id; });
  co_return true;
}

QCoro::Task<bool> AppointmentInputNotifier::deleteAppointment() {
  auto self = keepSelf();
  if (!mounted() || !state().valueOrNull()) co_return false;
  const AppointmentInputState form = *state().valueOrNull();
  // A new appointment has nothing stored to delete.
  if (form.isNew()) co_return false;
  platform::ProviderContainer* container = &ref().container();
  const platform::ScopeHandle scope(container);
  const TenantScope messages(container, key_.tenantId);
  const QString failed = appointment_input_texts::deleteFailed(*ref().read(appLocalizationsProvider));
  // The stored record is sent, not the form, so unsaved edits never reach the delete command. A
  // record missing from the store counts as a failed delete.
  const auto stored =
      storedAppointmentOf(ref().read(appointmentNotifierProvider(key_.tenantId)), form.appointmentId);
  bool deleted = false;
  if (stored) {
    try {
      const std::shared_ptr<EventsRepository> repository = ref().read(eventsRepositoryProvider);
      auto command = repository->commandAppointment(key_.tenantId, *stored, communicator::CRUD_DELETE);
      const RepoResult<AppointmentModel> result = co_await std::move(command);
      deleted = result.isSuccess();
    } catch (const std::exception&) {
    }
  }
  container = scope.container();
  if (!container || !mounted()) co_return false;
  if (!deleted) {
    // Delete failures are shown to the user, whereas a failed save is only recorded.
    messages.showError(failed);
    co_return false;
  }
  // The record is removed from the store by the form's id only after the backend confirmed.
  container->notifier(appointmentNotifierProvider(key_.tenantId)).remove(form.appointmentId);
  co_return true;
}

// Keyed by AppointmentInputKey, so new-appointment editors with different dates are separate
// instances. Keys are hashed by the std::hash specialization for AppointmentInputKey.
const platform::AsyncNotifierProviderFamily<AppointmentInputNotifier, AppointmentInputKey>
    appointmentInputNotifierProvider(platform::ProviderOptions{.name = "appointmentInputNotifierProvider"});

}  // namespace velmora
