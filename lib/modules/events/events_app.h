#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/modules/module_core.h"
#include "platform/state/providers.h"

namespace velmora {

// The events module's start for a tenant.
class EventsApp {
 public:
  // Loads the buildings, rooms, room overlays and appointments of the tenant into their stores,
  // each only when its list is still empty. A failed load shows its text on the error bus and
  // leaves the list as it is; the later loads run all the same. Pushes that arrive during a load
  // are applied on top of the loaded list.
  static QCoro::Task<void> bootstrap(platform::Ref& ref, int64_t tenantId);
};

// Which appointment's detail link.
struct AppointmentDetailLinkKey {
  int64_t tenantId = 0;
  int64_t appointmentId = 0;
  bool operator==(const AppointmentDetailLinkKey&) const = default;
};

// The address of an appointment's detail page; fails with the backend's message, or "Unable to
// load appointment detail link" without one.
extern const platform::FutureProviderFamily<QString, AppointmentDetailLinkKey> appointmentDetailLinkProvider;

// The widget-free half of the events module: its key, its per-tenant start and its push handler.
ModuleCore eventsModuleCore();

}  // namespace velmora

template <>
struct std::hash<velmora::AppointmentDetailLinkKey> {
  std::size_t operator()(const velmora::AppointmentDetailLinkKey& key) const noexcept {
    return std::hash<int64_t>{}(key.tenantId) * 31u + std::hash<int64_t>{}(key.appointmentId);
  }
};
