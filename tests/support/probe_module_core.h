#pragma once
// The widget-free half of a module that exists only for tests. It takes the events module's
// place (key "raumverwaltung", its boot and push slots) and records what reached it, to show that
// a module plugs in through its descriptor alone. Header-only and free of QtWidgets, so a suite
// that links only the logic library can use it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/modules/module_core.h"
#include "event.pb.h"
#include "wire/any_packing.h"

namespace velmora::test {

// What reached the probe module, in order. Everything runs on the UI thread.
struct ProbeTrace {
  struct Push {
    int64_t tenantId = 0;  // from the command's meta
    int action = 0;
    std::string appointmentName;  // the pushed appointment's name, empty for another payload
  };
  std::vector<int64_t> boots;        // tenants the bootstrap ran for
  std::vector<Push> pushes;          // pushed commands
  std::vector<int64_t> activations;  // tenants the tab was activated for
};

inline const QString kProbeModuleKey = QStringLiteral("raumverwaltung");

inline ModuleCore probeModuleCore(std::shared_ptr<ProbeTrace> trace) {
  ModuleCore core;
  core.key = kProbeModuleKey;
  core.bootModule = BootModule::events;
  core.bootstrap = [trace](platform::Ref&, int64_t tenantId) -> QCoro::Task<void> {
    trace->boots.push_back(tenantId);
    co_return;
  };
  core.pushModule = PushModule::events;
  core.dispatch = [trace](platform::Ref&, communicator::ProtoAction action, const communicator::ProtoCommand& command) {
    const auto appointment = proto::tryUnpack<event::ProtoAppointment>(command.data());
    trace->pushes.push_back({command.meta().tenantid(), static_cast<int>(action),
                             appointment ? appointment->name() : std::string()});
  };
  return core;
}

}  // namespace velmora::test
