/*
 * Turns commands pushed by the backend into changes of a tenant's stores. handle reads the tenant
 * from the command's meta and maps the CRUD operation to an upsert or a remove. It then unpacks
 * the payload type the action names and passes it to the matching apply function. Unknown
 * operations or actions, a missing tenant and payloads that do not unpack are dropped; only the
 * missing tenant is logged.
 */
#include "modules/events/state/events_data_dispatcher.h"

#include <QDebug>

#include "event.pb.h"
#include "modules/events/mappers/events_mapper.h"
#include "modules/events/state/events_stores.h"
#include "wire/any_packing.h"

namespace velmora {

namespace {

using communicator::ProtoOperation;

enum class Change { upsert, remove, none };

// Add, update and copy all become an upsert, because the store itself decides between insert and
// replace by id; any other operation is ignored.
Change changeOf(ProtoOperation operation) {
  switch (operation) {
    case communicator::CRUD_ADD:
    case communicator::CRUD_UPDATE:
    case communicator::CRUD_COPY:
      return Change::upsert;
    case communicator::CRUD_DELETE:
      return Change::remove;
    default:
      return Change::none;
  }
}

template <typename Message>
std::optional<Message> payload(const communicator::ProtoCommand& command) {
  if (!command.has_data()) return std::nullopt;
  Message message;
  // A payload that does not unpack into the expected message type yields nullopt, and the caller
  // skips the command.
  if (!proto::tryUnpackInto(command.data(), &message)) return std::nullopt;
  return message;
}

void applyAddress(platform::Ref& ref, int64_t tenantId, Change change, const event::ProtoAddress& message) {
  const AddressModel address = EventsMapper::mapAddress(message);
  auto& addresses = ref.notifier(addressNotifierProvider(tenantId));
  // Only the id of the mapped message matters for a removal.
  if (change == Change::remove) {
    addresses.remove(address.id);
    // Its rooms go with it.
    ref.notifier(roomNotifierProvider(tenantId)).removeOfAddress(address.id);
    return;
  }
  addresses.upsert(address);
}

void applyRoom(platform::Ref& ref, int64_t tenantId, Change change, const event::ProtoRoom& message) {
  const RoomModel room = EventsMapper::mapRoom(message);
  auto& rooms = ref.notifier(roomNotifierProvider(tenantId));
  if (change == Change::remove) {
    rooms.remove(room.id);
    return;
  }
  const auto& addresses = ref.notifier(addressNotifierProvider(tenantId));
  // The building check runs only after a load has finished and while none is running. Before the
  // first load, or during one, the room is accepted as is, because the building list may still be
  // incomplete.
  if (addresses.isLoaded() && !addresses.isLoading() && !addresses.existsById(room.adrId)) {
    qInfo().noquote() << QStringLiteral("[EventsDispatcher] Gebäude %1 fehlt -> Raum %2 ignoriert")
                             .arg(room.adrId)
                             .arg(room.id);
    return;
  }
  rooms.upsert(room);
}

void applyAppointment(platform::Ref& ref, int64_t tenantId, Change change, const event::ProtoAppointment& message) {
  auto& appointments = ref.notifier(appointmentNotifierProvider(tenantId));
  if (change == Change::remove) {
    appointments.remove(message.id());
    return;
  }
  // An appointment the mapper rejects is neither inserted nor replaced, so any stored older
  // version stays.
  if (std::optional<AppointmentModel> appointment = EventsMapper::tryMapProtoToAppointment(message))
    appointments.upsert(std::move(*appointment));
}

}  // namespace

void EventsDataDispatcher::handle(platform::Ref& ref, communicator::ProtoAction action,
                                  const communicator::ProtoCommand& command) const {
  const int64_t tenantId = command.meta().tenantid();
  // This check comes before the operation and the payload are looked at, so a command without a
  // tenant is dropped whatever it carries.
  if (tenantId == 0) {
    qInfo().noquote() << QStringLiteral("[EventsDispatcher] tenantId fehlt in meta -> ignore event");
    return;
  }
  const Change change = changeOf(command.operation());
  if (change == Change::none) return;
  switch (action) {
    case communicator::EVT_COMMAND_ADDRESS:
      if (const auto message = payload<event::ProtoAddress>(command)) applyAddress(ref, tenantId, change, *message);
      break;
    case communicator::EVT_COMMAND_ROOM:
      if (const auto message = payload<event::ProtoRoom>(command)) applyRoom(ref, tenantId, change, *message);
      break;
    case communicator::EVT_COMMAND_APPOINTMENT:
      if (const auto message = payload<event::ProtoAppointment>(command))
        applyAppointment(ref, tenantId, change, *message);
      break;
    default:
      break;
  }
}

const platform::Provider<std::shared_ptr<const EventsDataDispatcher>> eventsEventDispatcherProvider(
    [](platform::Ref&) { return std::make_shared<const EventsDataDispatcher>(); },
    platform::ProviderOptions{.name = "eventsEventDispatcherProvider", .keepAlive = true});

}  // namespace velmora
