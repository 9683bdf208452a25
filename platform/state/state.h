#pragma once

// Providers: declarative, lazily built, automatically disposed state.
//
// Declare providers once, as global constants; every ProviderContainer builds its own instance
// on first use. Family members are keyed by an argument (a tenant id, a text, or a key struct
// with == and std::hash or qHash).
//
//   // a service, kept for the life of the container
//   inline const auto errorBusProvider = Provider<std::shared_ptr<ErrorBus>>(
//       [](Ref& ref) {
//         auto bus = std::make_shared<ErrorBus>();
//         ref.onDispose([bus] { bus->close(); });
//         return bus;
//       },
//       {.name = "errorBusProvider", .keepAlive = true});
//
//   // per tenant, asynchronous, disposed when nothing watches it
//   inline const auto roomsProvider = FutureProviderFamily<QList<Room>, int64_t>(
//       [](Ref& ref, const int64_t& tenantId) -> QCoro::Task<QList<Room>> {
//         auto repo = ref.watch(repositoryProvider);
//         auto rooms = co_await repo->loadRooms(tenantId);
//         co_return rooms;  // dropped by itself if this build was superseded meanwhile
//       });
//
//   // derived, rebuilt when the watched part changes
//   inline const auto roomCountProvider = ProviderFamily<int, int64_t>([](Ref& ref, const int64_t& t) {
//     const auto rooms = ref.watch(roomsProvider(t));
//     return rooms.valueOrNull() ? int(rooms.valueOrNull()->size()) : 0;
//   });
//
//   // after a save
//   container.invalidate(roomsProvider(tenantId));   // one member
//   container.invalidate(roomsProvider);             // every member
//
// Values are returned by copy: prefer Qt's implicitly shared containers (QList, QHash, QString)
// or std::shared_ptr<const X> for large values. Everything runs on the UI thread.
// In a notifier or async build, check `mounted()` after every `co_await`.

#include "platform/state/async_value.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/notifier.h"
#include "platform/state/notifier_provider.h"
#include "platform/state/provider_container.h"
#include "platform/state/provider_errors.h"
#include "platform/state/providers.h"
#include "platform/state/ref.h"
#include "platform/state/resettable_provider_scope.h"
#include "platform/state/scope_handle.h"
