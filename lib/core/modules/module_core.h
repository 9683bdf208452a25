#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "core/providers/boot_providers.h"
#include "core/results/search_box_link.h"
#include "core/services/grpc/services/global_event_dispatcher.h"

namespace velmora {

// The widget-free half of a module's descriptor: what the start-up and the logic code need to know
// of a module. The views, routes and activation hook are added by the UI half
// (core/shell/module_descriptor.h).
struct ModuleCore {
  // The module key ("personendaten", "raumverwaltung", ..., "dashboard"; "search" for the search).
  QString key;
  // The per-tenant start the main shell runs through the module's boot provider, if any.
  std::optional<BootModule> bootModule;
  ModuleBootstrap bootstrap;
  // The handler of the commands the backend pushes for the module, if any.
  std::optional<PushModule> pushModule;
  GlobalEventDispatcher::ModuleDispatch dispatch;
  // The search box the module offers to the other modules' lists and the shell, if any (the
  // search's); the application hands the first one of its list to its container.
  std::shared_ptr<const SearchBoxLink> searchBox;
};

// Feeds the boot and push registries from the list: every boot slot and every push slot ends up
// holding what the list names for it, and is emptied when no module of the list names it. Two
// modules naming the same slot are a programming error (the later one wins, and it is logged).
void installModuleCores(const std::vector<ModuleCore>& modules);

// Empties every boot and push slot.
void uninstallModuleCores();

}  // namespace velmora
