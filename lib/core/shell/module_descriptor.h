#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/modules/module_core.h"
#include "core/shell/app_tab_items.h"
#include "platform/router/route.h"

class QWidget;

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// A module's views in its tab's frame. Each factory gets the provider container and the active
// tenant and returns a new widget (the frame takes ownership); an empty factory means the module
// has no such view.
struct TabViewFactories {
  using Factory = std::function<QWidget*(platform::ProviderContainer* container, int64_t tenantId)>;
  Factory drawer;
  Factory drawerCommandBar;
  Factory mainCommandBar;
  Factory resultView;
};

// How a module plugs into the application: the widget-free part (key, bootstrap, push dispatch),
// the router branch it fills, its routes, its views in the tab frame and what happens when its tab
// is selected again. Each module exposes one function returning its descriptor; the application's
// module list (app/app_modules.h) names them all. Nothing registers itself.
struct ModuleDescriptor {
  // The branch's routes, given the container. `frame` wraps a main view in the module's guarded
  // page frame (permission gate, drawer, command bars, result view, debug console).
  using FrameFactory = std::function<QWidget*(QWidget* mainView)>;
  using RouteFactory =
      std::function<std::vector<platform::Route>(platform::ProviderContainer* container, const FrameFactory& frame)>;

  ModuleCore core;
  // The module's tab; none for a module without one (the search).
  std::optional<AppTabId> tab;
  // The router branch the module fills.
  int branchIndex = -1;
  // Empty: the branch shows the tab's location with the frame around an empty main view.
  RouteFactory routes;
  TabViewFactories views;
  // Tab and Shift+Tab go round the stops of the module's page frame only, from its last stop back
  // to its first: the keyboard never lands on the window's shell behind the page, which shows no
  // focus. The shell still takes the keyboard when the control that held it goes.
  bool tabStaysInPage = false;
  // The tab was selected again (or first entered) while the module is permitted.
  std::function<void(platform::ProviderContainer* container, int64_t tenantId)> onActivated;
  // The box the title bar places in its search slot (the search module's); `onSearchClosed` runs
  // whenever its panel closes.
  std::function<QWidget*(platform::ProviderContainer* container, std::function<void()> onSearchClosed)> titleBarSearch;
};

using ModuleList = std::vector<ModuleDescriptor>;

// The descriptor for the module key in the list, or null.
inline const ModuleDescriptor* findModule(const ModuleList& modules, const QString& key) {
  for (const auto& module : modules)
    if (module.core.key == key) return &module;
  return nullptr;
}

// The descriptor that fills the branch, or null.
inline const ModuleDescriptor* moduleForBranch(const ModuleList& modules, int branchIndex) {
  for (const auto& module : modules)
    if (module.branchIndex == branchIndex) return &module;
  return nullptr;
}

// The widget-free parts of the list, in order.
inline std::vector<ModuleCore> moduleCores(const ModuleList& modules) {
  std::vector<ModuleCore> cores;
  cores.reserve(modules.size());
  for (const auto& module : modules) cores.push_back(module.core);
  return cores;
}

}  // namespace velmora
