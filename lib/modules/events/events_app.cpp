/*
 * Fills the events module's per-tenant stores at start-up, and provides the appointment detail
 * link and the module's registration. bootstrap runs loadIfEmpty for addresses, rooms, room
 * overlays and appointments strictly one after another. Each load marks its store as loading and
 * awaits the repository. It then either hands the list to the store or records a failure for the
 * views and reports it. Only an unmounted ref stops the chain; a failed list still lets the next
 * one load.
 */
#include "modules/events/events_app.h"

#include <stdexcept>

#include "core/data/repository_helpers.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/module_load_failure.h"
#include "core/providers/super_global_provider.h"
#include "core/session/providers/tenant_scope.h"
#include "modules/events/data/events_repository.h"
#include "modules/events/state/events_data_dispatcher.h"
#include "modules/events/state/events_stores.h"

namespace velmora {

namespace {

// Loads one list when it is empty. False when the scope went meanwhile.
template <typename Store, typename Provider, typename Load>
QCoro::Task<bool> loadIfEmpty(platform::Ref& ref, const Provider& provider, int64_t tenantId, Load load,
                              QString failureText, QString list) {
  // A false result ends bootstrap's chain. True, which is also returned after a failed load, lets
  // the next list load.
  if (!ref.mounted()) co_return false;
  {
    Store& store = ref.notifier(provider(tenantId));
    // A list that already has entries, or is being loaded by another call, is left alone, so a
    // second bootstrap does not load it twice.
    if (!store.state().empty() || store.isLoading()) co_return true;
    store.beginLoad();
  }
  // A failure is told only while the parish is the one shown.
  const TenantScope messages(&ref.container(), tenantId);
  auto result = co_await load();
  if (!ref.mounted()) co_return false;
  // The store and the failure flag are fetched only after the await, once the ref is known to be
  // still mounted.
  Store& store = ref.notifier(provider(tenantId));
  // The views say so while they are shown, not an empty calendar.
  auto& failure = ref.notifier(moduleLoadFailureProvider(BootModule::events)(tenantId));
  if (result.isFailure()) {
    failure.setFailed(list, true);
    // abandonLoad ends the loading state and keeps whatever list the store held. An unreachable
    // backend is only flagged for the views, not reported as an error message.
    store.abandonLoad();
    if (!repo::isUnreachable(result)) messages.showError(failureText);
    co_return true;
  }
  // The list is in before an earlier failure of it is forgotten: a view never sees it empty and
  // not failed in between.
  store.finishLoad(result.data().value_or(std::remove_cvref_t<decltype(store.state())>{}));
  failure.setFailed(list, false);
  co_return true;
}

}  // namespace

QCoro::Task<void> EventsApp::bootstrap(platform::Ref& ref, int64_t tenantId) {
  const AppLocalizations* texts = ref.read(appLocalizationsProvider);
  const std::shared_ptr<EventsRepository> repository = ref.read(eventsRepositoryProvider);

  if (!co_await loadIfEmpty<AddressNotifier>(
          ref, addressNotifierProvider, tenantId, [&] { return repository->queryStreamAddresses(tenantId); },
          texts->eventsAddressesLoadFailed(), kEventsAddressesList))
    co_return;
  if (!co_await loadIfEmpty<RoomNotifier>(
          ref, roomNotifierProvider, tenantId, [&] { return repository->queryStreamRooms(tenantId); },
          texts->eventsRoomsLoadFailed(), kEventsRoomsList))
    co_return;
  if (!co_await loadIfEmpty<RoomOverlayNotifier>(
          ref, roomOverlayNotifierProvider, tenantId, [&] { return repository->queryStreamRoomOverlays(tenantId); },
          texts->eventsRoomOverlaysLoadFailed(), kEventsRoomOverlaysList))
    co_return;
  co_await loadIfEmpty<AppointmentNotifier>(
      ref, appointmentNotifierProvider, tenantId, [&] { return repository->queryStreamAppointments(tenantId); },
      texts->eventsAppointmentsLoadFailed(), kEventsAppointmentsList);
}

const platform::FutureProviderFamily<QString, AppointmentDetailLinkKey> appointmentDetailLinkProvider(
    [](platform::Ref& ref, const AppointmentDetailLinkKey& keyArg) -> QCoro::Task<QString> {
      const AppointmentDetailLinkKey key = keyArg;  // copied before the first suspension
      const std::shared_ptr<EventsRepository> repository = ref.read(eventsRepositoryProvider);
      const RepoResult<QString> result = co_await repository->queryAppointmentDetailLink(key.tenantId, key.appointmentId);
      // A failed call and a successful call without a link both throw. The provider's error then
      // carries the backend message, or the fixed text when there is none.
      if (result.isFailure() || !result.data()) {
        const auto message = result.message();
        throw std::runtime_error(message ? message->toStdString() : std::string("Unable to load appointment detail link"));
      }
      co_return *result.data();
    },
    platform::ProviderOptions{.name = "appointmentDetailLinkProvider"});

ModuleCore eventsModuleCore() {
  ModuleCore core;
  // The module registers under this key. Its dispatcher is read from the ref on every push rather
  // than held by the core.
  core.key = QStringLiteral("raumverwaltung");
  core.bootModule = BootModule::events;
  core.bootstrap = [](platform::Ref& ref, int64_t tenantId) { return EventsApp::bootstrap(ref, tenantId); };
  core.pushModule = PushModule::events;
  core.dispatch = [](platform::Ref& ref, communicator::ProtoAction action, const communicator::ProtoCommand& command) {
    ref.read(eventsEventDispatcherProvider)->handle(ref, action, command);
  };
  return core;
}

}  // namespace velmora
