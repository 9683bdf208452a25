#pragma once
// The UI half of the test-only probe module: a route of its own under its tab, a drawer that shows
// the tenant it was built for, and an activation hook; the widget-free half is
// support/probe_module_core.h.

#include <QLabel>
#include <memory>

#include "app/app_router.h"
#include "core/shell/module_descriptor.h"
#include "support/probe_module_core.h"

namespace velmora::test {

inline ModuleDescriptor probeModule(std::shared_ptr<ProbeTrace> trace) {
  ModuleDescriptor module;
  module.core = probeModuleCore(trace);
  module.tab = AppTabId::events;
  module.branchIndex = static_cast<int>(AppBranch::events);
  module.routes = [](platform::ProviderContainer*, const ModuleDescriptor::FrameFactory& frame) {
    return std::vector<platform::Route>{
        platform::Route::page(QStringLiteral("/events"),
                              [frame](const platform::RouteState&) -> QWidget* {
                                auto* main = new QLabel(QStringLiteral("Probe"));
                                main->setObjectName(QStringLiteral("probeMainView"));
                                return frame(main);
                              }),
        platform::Route::page(QStringLiteral("/events/probe/:id"),
                              [frame](const platform::RouteState& state) -> QWidget* {
                                auto* main = new QLabel(QStringLiteral("Probe ") + state.pathParameters.value(QStringLiteral("id")));
                                main->setObjectName(QStringLiteral("probeDetailView"));
                                return frame(main);
                              }),
    };
  };
  module.views.drawer = [](platform::ProviderContainer*, int64_t tenantId) -> QWidget* {
    auto* drawer = new QLabel(QStringLiteral("Probe-Drawer %1").arg(tenantId));
    drawer->setObjectName(QStringLiteral("probeDrawer"));
    return drawer;
  };
  module.onActivated = [trace](platform::ProviderContainer*, int64_t tenantId) {
    trace->activations.push_back(tenantId);
  };
  return module;
}

}  // namespace velmora::test
